#include "SchoolFolder.h"

#include "engine/RequirementsTimetable.h"
#include "foundation/Config.h"
#include "platform/db/Table.h"
#include "platform/errors/Exceptions.h"

// The school's relations as the data module installs them: the timetable builder's replacement
// of every class takes the rows that served only the old classes and says so first, and an
// enrolment names a student or, when the school schedules by groups, a group.
namespace {

constexpr const char *kSchool = R"(
INSERT INTO Rooms (RoomID, Capacity) VALUES ('R1', 20);
INSERT INTO ClassTypes (ClassType) VALUES ('X');
INSERT INTO Instructors (InstructorID) VALUES ('I1');
INSERT INTO ClassTimes (StartTime, EndTime, Day) VALUES ('08:00', '09:00', '');
INSERT INTO Groups ("Group") VALUES ('G1');
INSERT INTO Students (StudentID, "Group") VALUES ('S1', 'G1'), ('S2', 'G1');
INSERT INTO Classes (Class, ClassType, Room) VALUES ('OLD', 'X', 'R1');
INSERT INTO StudentClasses (StudentID, Class) VALUES ('S1', 'OLD'), ('G1', 'OLD');
INSERT INTO GradeBook (StudentID, ClassID, GradeDate) VALUES ('S1', 'OLD', '2026-01-05');
INSERT INTO Attendance (StudentID, AttendanceDate, ClassID) VALUES ('S2', '2026-01-06', 'OLD');
INSERT INTO Requirements (ClassType, Days, StartTime, EndTime, InstructorID, ClassDuration,
                          NumberOfClasses) VALUES ('X', 'Mo', '08:00', '09:00', 'I1', 60, 1);
)";

using SchoolRelations = SchoolFolder;

TEST_F(SchoolRelations, TheTimetableBuilderNamesAndTakesTheRowsOfTheClassesItReplaces)
{
    open(kSchool);
    EXPECT_EQ(engine::ReplaceClassesQuestion(*dm),
              QStringLiteral("The 1 class will be deleted and replaced by the 1 class the "
                             "requirements ask for; their 2 enrolments, 1 grade and 1 attendance "
                             "record will be removed. Continue?"));
    std::vector<engine::RequirementLine> lines = engine::ExpandRequirements(*dm);
    ASSERT_EQ(engine::PlaceRequirementLines(*dm, lines, [](int) { return true; }),
              engine::PlacementOutcome::Placed);
    ASSERT_TRUE(engine::WriteTimetable(*dm, lines));
    EXPECT_EQ(column(QStringLiteral("SELECT Class FROM Classes")), QStringList {"XA"});
    for (const char *table : {"StudentClasses", "GradeBook", "Attendance"})
        EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))),
                  QStringList {"0"})
            << table;
}

// By students a new enrolment must name a student; by groups it must name a group, and deleting
// a group takes the group's enrolments and leaves its students in no group.
TEST_F(SchoolRelations, AnEnrolmentNamesAStudentOrUnderSchedulingByGroupsAGroup)
{
    open(kSchool);
    const auto enrol = [this](const char *who) {
        db::Table &enrolments = dm->tblStudentClasses;
        enrolments.open();
        enrolments.appendRecord({QLatin1String(who), QStringLiteral("OLD")});
    };
    EXPECT_NO_THROW(enrol("S2"));
    EXPECT_THROW(enrol("G2"), err::DataSetError);

    AppConfig->SchedulingType = 1;
    EXPECT_THROW(enrol("S3"), err::DataSetError);
    db::Table &groups = dm->tblGroups;
    groups.open();
    ASSERT_TRUE(groups.locate(QStringLiteral("Group"), {QStringLiteral("G1")}));
    groups.remove();
    EXPECT_EQ(column(QStringLiteral("SELECT StudentID FROM StudentClasses ORDER BY StudentID")),
              (QStringList {"S1", "S2"}));
    EXPECT_EQ(column(QStringLiteral("SELECT \"Group\" FROM Students ORDER BY StudentID")),
              (QStringList {"", ""}));
    AppConfig->SchedulingType = 0;
}

} // namespace
