/*
 * Tests the main window's planner and schedule grid against a small timetable built in SetUp.
 * Tests drive the planner in two ways: real mouse drags on its viewport, at points computed by
 * at() from fixed geometry, or direct calls to window handlers such as Planner1ItemSize,
 * RefreshSchedule and the menu-command click methods. Each test then checks the messages recorded
 * by the scripted dialogs, the times or fields stored in Classes, and the planner items rebuilt
 * from them. Parameterized suites list the cases for moves, break edges, command rights and room
 * or instructor assignment, each printed by its name.
 */
#include "mainwindow/fMain.h"

#include "engine/DataMod.h"
#include "engine/Tables.h"
#include "foundation/Config.h"
#include "foundation/Schedule.h"
#include "foundation/Security.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/TimeLimit.h"
#include "platform/widgets/PlannerWidget.h"
#include "platform/widgets/StringGridWidget.h"

#include "CaseName.h"
#include "EventLoopRun.h"
#include "MainWindowFixture.h"
#include "RunawayCondition.h"
#include "ScriptedDialogs.h"

#include <QAction>
#include <QTest>

namespace {

// Planner geometry in pixels, fixed in SetUp so that at() can turn a day position and a period row
// into a viewport point.
constexpr int kSidebar = 60;
constexpr int kHeader = 16;
constexpr int kPositionWidth = 100;
constexpr int kRowHeight = 24;

// Five every-day periods (the third a break) and three classes: C1 Mo 08:00-08:50 in room R1 with
// S1 enrolled, C2 Tu 10:00-10:50 in room R1, C3 We 10:50-11:40 (the day's last period) in R2.
class PlannerWindowTest : public MainWindowFixture
{
protected:
    // Settings are set before the tables and window are created. The planner is then sized to hold
    // exactly seven columns of kPositionWidth beside the sidebar and five rows of kRowHeight under
    // the header, one per day and per period.
    void SetUp() override
    {
        loadSettings();
        AppConfig->DaysOfWeek = QStringLiteral("Su,Mo,Tu,We,Th,Fr,Sa");
        AppConfig->MinRowHeight = kRowHeight;
        // The item text template. A class shows its class and room on two lines, e.g. "C3\r\nR2".
        AppConfig->ScheduleScript = QStringLiteral("%Class%\r\n%Room%");
        AppConfig->IsAdmin = true;
        createTables(R"(
INSERT INTO ClassTimes (StartTime, EndTime, Day, Description, Break) VALUES
  ('08:00', '08:50', '', '', 0), ('08:50', '09:40', '', '', 0), ('09:40', '10:00', '', 'Recess', 1),
  ('10:00', '10:50', '', '', 0), ('10:50', '11:40', '', '', 0);
INSERT INTO Classes (Class, Description, Room, Instructor, Days, StartTime, EndTime, Capacity) VALUES
  ('C1', 'C1', 'R1', 'I1', 'Mo', '08:00', '08:50', 5),
  ('C2', 'C2', 'R1', 'I2', 'Tu', '10:00', '10:50', 5),
  ('C3', 'C3', 'R2', 'I3', 'We', '10:50', '11:40', 5);
INSERT INTO Students (StudentID, Name) VALUES ('S1', 'Ann'), ('S2', 'Bo');
INSERT INTO StudentClasses (StudentID, Class) VALUES ('S1', 'C1');
INSERT INTO Instructors (InstructorID, AvailableFrom, AvailableTo) VALUES
  ('I1', NULL, NULL), ('I2', NULL, NULL), ('I3', NULL, NULL), ('Late', '12:00', '16:00');
INSERT INTO Rooms (RoomID) VALUES ('R1'), ('R2');
)");
        createMainWindow();
        form->Planner1->setFrameShape(QFrame::NoFrame);
        openDataModule();
        form->Planner1->setSidebarWidth(kSidebar);
        form->Planner1->setFixedSize(kSidebar + 7 * kPositionWidth, kHeader + 5 * kRowHeight);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    }

public:
    // Maps a day position (0 is Sunday) and a period row to a point a fifth of the way into the
    // column and, by default, half way down the row. For example, at(1, 0) = (60 + 100 + 20, 16 +
    // 12) = (180, 28), inside Monday's 08:00 period. A down value near 0 or near kRowHeight picks
    // an item's top or bottom edge.
    static QPoint at(int position, int cell, int down = kRowHeight / 2)
    {
        return QPoint(kSidebar + position * kPositionWidth + kPositionWidth / 5,
                      kHeader + cell * kRowHeight + down);
    }

protected:
    // Press, one move and a release at the target, all on the viewport, so the planner handles the
    // drag as real mouse input.
    void drag(QPoint from, QPoint to)
    {
        QWidget *viewport = form->Planner1->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        QTest::mouseMove(viewport, to);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    }
    // Linear search by key, returning nullptr when no item has it. Classes are keyed by their
    // class name, so tests check the result with ASSERT_TRUE or EXPECT_FALSE.
    widgets::PlannerItem *item(const QString &key) const
    {
        const widgets::PlannerItems &items = form->Planner1->items();
        for (int i = 0; i < items.count(); ++i)
            if (items.at(i)->key() == key)
                return items.at(i);
        return nullptr;
    }
    // Reads the class's saved times from Classes as "start-end", e.g. "08:00-08:50". Tests compare
    // this with the planner item to tell what was stored from what is only shown.
    QString storedTimes(const QString &cls)
    {
        db::Query q(DM->DB);
        q.setSql(
            QStringLiteral("SELECT StartTime || '-' || EndTime FROM Classes WHERE Class = '%1'")
                .arg(cls));
        q.open();
        return q.field(0).asString();
    }
    // One grid column from row 1 down. Column 2 is Sunday, 3 is Monday and 5 is Wednesday, and
    // list index 2 is the recess row.
    QStringList column(int col) const
    {
        QStringList cells;
        const widgets::ScheduleGridModel &grid = form->StringAlignGrid1->grid();
        for (int r = 1; r < grid.rowCount(); ++r)
            cells << grid.cell(col, r);
        return cells;
    }
};

// DaysOfWeek gives seven positions and the periods give five rows. The last end, 11:40, is held as
// milliseconds since midnight: (11 * 60 + 40) * 60000 = 42,000,000. The ten items are one recess
// bar per day plus three classes. C3 sits at position 3 (Wednesday), and an admin's items are not
// fixed.
TEST_F(PlannerWindowTest, LaysOutTheWeekAndShowsEveryClassWithoutAFilter)
{
    widgets::PlannerWidget &planner = *form->Planner1;
    EXPECT_EQ(planner.positions(), 7);
    EXPECT_EQ(planner.headerCaptions(),
              QStringList({"", "Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"}));
    EXPECT_EQ(planner.cellCount(), 5);
    EXPECT_EQ(planner.timeList().back(), (11 * 60 + 40) * 60000);
    // Seven break bars and one item per class.
    ASSERT_EQ(planner.items().count(), 10);
    ASSERT_TRUE(item("C3"));
    EXPECT_EQ(item("C3")->position(), 3);
    EXPECT_EQ(item("C3")->text(), QStringList {"C3\r\nR2"});
    EXPECT_FALSE(item("C1")->fixedPos());
    EXPECT_EQ(form->StatusPanel(1), "Term: ");
}

TEST_F(PlannerWindowTest, AMoveIntoAConflictPutsTheItemBack)
{
    DM->DB.execute(QStringLiteral("UPDATE Classes SET Days = 'Mo,Tu' WHERE Class = 'C2'"));
    // C2 now uses R1 at 10:00 on Monday too.
    drag(at(1, 0), at(1, 3));
    EXPECT_EQ(dialogs->texts(), QStringList {"This room already has a class at this time."});
    ASSERT_TRUE(item("C1"));
    EXPECT_EQ(item("C1")->startTime(), 8 * 3600000);
    EXPECT_EQ(item("C1")->endTime(), (8 * 60 + 50) * 60000);
    EXPECT_EQ(storedTimes("C1"), "08:00-08:50");

    // Another day: back without a word.
    dialogs->clear();
    // Position 4 is Thursday. The item keeps position 1 and its 08:00 start.
    drag(at(1, 0), at(4, 1));
    EXPECT_TRUE(dialogs->texts().isEmpty());
    EXPECT_EQ(item("C1")->position(), 1);
    EXPECT_EQ(item("C1")->startTime(), 8 * 3600000);
}

// The move to row 1 is saved as 08:50-09:40. The planner is rebuilt while the drag is being
// handled, and it still holds ten items afterwards.
TEST_F(PlannerWindowTest, AnAllowedMoveIsStoredAndRebuildsThePlannerInsideTheEvent)
{
    drag(at(1, 0), at(1, 1));
    EXPECT_TRUE(dialogs->texts().isEmpty());
    EXPECT_EQ(storedTimes("C1"), "08:50-09:40");
    ASSERT_TRUE(item("C1"));
    EXPECT_EQ(item("C1")->startTime(), (8 * 60 + 50) * 60000);
    EXPECT_EQ(form->Planner1->items().count(), 10);
}

struct MoveCase
{
    const char *name;
    const char *sql; // run before C1 is dragged from Monday 08:00 to 10:00
    const char *message; // empty: the move is stored
};

// Lets gtest print a case by its name in failure output.
void PrintTo(const MoveCase &c, std::ostream *out)
{
    *out << c.name;
}

class PlannerMove : public PlannerWindowTest, public testing::WithParamInterface<MoveCase>
{
};

// Each case changes the data and refreshes the planner so it sees the change, then drags C1 from
// Monday 08:00 to 10:00. A non-empty message means the move is refused: only that message is
// shown, and C1 stays at 08:00-08:50. Otherwise the move is stored as 10:00-10:50, keeping C1's 50
// minutes.
TEST_P(PlannerMove, IsCheckedAgainstTheClassesThatClash)
{
    const MoveCase &c = GetParam();
    DM->DB.execute(QString::fromUtf8(c.sql));
    form->RefreshSchedule();
    drag(at(1, 0), at(1, 3));
    // True when the message is non-empty, i.e. its first character is not the terminator.
    const bool refused = *c.message;
    EXPECT_EQ(dialogs->texts(),
              refused ? QStringList {QString::fromUtf8(c.message)} : QStringList {});
    EXPECT_EQ(storedTimes("C1"), refused ? "08:00-08:50" : "10:00-10:50");
    ASSERT_TRUE(item("C1"));
    EXPECT_EQ(item("C1")->startTime(), refused ? 8 * 3600000 : 10 * 3600000);
}

// C2 is in C1's room R1 on Tuesday at 10:00; C3 moves to Monday at 10:00 where a case needs it.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlannerMove,
    testing::Values(
        MoveCase {"room taken on other days",
                  "UPDATE Classes SET Days = 'Tu,We' WHERE Class = 'C2'", ""},
        MoveCase {"room taken in another term",
                  "UPDATE Classes SET Days = 'Mo', Term = 'Spring' WHERE Class = 'C2'", ""},
        MoveCase {"instructor teaching on another day",
                  "UPDATE Classes SET Instructor = 'I1' WHERE Class = 'C2'", ""},
        MoveCase {"another class's students, none of C1's",
                  "UPDATE Classes SET Days = 'Mo', StartTime = '10:00', EndTime = '10:50' "
                  "WHERE Class = 'C3'; INSERT INTO StudentClasses (StudentID, Class) "
                  "VALUES ('S2', 'C3')",
                  ""},
        MoveCase {"room taken then", "UPDATE Classes SET Days = 'Mo' WHERE Class = 'C2'",
                  "This room already has a class at this time."},
        MoveCase {"instructor teaching then",
                  "UPDATE Classes SET Days = 'Mo', StartTime = '10:00', EndTime = '10:50', "
                  "Instructor = 'I1' WHERE Class = 'C3'",
                  "This instructor already has a class at this time."},
        MoveCase {"a student of C1 in another class then",
                  "UPDATE Classes SET Days = 'Mo', StartTime = '10:00', EndTime = '10:50' "
                  "WHERE Class = 'C3'; INSERT INTO StudentClasses (StudentID, Class) "
                  "VALUES ('S1', 'C3')",
                  "At least one student already has a class at this time."}),
    testing_support::CaseName());

// The break row is 20 minutes long: a class dropped on it keeps its 50 minutes; a resize changes
// the length, though never to the break alone.
TEST_F(PlannerWindowTest, AMoveKeepsTheClassLengthAndOnlyAResizeChangesIt)
{
    // Row 2 is the 20-minute recess. C1 dropped on it starts at 09:40 and keeps its 50 minutes, so
    // it ends at 10:30 inside row 3.
    drag(at(1, 0), at(1, 2));
    EXPECT_TRUE(dialogs->texts().isEmpty());
    EXPECT_EQ(storedTimes("C1"), "09:40-10:30");
    ASSERT_TRUE(item("C1"));
    EXPECT_EQ(item("C1")->endTime(), (10 * 60 + 30) * 60000);

    // With a last argument of 3 the resize leaves the times as they were. With 5 the class ends
    // where the last period ends, at 11:40.
    form->Planner1ItemSize(item("C1"), 1, 2, 4, 2, 3);
    EXPECT_EQ(storedTimes("C1"), "09:40-10:30");
    EXPECT_EQ(item("C1")->endTime(), (10 * 60 + 30) * 60000);
    form->Planner1ItemSize(item("C1"), 1, 2, 4, 2, 5);
    EXPECT_EQ(storedTimes("C1"), "09:40-11:40");
}

struct EdgeCase
{
    const char *name;
    const char *cls;
    QPoint from;
    QPoint to;
    const char *stored;
};

class BreakEdge : public PlannerWindowTest, public testing::WithParamInterface<EdgeCase>
{
};

// An edge dragged into the break row stops where the break begins or ends; one dragged past it
// takes the class across the break.
TEST_P(BreakEdge, StopsOutsideTheBreakThroughTheProgramsLoop)
{
    const EdgeCase &c = GetParam();
    // The drag is run through testing_support::RunInEventLoop, and its result must come back true
    // before the stored times are compared.
    const bool alive = testing_support::RunInEventLoop([&] { drag(c.from, c.to); });
    EXPECT_TRUE(alive);
    EXPECT_TRUE(dialogs->texts().isEmpty());
    EXPECT_EQ(storedTimes(QLatin1String(c.cls)), QLatin1String(c.stored));
}

// kRowHeight - 2 presses 2 pixels above the bottom of C1's row, and 2 presses 2 pixels below the
// top of C3's row, so each press grabs an item edge. C1's bottom edge dropped in the recess ends
// at 09:40, where the break begins. Dropped past it, in row 3, the edge ends at 10:50. C3's top
// edge dropped in the recess starts at 10:00, where the break ends.
INSTANTIATE_TEST_SUITE_P(Edges, BreakEdge,
                         testing::Values(EdgeCase {"bottom edge into the break", "C1",
                                                   PlannerWindowTest::at(1, 0, kRowHeight - 2),
                                                   PlannerWindowTest::at(1, 2), "08:00-09:40"},
                                         EdgeCase {"bottom edge past the break", "C1",
                                                   PlannerWindowTest::at(1, 0, kRowHeight - 2),
                                                   PlannerWindowTest::at(1, 3), "08:00-10:50"},
                                         EdgeCase {"top edge into the break", "C3",
                                                   PlannerWindowTest::at(3, 4, 2),
                                                   PlannerWindowTest::at(3, 2), "10:00-11:40"}),
                         testing_support::CaseName());

// Periods with a gap between them: a class stretched over two rows ends where the second period
// ends, not where the next one starts.
TEST_F(PlannerWindowTest, AResizeEndsWhereTheLastPeriodItCoversEnds)
{
    // The second period now ends at 09:35, five minutes before the recess starts at 09:40.
    DM->DB.execute(QStringLiteral("UPDATE ClassTimes SET EndTime = '09:35' WHERE StartTime = "
                                  "'08:50'"));
    // C1 stretched over rows 0 and 1 ends at 09:35, not at the 09:40 start of the next row.
    form->Planner1ItemSize(item("C1"), 1, 0, 1, 0, 2);
    EXPECT_TRUE(dialogs->texts().isEmpty());
    EXPECT_EQ(storedTimes("C1"), "08:00-09:35");
}

// A refused drop puts the class back at its own times, which need not be its rows' times, so it
// keeps its place among the period's classes.
TEST_F(PlannerWindowTest, ARefusedDropPutsTheClassBackAtItsOwnTimes)
{
    // C1 now ends at 08:45, earlier than its row's 08:50. C2 clashes with it in R1 on Monday at
    // 10:00, so the drop below is refused.
    DM->DB.execute(QStringLiteral("UPDATE Classes SET EndTime = '08:45' WHERE Class = 'C1'; "
                                  "UPDATE Classes SET Days = 'Mo,Tu' WHERE Class = 'C2'"));
    form->RefreshSchedule();
    drag(at(1, 0), at(1, 3));
    EXPECT_EQ(dialogs->texts(), QStringList {"This room already has a class at this time."});
    ASSERT_TRUE(item("C1"));
    EXPECT_EQ(item("C1")->startTime(), 8 * 3600000);
    // The item goes back to the class's own 08:45 end, not to its row's end.
    EXPECT_EQ(item("C1")->endTime(), (8 * 60 + 45) * 60000);
    EXPECT_EQ(storedTimes("C1"), "08:00-08:45");
}

TEST_F(PlannerWindowTest, ADropOutsideTheCellsPutsTheItemBack)
{
    // The item's end is first moved to 09:40 by hand. A resize to 9, beyond the last row index 4,
    // is then treated as a drop outside the cells: the item returns to the stored 08:50 end, and
    // no message is shown.
    widgets::PlannerItem *c1 = item("C1");
    c1->setEndTime((9 * 60 + 40) * 60000);
    form->Planner1ItemSize(c1, 1, 0, 1, 0, 9);
    EXPECT_EQ(c1->endTime(), (8 * 60 + 50) * 60000);
    EXPECT_EQ(storedTimes("C1"), "08:00-08:50");
    EXPECT_TRUE(dialogs->texts().isEmpty());
}

TEST_F(PlannerWindowTest, OrdinaryUsersCannotMove)
{
    // With security on and no admin, a refresh makes the items fixed. The resize call then stores
    // nothing and leaves the item's end at 08:50.
    AppConfig->IsAdmin = false;
    Secure->Enabled = true;
    form->RefreshSchedule();
    EXPECT_TRUE(item("C1")->fixedPos());
    form->Planner1ItemSize(item("C1"), 1, 0, 1, 0, 2);
    EXPECT_EQ(storedTimes("C1"), "08:00-08:50");
    EXPECT_EQ(item("C1")->endTime(), (8 * 60 + 50) * 60000);
}

// The first fill places C1 in Monday's first row, C3 in Wednesday's last row, and the recess text
// in Sunday's break row.
TEST_F(PlannerWindowTest, ScheduleGridPlacesClassesAndClearsBreakRowsBetweenFills)
{
    form->RefreshScheduleGrid();
    EXPECT_EQ(column(2), QStringList({"", "", "Recess", "", ""}));
    EXPECT_EQ(column(3), QStringList({"C1 R1", "", "", "", ""}));
    EXPECT_EQ(column(5), QStringList({"", "", "", "", "C3 R2"}));

    // C2 runs over the break into the next fill; a room filter then leaves it out.
    {
        db::Query q(DM->DB);
        q.setSql("UPDATE Classes SET StartTime = '08:50', Days = 'Mo' WHERE Class = 'C2'");
        q.execSql();
    }
    ScheduleFilter->Filter = QStringLiteral("[Room] = 'R1'");
    form->RefreshScheduleGrid();
    // C2, moved to Monday 08:50 with its 10:50 end, runs across the break. Its two text lines fill
    // one row each, so "R1" lands in Monday's break row. The R2 fill then empties that cell while
    // Sunday still shows "Recess", and cell (3, 3) is silver.
    EXPECT_EQ(column(3), QStringList({"C1 R1", "C2", "R1", "", ""}));
    ScheduleFilter->Filter = QStringLiteral("[Room] = 'R2'");
    form->RefreshScheduleGrid();
    EXPECT_EQ(column(3), QStringList({"", "", "", "", ""}));
    EXPECT_EQ(column(2), QStringList({"", "", "Recess", "", ""}));
    EXPECT_EQ(form->StringAlignGrid1->grid().effectiveColor(3, 3), widgets::colorSilver);
}

// A stored condition that the table engine refuses, or stops at the time limit of user SQL, is
// reported once and cleared, and every class is shown.
TEST_F(PlannerWindowTest, AnUnusableConditionIsReportedAndCleared)
{
    // User SQL is given a limit of 200 as db::setUserSqlTimeLimit takes it. Each condition goes
    // into both SQLFilter and Filter. After one refresh, exactly one message is shown, both
    // filters are emptied, and all ten items are present.
    db::setUserSqlTimeLimit(DM->DB, 200);
    for (const QString &condition :
         {QStringLiteral("[Class] IN (SELECT LoginID FROM Users)"), kRunawayCondition}) {
        dialogs->clear();
        ScheduleFilter->SQLFilter = condition;
        ScheduleFilter->Filter = condition;
        form->RefreshSchedule();
        ASSERT_EQ(dialogs->texts().size(), 1) << condition.toStdString();
        EXPECT_TRUE(dialogs->texts().front().startsWith("The filter condition cannot be used"));
        EXPECT_TRUE(ScheduleFilter->SQLFilter.isEmpty());
        EXPECT_TRUE(ScheduleFilter->Filter.isEmpty());
        EXPECT_EQ(form->Planner1->items().count(), 10);
    }
}

struct RightsCase
{
    const char *name;
    const char *login; // empty: security off
    bool readOnly;
    void (TForm1::*command)();
    const char *studentFilter;
    const char *roomFilter;
    const char *refusal; // empty: the command asks its question
};

void PrintTo(const RightsCase &c, std::ostream *out)
{
    *out << c.name;
}

class PlannerCommandRights : public PlannerWindowTest,
                             public testing::WithParamInterface<RightsCase>
{
};

// Security is turned on only when the case names a login, and that user is then not an admin. With
// C1 selected and every question answered No, a refused command shows only its refusal. An allowed
// command gets as far as one question captioned "Confirmation". For example, S1 may add or drop
// only S1's own enrolment, and not even that when users are read-only.
TEST_P(PlannerCommandRights, AreCheckedInsideTheCommand)
{
    const RightsCase &c = GetParam();
    if (*c.login) {
        Secure->Enabled = true;
        Secure->UserName = QString::fromUtf8(c.login);
        AppConfig->IsAdmin = false;
    }
    AppConfig->UsersReadOnly = c.readOnly;
    ScheduleFilter->StudentFilter = QString::fromUtf8(c.studentFilter);
    ScheduleFilter->RoomFilter = QString::fromUtf8(c.roomFilter);
    form->Planner1->setSelectedItem(item("C1"));
    dialogs->answer(ui::Answer::No);
    TForm1 &window = *form;
    (window.*c.command)();
    if (*c.refusal) {
        EXPECT_EQ(dialogs->texts(), QStringList {QString::fromUtf8(c.refusal)});
    } else {
        ASSERT_EQ(dialogs->captions(), QStringList {"Confirmation"});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlannerCommandRights,
    testing::Values(
        RightsCase {"security off: everyone assigns rooms", "", false, &TForm1::Assigntoroom1Click,
                    "", "R2", ""},
        RightsCase {"ordinary user: no room", "S1", false, &TForm1::Assigntoroom1Click, "", "R2",
                    "Only Administrators may assign rooms."},
        RightsCase {"ordinary user: no instructor", "S1", false, &TForm1::Assigntoinstructor1Click,
                    "", "", "Only Administrators may assign instructors."},
        RightsCase {"ordinary user: no class deleted", "S1", false, &TForm1::Deleteclass1Click, "",
                    "", "Only Administrators may delete classes."},
        RightsCase {"ordinary user: no room taken away", "S1", false, &TForm1::Deleteclass1Click,
                    "", "R1", "Only Administrators may assign rooms."},
        RightsCase {"ordinary user: own enrolment dropped", "S1", false, &TForm1::Deleteclass1Click,
                    "S1", "", ""},
        RightsCase {"ordinary user: own enrolment added", "S1", false, &TForm1::Addclass1Click,
                    "S1", "", ""},
        RightsCase {"ordinary user: another student's enrolment", "S1", false,
                    &TForm1::Addclass1Click, "S2", "",
                    "Only Administrators may edit class enrollment."},
        RightsCase {"read-only users: not even their own", "S1", true, &TForm1::Deleteclass1Click,
                    "S1", "", "Only Administrators may edit class enrollment."}),
    testing_support::CaseName());

struct AssignCase
{
    const char *name;
    const char *sql; // run first
    const char *room; // the room filter; empty: the instructor filter is used
    const char *instructor;
    const char *cls;
    const char *message; // empty: no message
    const char *stored; // Room or Instructor of the class afterwards
};

void PrintTo(const AssignCase &c, std::ostream *out)
{
    *out << c.name;
}

class PlannerAssign : public PlannerWindowTest, public testing::WithParamInterface<AssignCase>
{
};

// A room filter picks the room command. Without one, the instructor filter and the instructor
// command are used. The first question gets Yes and is dropped by mid(1), so shown holds only
// later messages. The class's Room or Instructor column is then read back.
TEST_P(PlannerAssign, ChecksTheRoomOrInstructorFirst)
{
    const AssignCase &c = GetParam();
    if (*c.sql)
        DM->DB.execute(QString::fromUtf8(c.sql));
    const bool room = *c.room;
    ScheduleFilter->RoomFilter = QString::fromUtf8(c.room);
    ScheduleFilter->InstructorFilter = QString::fromUtf8(c.instructor);
    form->RefreshSchedule();
    form->Planner1->setSelectedItem(item(QString::fromUtf8(c.cls)));
    dialogs->answer(ui::Answer::Yes);
    room ? form->Assigntoroom1Click() : form->Assigntoinstructor1Click();
    const QStringList shown = dialogs->texts().mid(1);
    EXPECT_EQ(shown, *c.message ? QStringList {QString::fromUtf8(c.message)} : QStringList {});
    db::Query q(DM->DB);
    // The column name and the class name come from the case and are placed into the SQL text.
    q.setSql(QStringLiteral("SELECT %1 FROM Classes WHERE Class = '%2'")
                 .arg(room ? "Room" : "Instructor", c.cls));
    q.open();
    EXPECT_EQ(q.field(0).asString(), QString::fromUtf8(c.stored));
}

// C3 is in R2 on Wednesday 10:50-11:40 with I3. The instructor Late is available only from 12:00
// to 16:00, so C2 at 10:00 is refused for Late. Each refused case keeps the old value, R2 or I2.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlannerAssign,
    testing::Values(AssignCase {"room free on the class's day", "", "R1", "", "C3", "", "R1"},
                    AssignCase {"room taken",
                                "UPDATE Classes SET Days = 'We', StartTime = '11:00' "
                                "WHERE Class = 'C2'",
                                "R1", "", "C3",
                                "This room cannot be assigned to the current room due to a "
                                "conflict.",
                                "R2"},
                    AssignCase {"instructor free", "", "", "I1", "C2", "", "I1"},
                    AssignCase {"instructor not available then", "", "", "Late", "C2",
                                "The instructor is not available at this time.", "I2"},
                    AssignCase {"instructor teaching then",
                                "UPDATE Classes SET Days = 'We', StartTime = "
                                "'11:00', EndTime = '11:30' WHERE Class = 'C2'",
                                "", "I3", "C2",
                                "The instructor is already teaching a class at this time.", "I2"}),
    testing_support::CaseName());

// An unknown student ID in the filter still gets the add question. After Yes, "No student with ID
// ZZZ" is shown and no enrolment row is written.
TEST_F(PlannerWindowTest, AddClassRefusesAFilterThatNamesNoStudent)
{
    ScheduleFilter->StudentFilter = QStringLiteral("ZZZ");
    form->Planner1->setSelectedItem(item("C1"));
    dialogs->answer(ui::Answer::Yes);
    form->Addclass1Click();
    EXPECT_EQ(dialogs->texts(),
              (QStringList {"Are you sure you want to add Class C1 to Student ZZZ?",
                            "No student with ID ZZZ"}));
    db::Query q(DM->DB);
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM StudentClasses WHERE StudentID = 'ZZZ'"));
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 0);
}

// Counts the planner's items each time a message is shown.
class PlannerAtMessage : public testing_support::ScriptedDialogs
{
public:
    // Holds a reference to the window, which must outlive this object.
    explicit PlannerAtMessage(TForm1 &form) : m_form(form) { }
    ui::Answer messageBox(const QString &text, const QString &caption, ui::Icon icon,
                          ui::Buttons buttons, std::optional<ui::Answer> defaultButton) override
    {
        // Records the item count at the moment each message appears, then lets the base class
        // record and answer it.
        itemsShown.push_back(m_form.Planner1->items().count());
        return ScriptedDialogs::messageBox(text, caption, icon, buttons, defaultButton);
    }
    std::vector<int> itemsShown;

private:
    TForm1 &m_form;
};

// Without class times the week cannot be laid out: the classes of the old rows are gone before
// the message is read.
TEST_F(PlannerWindowTest, NoClassTimesClearsThePlannerBeforeItsMessage)
{
    ASSERT_GT(form->Planner1->items().count(), 0);
    DM->DB.execute("DELETE FROM ClassTimes");
    // Kept as a reference before ownership moves into installDialogs. The previous service that
    // call returns is put back at the end.
    auto counting = std::make_unique<PlannerAtMessage>(*form);
    PlannerAtMessage &shown = *counting;
    std::unique_ptr<ui::DialogService> previous = ui::installDialogs(std::move(counting));
    form->UpdateTimes();
    EXPECT_EQ(shown.texts(), QStringList {"No class times have been setup."});
    // The single 0 shows that the planner was already empty when its one message was shown.
    EXPECT_EQ(shown.itemsShown, std::vector<int> {0});
    ui::installDialogs(std::move(previous));
}

// Delete class names what it takes away, No first; No changes nothing.
TEST_F(PlannerWindowTest, DeleteClassAsksNamingTheClassAndWhatItTakesAway)
{
    struct Case
    {
        const char *student;
        const char *room;
        const char *instructor;
        QString question;
    };
    // With no filter, delete asks about the class and its enrolments. A student, room or
    // instructor filter asks to remove only that link. Every question defaults to No, and
    // answering No keeps 3 classes, 1 enrolment, and C1's R1 and I1.
    for (const Case &c : {Case {"", "", "",
                                "Class C1 has 1 student enrolled. Delete it and its 1 "
                                "enrolment?"},
                          Case {"S1", "", "", "Remove Student S1 from Class C1?"},
                          Case {"", "R1", "", "Remove Class C1 from Room R1?"},
                          Case {"", "", "I1", "Remove Instructor I1 from Class C1?"}}) {
        ScheduleFilter->StudentFilter = QString::fromUtf8(c.student);
        ScheduleFilter->RoomFilter = QString::fromUtf8(c.room);
        ScheduleFilter->InstructorFilter = QString::fromUtf8(c.instructor);
        form->Planner1->setSelectedItem(item("C1"));
        dialogs->clear();
        dialogs->answer(ui::Answer::No);
        form->Deleteclass1Click();
        ASSERT_EQ(dialogs->texts(), QStringList {c.question});
        EXPECT_EQ(dialogs->shown().front().defaultButton, ui::Answer::No);
    }
    db::Query q(DM->DB);
    // Yields one row per class, all with the same text. field(0) reads the first, e.g. "3:1:R1I1".
    q.setSql("SELECT count(*) || ':' || (SELECT count(*) FROM StudentClasses) || ':' || "
             "(SELECT Room || Instructor FROM Classes WHERE Class = 'C1') FROM Classes");
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("3:1:R1I1"));
}

TEST_F(PlannerWindowTest, DeleteWithAStudentFilterDropsTheEnrolment)
{
    // Both filters name S1, so the planner shows only S1's classes. Yes drops the enrolment: C1
    // leaves the planner, and all three classes stay in Classes.
    ScheduleFilter->StudentFilter = QStringLiteral("S1");
    ScheduleFilter->Filter = QStringLiteral("[StudentID] = 'S1'");
    form->RefreshSchedule();
    ASSERT_TRUE(item("C1"));
    form->Planner1->setSelectedItem(item("C1"));
    dialogs->answer(ui::Answer::Yes);
    form->Deleteclass1Click();
    EXPECT_FALSE(item("C1"));
    db::Query q(DM->DB);
    q.setSql("SELECT count(*) FROM StudentClasses");
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 0);
    // Closed before new SQL is set on the same query.
    q.close();
    q.setSql("SELECT count(*) FROM Classes");
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 3);
}

} // namespace
