/*
 * Triggers main-window commands through their QActions against the data SetUp inserts. The effects
 * are read back from the Classes and StudentClasses tables, the planner's item texts, and the
 * texts and captions the scripted dialogs recorded. Queued answers stand in for the user's Yes or
 * No. The cases cover requirements-based timetabling (confirmed, declined, empty or cancelled),
 * the assignment runs, refusals for non-administrators, Find Next, Show All Classes and the
 * other-software link.
 */
#include "engine/DataMod.h"
#include "engine/fStatusDialog.h"
#include "foundation/Config.h"
#include "foundation/Installation.h"
#include "foundation/Schedule.h"
#include "foundation/Security.h"
#include "platform/db/Query.h"
#include "platform/widgets/PlannerWidget.h"

#include "ProgramFixture.h"

#include <QAction>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

// The starter data folder with one room, C1 in the old room OLDR with S1 enrolled, C2 with S2
// enrolled, and one requirement for a Monday section of class type X taught by I1.
class CommandsTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        // The schedule script makes each planner item read as class and room, as in 'C1 OLDR'.
        // OLDR is not in Rooms, so a room run visibly moves C1 to R1.
        AppConfig->DaysOfWeek = QStringLiteral("Mo,Tu");
        AppConfig->ScheduleScript = QStringLiteral("%Class% %Room%");
        DM->DB.execute(QStringLiteral(R"(
INSERT INTO Rooms (RoomID, Capacity) VALUES ('R1', 30);
INSERT INTO ClassTypes (ClassType) VALUES ('X');
INSERT INTO Instructors (InstructorID) VALUES ('I1');
INSERT INTO Classes (Class, Description, ClassType, Room, Days, StartTime, EndTime) VALUES
  ('C1', 'C1', 'Math', 'OLDR', 'Mo', '08:00', '09:00'),
  ('C2', 'C2', 'Art', 'R1', 'Tu', '09:00', '10:00');
INSERT INTO Students (StudentID, Name) VALUES ('S1', 'Ann'), ('S2', 'Bo');
INSERT INTO StudentClasses (StudentID, Class) VALUES ('S1', 'C1'), ('S2', 'C2');
INSERT INTO Requirements (ClassType, Days, StartTime, EndTime, InstructorID, ClassDuration,
                          NumberOfClasses) VALUES ('X', 'Mo', '08:00', '10:00', 'I1', 60, 1);
)"));
        // Refreshing loads the planner from the new rows; clearing afterwards leaves each test
        // only its own messages.
        form->RefreshControls();
        dialogs->clear();
    }

    // The classes the planner shows, as their item texts.
    QStringList planner() const
    {
        QStringList texts;
        const widgets::PlannerItems &items = form->Planner1->items();
        // Background items are skipped and the texts sorted, so only the classes shown count, in
        // any order.
        for (int i = 0; i < items.count(); ++i)
            if (!items.at(i)->background())
                texts << items.at(i)->text();
        texts.sort();
        return texts;
    }
    QStringList classes()
    {
        db::Query q(DM->DB);
        // Class, room and start time, one row per class, in class order.
        q.setSql(QStringLiteral("SELECT Class || ' ' || Room || ' ' || StartTime FROM Classes "
                                "ORDER BY Class"));
        q.open();
        QStringList rows;
        for (q.first(); !q.eof(); q.next())
            rows << q.field(0).asString();
        return rows;
    }
    void ordinaryUser()
    {
        // Security on and administrator off: the state in which the class-changing runs are
        // refused.
        Secure->Enabled = true;
        AppConfig->IsAdmin = false;
    }
};

// What classes() returns for the rows SetUp inserts.
const QString kOldClasses[] = {QStringLiteral("C1 OLDR 08:00"), QStringLiteral("C2 R1 09:00")};
// The counts of 2 classes, 1 class and 2 enrolments follow from SetUp's rows.
const QString kTimetableQuestion
    = QStringLiteral("The 2 classes will be deleted and replaced by the 1 class the requirements "
                     "ask for; their 2 enrolments will be removed. Continue?");

TEST_F(CommandsTest, TimetableReplacesTheClassesOnlyWhenConfirmedAndLeavesThePlanner)
{
    const QStringList before = planner();
    EXPECT_EQ(before, QStringList({"C1 OLDR", "C2 R1"}));

    dialogs->answer(ui::Answer::No);
    form->AutoSchedulebyRequirements1->trigger();
    // Declining leaves both classes as they were.
    EXPECT_EQ(classes(), QStringList(std::begin(kOldClasses), std::end(kOldClasses)));

    dialogs->answer(ui::Answer::Yes);
    form->AutoSchedulebyRequirements1->trigger();
    // Confirming replaces both classes with the one the requirement asks for, in R1 at 08:00, the
    // start of its window, and removes every enrolment.
    EXPECT_EQ(classes(), QStringList {"XA R1 08:00"});
    db::Query enrolments(DM->DB);
    enrolments.setSql(QStringLiteral("SELECT COUNT(*) FROM StudentClasses"));
    enrolments.open();
    EXPECT_EQ(enrolments.field(0).asInteger(), 0);
    enrolments.close();
    // The question is asked once per trigger, so twice. The planner keeps its old items, and the
    // status dialog is gone after the run.
    EXPECT_EQ(dialogs->texts(), QStringList(2, kTimetableQuestion));
    EXPECT_EQ(dialogs->captions(), QStringList(2, "Confirmation"));
    EXPECT_EQ(planner(), before);
    EXPECT_TRUE(frmStatusDialog.isNull());
}

// Requirements that ask for no section: the user is told before any question, and neither a
// class nor an enrolment changes.
TEST_F(CommandsTest, TimetableWithoutRequirementsSaysSoAndChangesNothing)
{
    const auto enrolments = [] {
        db::Query q(DM->DB);
        q.setSql(QStringLiteral("SELECT StudentID || ' ' || Class FROM StudentClasses "
                                "ORDER BY StudentID"));
        q.open();
        QStringList rows;
        for (q.first(); !q.eof(); q.next())
            rows << q.field(0).asString();
        return rows;
    };
    // There are two ways to ask for no section: no requirement row at all, or a row asking for
    // zero classes. Each pass first restores the single requirement, so both start from the same
    // table.
    for (const char *sql :
         {"DELETE FROM Requirements", "UPDATE Requirements SET NumberOfClasses = 0"}) {
        SCOPED_TRACE(sql);
        DM->DB.execute(QStringLiteral("DELETE FROM Requirements; INSERT INTO Requirements "
                                      "(ClassType, Days, StartTime, EndTime, InstructorID, "
                                      "ClassDuration, NumberOfClasses) VALUES ('X', 'Mo', "
                                      "'08:00', '10:00', 'I1', 60, 1)"));
        DM->DB.execute(QString::fromUtf8(sql));
        dialogs->clear();
        // A Yes is queued, yet only the notice appears, because the run stops before asking.
        dialogs->answer(ui::Answer::Yes);
        form->AutoSchedulebyRequirements1->trigger();
        EXPECT_EQ(dialogs->texts(),
                  QStringList {"No requirement asks for a class, so there is no timetable to "
                               "build. The classes were not changed."});
        EXPECT_EQ(classes(), QStringList(std::begin(kOldClasses), std::end(kOldClasses)));
        EXPECT_EQ(enrolments(), QStringList({"S1 C1", "S2 C2"}));
    }
}

TEST_F(CommandsTest, CancelledTimetableLeavesTheClasses)
{
    QTimer cancel;
    // The zero-interval timer keeps firing while the run processes events, and it clicks Cancel
    // once the status dialog titled 'Creating class list' is up.
    QObject::connect(&cancel, &QTimer::timeout, [] {
        if (frmStatusDialog && frmStatusDialog->windowTitle() == "Creating class list")
            frmStatusDialog->btnCancel->click();
    });
    cancel.start(0);
    dialogs->answer(ui::Answer::Yes);
    form->AutoSchedulebyRequirements1->trigger();
    EXPECT_EQ(classes(), QStringList(std::begin(kOldClasses), std::end(kOldClasses)));
    // After the confirmation, cancelling adds no message and leaves the old classes.
    EXPECT_EQ(dialogs->texts(), QStringList {kTimetableQuestion});
    EXPECT_TRUE(frmStatusDialog.isNull());
}

TEST_F(CommandsTest, AssignmentRunsReportAndLeaveThePlannerToTheNextRefresh)
{
    dialogs->answer(ui::Answer::Yes);
    // The room run changes the table, but the planner keeps its old items until Refresh Schedule
    // is triggered.
    form->AssignRoomstoClasses1->trigger();
    EXPECT_EQ(classes(), QStringList({"C1 R1 08:00", "C2 R1 09:00"}));
    EXPECT_EQ(planner(), QStringList({"C1 OLDR", "C2 R1"}));
    form->RefreshSchedule1->trigger();
    EXPECT_EQ(planner(), QStringList({"C1 R1", "C2 R1"}));

    dialogs->answer(ui::Answer::Yes);
    form->AssignInstructorstoClasses1->trigger();
    dialogs->answer(ui::Answer::No);
    form->AssignStudentstoGroups1->trigger();
    // The instructor run reports that neither class type has an instructor, and the student run is
    // declined.
    EXPECT_EQ(dialogs->texts(),
              QStringList({"Running this function will cause all classes to be reassigned "
                           "different rooms. Continue?",
                           "Running this function will cause all classes to be reassigned "
                           "different instructors. Continue?",
                           "Error: Math has no available instructors for it. Art has no "
                           "available instructors for it. ",
                           "Running this function will cause all students to be reassigned "
                           "different groups. Continue?"}));
}

TEST_F(CommandsTest, OrdinaryUsersAreRefusedTheRunsThatChangeEveryClass)
{
    ordinaryUser();
    // Each command shows its own refusal without asking, so no answer is queued and the classes
    // stay as they were.
    for (QAction *command : {form->AssignRoomstoClasses1, form->AssignInstructorstoClasses1,
                             form->AssignStudentstoGroups1, form->AutoSchedulebyRequirements1})
        command->trigger();
    EXPECT_EQ(dialogs->texts(),
              QStringList({"Only Administrators may assign rooms to classes.",
                           "Only Administrators may assign instructors to classes.",
                           "Only Administrators may assign students to groups.",
                           "Only Administrators may use requirements-based scheduling."}));
    EXPECT_EQ(classes(), QStringList(std::begin(kOldClasses), std::end(kOldClasses)));
}

TEST_F(CommandsTest, FindNextStepsThroughTheFoundStudentsAndStaysOnTheLast)
{
    // With nothing searched yet, Find Next only reports that no more students match.
    form->FindNext1->trigger();
    const QString noMore = QStringLiteral("No more Students match search criteria.");
    EXPECT_EQ(dialogs->texts(), QStringList {noMore}) << "nothing searched yet";

    DM->qryFind.setSql(QStringLiteral("SELECT * FROM Students ORDER BY StudentID"));
    DM->qryFind.open();
    // Each step filters the schedule to the next found student, so the planner shows that
    // student's class, and btnFindNext steps the same way. On the last student a further step
    // keeps the filter and reports no more matches.
    form->FindNext1->trigger();
    EXPECT_EQ(ScheduleFilter->Filter, "[StudentID] = 'S1'");
    EXPECT_EQ(planner(), QStringList {"C1 OLDR"});
    form->btnFindNext->click();
    EXPECT_EQ(planner(), QStringList {"C2 R1"});
    form->FindNext1->trigger();
    EXPECT_EQ(ScheduleFilter->Filter, "[StudentID] = 'S2'");
    EXPECT_EQ(planner(), QStringList {"C2 R1"});
    EXPECT_EQ(dialogs->texts(), QStringList(2, noMore));
}

TEST_F(CommandsTest, ShowAllClassesSwitchesTheModeAndRebuildsThePlanner)
{
    // C3 has no enrolment; it appears once Show All Classes is checked, and a second trigger
    // unchecks the mode.
    DM->DB.execute(QStringLiteral("INSERT INTO Classes (Class, Description, Room, Days, "
                                  "StartTime, EndTime) VALUES ('C3', 'C3', 'R1', 'Mo', '09:00', "
                                  "'10:00')"));
    form->ShowAllClasses1->trigger();
    EXPECT_TRUE(form->ShowAllClasses1->isChecked());
    EXPECT_EQ(planner(), QStringList({"C1 OLDR", "C2 R1", "C3 R1"}));
    form->ShowAllClasses1->trigger();
    EXPECT_FALSE(form->ShowAllClasses1->isChecked());
}

TEST_F(CommandsTest, OtherSoftwareOpensTheMakersPageOrElseItsHelpTopic)
{
    // Yes opens the maker's home page in URL form; No shows help topic 40 instead. The same
    // question is asked both times.
    dialogs->answer(ui::Answer::Yes);
    form->OtherVelmoraSoftware1->trigger();
    dialogs->answer(ui::Answer::No);
    form->OtherVelmoraSoftware1->trigger();
    EXPECT_EQ(dialogs->texts(), QStringList(2, "Connect to the Internet now?"));
    ASSERT_EQ(shell->opened.size(), 1);
    EXPECT_EQ(shell->opened[0], QUrl::fromUserInput(Installation().MakerHomePage).toString());
    EXPECT_EQ(help->shown, QStringList {"40"});
}

} // namespace
