/*
 * Tests the schedule view filter dialog on the week fixture's data. It checks what a new dialog
 * shows from the stored filter, how OK tests a typed condition before storing it, how the SQL time
 * limit stops a runaway condition, and what Cancel keeps when the main window's command opens the
 * dialog. Every test reads the global ScheduleFilter through FilterState, so one string comparison
 * shows all nine fields. A refused or cancelled dialog must leave them as they were, and an
 * accepted one is also checked through the planner's classes.
 */
#include "mainwindow/fSchedFilter.h"

#include "platform/db/TimeLimit.h"
#include "platform/widgets/CompletingComboBox.h"

#include "CaseName.h"
#include "ModalScript.h"
#include "RunawayCondition.h"
#include "WeekFixture.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using SchedFilterTest = WeekFixture;

// The view filter's fields in one line, for one assertion of the whole state.
QString FilterState()
{
    // The fields are joined with '|' in a fixed order, Filter first and the date kind last as a
    // number. So "[Class] = 'O''Hara'|O'Hara||||Fall|2025-01-13|[Room] = 'R2'|0" reads as Filter,
    // class, room, student, instructor, term, date, SQL and kind 0.
    const TSchedule &f = *ScheduleFilter;
    return QStringList {f.Filter,        f.ClassFilter,      f.RoomFilter,
                        f.StudentFilter, f.InstructorFilter, f.TermFilter,
                        f.DateFilter,    f.SQLFilter,        QString::number(f.DateFilterType)}
        .join(QLatin1Char('|'));
}

TEST_F(SchedFilterTest, CreationShowsTheLastChosenBoxAndOkStoresItsCondition)
{
    // A room and a class are both stored, but the dialog fills the class box after the room box
    // and setting the class empties the room, so only the class shows.
    ScheduleFilter->RoomFilter = QStringLiteral("R1");
    ScheduleFilter->ClassFilter = QStringLiteral("C1");
    ScheduleFilter->DateFilter = QStringLiteral("2025-01-13");
    TfrmSchedFilter dialog;
    EXPECT_EQ(dialog.cboRoom->currentText(), "") << "emptied by the class set after it";
    EXPECT_EQ(dialog.cboClass->currentText(), "C1");
    EXPECT_EQ(dialog.cboTerm->currentText(), "Fall");
    EXPECT_EQ(dialog.dtpDate->date(), QDate(2025, 1, 13));
    EXPECT_EQ(dialog.cboRoom->count(), 2);
    // With date kind 0 the term box is usable and the date picker is not; choosing kind 1 swaps
    // them.
    EXPECT_TRUE(dialog.cboTerm->isEnabled());
    EXPECT_FALSE(dialog.dtpDate->isEnabled());

    // Entering the memo empties the four boxes; choosing a class afterwards keeps the memo.
    dialog.memSQL->setPlainText(QStringLiteral("[Room] = 'R2'"));
    dialog.memSQLEnter();
    EXPECT_EQ(dialog.cboClass->currentText(), "");
    // The apostrophe tests the quoting: OK stores the class condition with the apostrophe doubled,
    // the class field keeps the name as typed, and the memo's condition stays in SQLFilter.
    dialog.cboClass->setEditText(QStringLiteral("O'Hara"));
    dialog.OKBtnClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(FilterState(), "[Class] = 'O''Hara'|O'Hara||||Fall|2025-01-13|[Room] = 'R2'|0");
    EXPECT_EQ(plannerClasses(), QStringList {"O'Hara"});
}

TEST_F(SchedFilterTest, ARunawayConditionIsStoppedAtTheTimeLimit)
{
    // A limit of 200 milliseconds, which the stop message shows as 0.2 seconds.
    db::setUserSqlTimeLimit(DM->DB, 200);
    const QString before = FilterState();
    TfrmSchedFilter dialog;
    dialog.memSQL->setPlainText(kRunawayCondition);
    dialog.OKBtnClick();
    EXPECT_EQ(dialogs->texts(),
              QStringList {kRunawayCondition
                           + "\nThe SQL ran longer than 0.2 seconds and was "
                             "stopped"});
    // A stopped condition counts as refused: the dialog is not accepted and nothing is stored.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(FilterState(), before);
}

// One typed condition and whether OK must accept it; the name labels the case.
struct ConditionCase
{
    const char *name;
    const char *condition;
    bool usable;
};

// Lets googletest print a case by its name rather than as the struct's raw bytes.
void PrintTo(const ConditionCase &c, std::ostream *out)
{
    *out << c.name;
}

class SchedFilterCondition : public SchedFilterTest,
                             public testing::WithParamInterface<ConditionCase>
{
};

TEST_P(SchedFilterCondition, IsTestedBeforeItIsStored)
{
    const ConditionCase &c = GetParam();
    const QString condition = QString::fromUtf8(c.condition);
    const QString before = FilterState();
    TfrmSchedFilter dialog;
    dialog.memSQL->setPlainText(condition);
    dialog.OKBtnClick();
    // An accepted condition lands unchanged in both Filter and SQLFilter. A refused one gives
    // exactly one message and leaves every field as it was.
    if (c.usable) {
        EXPECT_TRUE(dialogs->texts().isEmpty());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(ScheduleFilter->Filter, condition);
        EXPECT_EQ(ScheduleFilter->SQLFilter, condition);
    } else {
        EXPECT_EQ(dialogs->texts(), QStringList {condition + " is not valid SQL"});
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(FilterState(), before);
    }
    // In either outcome the data module's query is closed after the condition has been tried.
    EXPECT_FALSE(DM->qry.active());
}

// The enrolment subquery reads StudentClasses and is allowed. Reading Students is refused like
// broken SQL, also when its column reaches the condition only through a FULL JOIN's shared USING
// column, and so is reading Security.
INSTANTIATE_TEST_SUITE_P(
    Cases, SchedFilterCondition,
    testing::Values(
        ConditionCase {"a condition on a Classes column", "[Room] = 'R1'", true},
        ConditionCase {"an enrolment subquery",
                       "[Class] IN (SELECT Class FROM StudentClasses WHERE StudentID = 'S1')",
                       true},
        ConditionCase {"broken SQL", "Room = = 'R1'", false},
        ConditionCase {"an unknown column", "[Nothing] = 1", false},
        ConditionCase {"a second statement", "1 = 1; DELETE FROM Classes", false},
        ConditionCase {"a table the planner may not read", "[Class] IN (SELECT Name FROM Students)",
                       false},
        ConditionCase {"a table the planner may not read, through a join's shared column",
                       "[Class] IN (SELECT Name FROM Students FULL JOIN (SELECT NULL AS Name "
                       "WHERE 0) USING (Name))",
                       false},
        ConditionCase {"a secret table", "[Class] IN (SELECT LoginID FROM Security)", false}),
    testing_support::CaseName());

TEST_F(SchedFilterTest, CancelKeepsAChangedDateKindAndTheCommandRebuildsThePlanner)
{
    ScheduleFilter->DateFilter = QStringLiteral("2030-01-01");
    ScheduleFilter->Filter = QStringLiteral("[Room] = 'R1'");
    ModalScript script;
    script.then([](QDialog &d) {
        auto &dialog = static_cast<TfrmSchedFilter &>(d);
        // Button 1 of the date group picks date kind 1, which enables the date picker and disables
        // the term box.
        dialog.rgDateFilterItems->button(1)->click();
        EXPECT_FALSE(dialog.cboTerm->isEnabled());
        EXPECT_TRUE(dialog.dtpDate->isEnabled());
        dialog.dtpDate->setDate(QDate(2025, 1, 13));
        dialog.cboTerm->setEditText(QStringLiteral("Spring"));
        dialog.CancelBtn->click();
    });
    // The command shows the dialog modally and the script acts on it. After Cancel, date kind 1 is
    // kept, but the new date and the Spring term are not, and the planner is rebuilt.
    form->RunCommand(form->Filters1);
    EXPECT_TRUE(script.done());
    EXPECT_EQ(FilterState(), "[Room] = 'R1'|||||Fall|2030-01-01||1");
    // The planner now filters by the stored date, which no class's dates cover.
    EXPECT_TRUE(plannerClasses().isEmpty());
}

} // namespace
