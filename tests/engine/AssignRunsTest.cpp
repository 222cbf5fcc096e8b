/*
 * Tests the data module's instructor and room assignment runs on a small school folder. The
 * fixture seeds two overlapping Monday classes with old assignments, plus one instructor and one
 * room, so neither run can cover both classes. The tests check that failed, stopped, cancelled and
 * declined runs keep the old values. They also check that a full run replaces every value and that
 * CountInstructorTermClasses counts per term without moving a table walk. Each run is answered
 * through the folder's scripted dialogs.
 */
#include "SchoolFolder.h"

#include "engine/fStatusDialog.h"
#include "foundation/Config.h"

#include <QPushButton>
#include <QTimer>

namespace {

// Each row reads "Class:Instructor" and is ordered by class, so the expected lists follow class
// order.
const QString kInstructors = QStringLiteral("SELECT Class || ':' || Instructor FROM Classes "
                                            "ORDER BY Class");
const QString kRooms = QStringLiteral("SELECT Class || ':' || Room FROM Classes ORDER BY Class");

// C1 and C2 overlap on Monday; both have an instructor and a room from an earlier run.
class AssignRuns : public SchoolFolder
{
protected:
    void SetUp() override
    {
        open(R"(
INSERT INTO Classes (Class, ClassType, Term, Days, StartTime, EndTime, Room, Capacity, Instructor,
                     RoomType) VALUES
  ('C1', 'Math', 'Fall', 'Mo', '09:00', '10:00', 'OLDR1', 20, 'OLD1', ''),
  ('C2', 'Math', 'Fall', 'Mo', '09:30', '10:30', 'OLDR2', 20, 'OLD2', '');
INSERT INTO Instructors (InstructorID, ClassQualifications, Priority) VALUES ('I1', 'Math', 1);
INSERT INTO Rooms (RoomID, RoomType, Capacity) VALUES ('R1', '', 30);
)");
    }

    // Scripts the answer to the confirmation each run asks before it changes anything.
    void answerYes() { folder.dialogs->answer(ui::Answer::Yes); }
};

TEST_F(AssignRuns, AFailedSearchKeepsThePreviousAssignments)
{
    answerYes();
    // One instructor for two overlapping classes cannot succeed, so the old names must stay.
    dm->AssignInstructors();
    EXPECT_EQ(folder.dialogs->texts().last(),
              QStringLiteral("Error: Not all classes can be assigned Instructors."));
    EXPECT_EQ(column(kInstructors), QStringList({"C1:OLD1", "C2:OLD2"}));

    answerYes();
    dm->AssignRooms();
    EXPECT_EQ(folder.dialogs->texts().last(),
              QStringLiteral("Error: Not all classes can be assigned rooms."));
    EXPECT_EQ(column(kRooms), QStringList({"C1:OLDR1", "C2:OLDR2"}));
    // A failed run leaves no open transaction and no status window.
    EXPECT_FALSE(dm->DB.inTransaction());
    EXPECT_TRUE(frmStatusDialog.isNull());
}

// A run that stops at its step budget says so, apart from a proven impossibility, and writes
// nothing.
TEST_F(AssignRuns, AStoppedSearchSaysSoAndKeepsThePreviousAssignments)
{
    // A second instructor, a second room and a Tuesday class make a full assignment possible, but
    // not within two steps.
    folder.setupDatabase().execute(QStringLiteral(R"(
INSERT INTO Instructors (InstructorID, ClassQualifications, Priority) VALUES ('I2', 'Math', 2);
INSERT INTO Rooms (RoomID, RoomType, Capacity) VALUES ('R2', '', 30);
INSERT INTO Classes (Class, ClassType, Term, Days, StartTime, EndTime, Room, Capacity, Instructor,
                     RoomType) VALUES
  ('C3', 'Math', 'Fall', 'Tu', '09:00', '10:00', 'OLDR3', 20, 'OLD3', '');
)"));
    folder.closeSetupDatabase();
    dm->AssignmentStepBudget = 2;
    const QString stopped = QStringLiteral(
        "The search was stopped after 2 steps without finding an assignment; nothing was changed.");

    answerYes();
    dm->AssignInstructors();
    EXPECT_EQ(folder.dialogs->texts().last(), stopped);
    EXPECT_EQ(column(kInstructors), QStringList({"C1:OLD1", "C2:OLD2", "C3:OLD3"}));

    answerYes();
    dm->AssignRooms();
    EXPECT_EQ(folder.dialogs->texts().last(), stopped);
    EXPECT_EQ(column(kRooms), QStringList({"C1:OLDR1", "C2:OLDR2", "C3:OLDR3"}));
    EXPECT_FALSE(dm->DB.inTransaction());

    // With three steps the room run completes: C1 and C2 overlap and take R1 and R2, and Tuesday's
    // C3 reuses R1.
    dm->AssignmentStepBudget = 3;
    answerYes();
    dm->AssignRooms();
    EXPECT_EQ(column(kRooms), QStringList({"C1:R1", "C2:R2", "C3:R1"}));
}

TEST_F(AssignRuns, ACancelledSearchKeepsThePreviousAssignments)
{
    folder.setupDatabase().execute(QStringLiteral(
        "INSERT INTO Instructors (InstructorID, ClassQualifications) VALUES ('I2', 'Math')"));
    folder.closeSetupDatabase();
    // A zero-interval timer fires whenever the event loop runs during the assignment; it clicks
    // Cancel only on the instructors progress window.
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [] {
        if (frmStatusDialog
            && frmStatusDialog->windowTitle()
                == QStringLiteral("Randomly assigning instructors to classes"))
            frmStatusDialog->btnCancel->click();
    });
    cancel.start(0);
    answerYes();
    dm->AssignInstructors();
    EXPECT_EQ(column(kInstructors), QStringList({"C1:OLD1", "C2:OLD2"}));
    // Exactly one text reaches the dialogs, so the cancel adds no message of its own.
    EXPECT_EQ(folder.dialogs->texts().size(), 1);
}

TEST_F(AssignRuns, DecliningChangesNothing)
{
    // Each confirmation is declined, so neither run may write.
    folder.dialogs->answer(ui::Answer::No);
    dm->AssignInstructors();
    folder.dialogs->answer(ui::Answer::No);
    dm->AssignRooms();
    EXPECT_EQ(column(kInstructors), QStringList({"C1:OLD1", "C2:OLD2"}));
    EXPECT_EQ(column(kRooms), QStringList({"C1:OLDR1", "C2:OLDR2"}));
}

TEST_F(AssignRuns, SuccessClearsAndWritesInOneGo)
{
    // No instructor qualifies for Drama, C3 has no capacity, and R3 is a Lab room of capacity 99.
    folder.setupDatabase().execute(QStringLiteral(R"(
INSERT INTO Instructors (InstructorID, ClassQualifications, Priority) VALUES ('I2', 'Art,Math', 2);
INSERT INTO Rooms (RoomID, RoomType, Capacity) VALUES ('R2', '', 25), ('R3', 'Lab', 99);
INSERT INTO Classes (Class, ClassType, Term, Days, StartTime, EndTime, Room, Capacity, Instructor)
  VALUES ('C3', 'Drama', 'Fall', 'Tu', '09:00', '10:00', 'OLDR3', NULL, 'OLD3');
)"));
    folder.closeSetupDatabase();
    answerYes();
    dm->AssignInstructors();
    EXPECT_EQ(folder.dialogs->texts().last(),
              QStringLiteral("Error: Drama has no available instructors for it. "));
    // C1 and C2 overlap, so each takes a different instructor. C3's old instructor is cleared even
    // though it gets none, so every value is rewritten.
    EXPECT_EQ(column(kInstructors), QStringList({"C1:I1", "C2:I2", "C3:"}));

    // Rooms are tried by type, then capacity, both descending; a class without a capacity
    // takes any room with one.
    answerYes();
    dm->AssignRooms();
    // 'Lab' sorts above the empty type, so C1 takes R3. C2 overlaps C1 and takes R1, since 30
    // beats 25. Tuesday's C3 has no capacity and takes R3.
    EXPECT_EQ(column(kRooms), QStringList({"C1:R3", "C2:R1", "C3:R3"}));
}

TEST_F(AssignRuns, MaxClassesCountsWhatTheRunGives)
{
    // Only I1 exists when MaxClasses is set to 2, and C2 moves to Tuesday so C1 and C2 no longer
    // overlap.
    folder.setupDatabase().execute(QStringLiteral(R"(
UPDATE Instructors SET MaxClasses = 2;
UPDATE Classes SET Days = 'Tu' WHERE Class = 'C2';
INSERT INTO Instructors (InstructorID, ClassQualifications, Priority) VALUES ('I2', 'Math', 2);
INSERT INTO Classes (Class, ClassType, Term, Days, StartTime, EndTime) VALUES
  ('C3', 'Math', 'Fall', 'We', '09:00', '10:00'), ('C4', 'Math', 'Spring', 'Mo', '09:00', '10:00');
)"));
    folder.closeSetupDatabase();
    answerYes();
    dm->AssignInstructors();
    // I1 fills its two Fall classes with C1 and C2, so C3 goes to I2. C4 is in Spring, which is
    // counted apart, so I1 takes it.
    EXPECT_EQ(column(kInstructors), QStringList({"C1:I1", "C2:I1", "C3:I2", "C4:I1"}));
    EXPECT_EQ(dm->CountInstructorTermClasses(QStringLiteral("I1"), QStringLiteral("Fall")), 2);
    EXPECT_EQ(dm->CountInstructorTermClasses(QStringLiteral("I1"), QStringLiteral("Spring")), 1);
    EXPECT_EQ(dm->CountInstructorTermClasses(QStringLiteral("I9"), QStringLiteral("Fall")), 0);
}

TEST_F(AssignRuns, TermCountKeepsAWalkOnItsRow)
{
    // The walk is left on the second row, C2, before the count runs.
    dm->tblClasses.open();
    dm->tblClasses.first();
    dm->tblClasses.next();
    // OLD1 teaches only C1 in Fall in the fixture.
    EXPECT_EQ(dm->CountInstructorTermClasses(QStringLiteral("OLD1"), QStringLiteral("Fall")), 1);
    // After the count the walk is still on C2, with no index selected and no range set.
    EXPECT_EQ(dm->tblClasses.fieldByName(QStringLiteral("Class")).asString(), QStringLiteral("C2"));
    EXPECT_EQ(dm->tblClasses.indexName(), QString());
    EXPECT_FALSE(dm->tblClasses.hasRange());
}

} // namespace
