#include "DataFolderFixture.h"
#include "engine/DataMod.h"
#include "foundation/Config.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

namespace {

constexpr int hm(int h, int m)
{
    return (h * 60 + m) * 60000;
}

// A: Fall Mo 09:00-10:00 in R1; B: Fall Mo,We 10:00-11:00 in R1; C: Fall We Fr 09:59-10:30 in R2;
// D: fall Mo 09:00-10:00 in R1; E: Fall Tu 09:00-10:00 in R1, protected, capacity 0.
class DataModConflicts : public testing::Test
{
protected:
    void SetUp() override
    {
        folder.createCurrentTables();
        folder.setupDatabase().execute(R"(
INSERT INTO ClassTypes (ClassType, Grade, PreReqs) VALUES ('T5', 5, ''), ('TP', NULL, 'P1,P2');
INSERT INTO Classes (Class, ClassType, Term, Days, StartTime, EndTime, Room, Capacity, Security) VALUES
  ('A', 'T5', 'Fall', 'Mo', '09:00', '10:00', 'R1', 2, ''),
  ('B', 'TP', 'Fall', 'Mo,We', '10:00', '11:00', 'R1', 2, ''),
  ('C', 'TP', 'Fall', 'We Fr', '09:59', '10:30', 'R2', 2, ''),
  ('D', 'T5', 'fall', 'Mo', '09:00', '10:00', 'R1', 2, ''),
  ('E', 'T5', 'Fall', 'Tu', '09:00', '10:00', 'R1', 0, 'A');
INSERT INTO Students (StudentID, Grade) VALUES ('S5', 5), ('S6', 6);
INSERT INTO StudentPreReqs (StudentID, Class) VALUES ('S5', 'P1'), ('S5', 'P2'), ('S6', 'P1');
INSERT INTO StudentClasses (StudentID, Class) VALUES ('S6', 'A'), ('X1', 'A');
INSERT INTO Instructors (InstructorID, AvailableFrom, AvailableTo) VALUES
  ('Any', NULL, NULL), ('Morning', '08:00', '12:00');
)");
        folder.openDataModule();
    }

    DataFolderFixture folder;
};

TEST_F(DataModConflicts, ClashesOfTimesRoomsAndTerms)
{
    TDM &dm = folder.dm();
    EXPECT_FALSE(dm.ClassesConflict("A", "B")); // B starts when A ends
    EXPECT_TRUE(dm.ClassesConflict("B", "C")); // We, 10:00-10:30
    EXPECT_TRUE(dm.ClassesConflict("C", "B"));
    EXPECT_FALSE(dm.ClassesConflict("A", "D")); // Fall and fall
    EXPECT_FALSE(dm.ClassesConflict("A", "E")); // Mo and Tu
    EXPECT_TRUE(dm.FindClassConflict("C", "R1")); // B in R1
    EXPECT_FALSE(dm.FindClassConflict("C", "")); // its own room R2
    EXPECT_FALSE(dm.FindClassConflict("A", "R1"));
    EXPECT_TRUE(dm.ListsIntersect("Mo,,Tu", ",Fr"));
}

TEST_F(DataModConflicts, AvailableClassesOfAStudent)
{
    TDM &dm = folder.dm();
    AppConfig->IsAdmin = false;
    EXPECT_TRUE(dm.IsEnrolled("S6", "A"));
    EXPECT_FALSE(dm.IsEnrolled("S5", "A"));
    EXPECT_TRUE(dm.ClassIsFull("A"));
    EXPECT_TRUE(dm.ClassIsFull("E"));

    QStringList available;
    // A is full, E full and protected, B and C need P1 and P2, D has grade 5.
    dm.FillAvailableClasses(available, {}, "S5", false);
    EXPECT_EQ(available, QStringList({"B", "C", "D"}));
    // Enrolled in B: C clashes with it.
    dm.FillAvailableClasses(available, {"B"}, "S5", false);
    EXPECT_EQ(available, QStringList({"D"}));
    dm.FillAvailableClasses(available, {}, "S6", false);
    EXPECT_TRUE(available.isEmpty());
    dm.FillAvailableClasses(available, {}, "S6", true);
    EXPECT_EQ(available, QStringList({"B", "C"}));
}

// The enrolments are counted in statements of 500 sections: the full sections of the first, the
// second and the third statement all drop out.
TEST_F(DataModConflicts, AvailableClassesCountEnrolmentsOfManySections)
{
    folder.dm().DB.execute(R"(
INSERT INTO ClassTypes (ClassType, PreReqs) VALUES ('TX', '');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200)
INSERT INTO Classes (Class, ClassType, Term, Days, StartTime, EndTime, Capacity, Security)
  SELECT printf('K%04d', i), 'TX', 'Fall', 'Sa', '08:00', '08:30', 1, '' FROM n;
INSERT INTO StudentClasses (StudentID, Class) VALUES ('X1', 'K0001'), ('X1', 'K0600'),
  ('X1', 'K1200');
)");
    QStringList available;
    folder.dm().FillAvailableClasses(available, {}, "S5", false);
    const QStringList sections = available.filter(QStringLiteral("K"));
    EXPECT_EQ(sections.size(), 1197);
    for (const char *full : {"K0001", "K0600", "K1200"})
        EXPECT_FALSE(sections.contains(QLatin1String(full))) << full;
    EXPECT_TRUE(sections.contains(QStringLiteral("K0002")));
}

TEST_F(DataModConflicts, InstructorAvailability)
{
    TDM &dm = folder.dm();
    EXPECT_TRUE(dm.InstructorAvailable("Any", hm(18, 0), hm(19, 0)));
    EXPECT_TRUE(dm.InstructorAvailable("Morning", hm(8, 0), hm(12, 0)));
    EXPECT_FALSE(dm.InstructorAvailable("Morning", hm(11, 30), hm(12, 30)));
    EXPECT_FALSE(dm.InstructorAvailable("Nobody", hm(9, 0), hm(10, 0)));
}

} // namespace
