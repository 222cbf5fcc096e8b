// Whatever way the data manager writes a record, a key that differs from another only in letter
// case is refused as that record's key, and a capacity or grade below zero is refused, while an
// amount below zero (a credit note) is kept.
#include "DataManagerFixture.h"
#include "EventLoopRun.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"

#include "CaseName.h"
#include "engine/DataMod.h"
#include "platform/widgets/DataControls.h"
#include "platform/widgets/DataNavigator.h"
#include "records/fImportCsv.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

// Helpers for the suites below, each writing one value through a different window path; results
// are read back through the fixture's folder and the scripted dialogs' texts.
class RecordValues : public DataManagerTest
{
public:
    using DataManagerTest::showView;

    // Fires the form's paste action; a view must already be shown, since form is used without a
    // check.
    void paste() { form->Paste1->trigger(); }

    void post() { form->DBAdvNavigator1->button(widgets::DataNavigator::Post)->click(); }

    // The edit tab of `view` on record `row`, with the box of `field` holding `typed`.
    void typeOnTheTab(int view, int row, const QString &field, const QString &typed)
    {
        // Uses the form already open, or opens one when there is none, so this works before or
        // after showView.
        TfrmTables &f = form ? *form : openForm();
        f.PageControl1->setCurrentWidget(f.EditTab(view));
        // Moves to the first record, then steps Next once per row; row 1, for example, lands on
        // the second record, S2, the one the key test overwrites.
        f.DBAdvNavigator1->BtnClick(widgets::DataNavigator::First);
        for (int r = 0; r < row; ++r)
            f.DBAdvNavigator1->BtnClick(widgets::DataNavigator::Next);
        // The box is found by its name, "db" followed by the field, so StudentID looks for
        // dbStudentID; a missing box fails the test instead of dereferencing null.
        auto *box = f.EditTab(view)->findChild<widgets::DataEdit *>(QStringLiteral("db") + field);
        ASSERT_NE(box, nullptr) << field.toStdString();
        // Selecting everything first makes the typed text replace the old value rather than be
        // added to it.
        box->selectAll();
        QTest::keyClicks(box, typed);
    }

    // The cell of `field` in grid row `row` of `view` set to `value`, as an edit of the cell.
    void setCell(int view, int row, const QString &field, const QString &value)
    {
        TfrmTables &f = showView(view);
        DetailGridModel &model = *f.DBGrid1->gridModel();
        // Goes through the grid model's setData, as a cell edit does, after mapping the dataset's
        // field index to its grid column, so the edit meets the same checks as one typed by hand.
        model.setData(
            model.index(row, DetailGridModel::columnOf(f.GridDataSet()->fieldIndex(field))), value);
    }

    // Drives the wizard page by page over a written CSV file: the scripted dialog answers the file
    // prompt with its path, and the target is picked by its listed name before Finish.
    void importIntoStudents(const QByteArray &csv)
    {
        TfrmImportCSV wizard;
        wizard.DataModule = &folder.dm();
        const QString path = folder.root.filePath(QStringLiteral("students.csv"));
        testing_support::writeFile(path, csv);
        folder.dialogs->answerPath(path);
        wizard.FormActivate();
        wizard.btnNext->click();
        wizard.btnNext->click();
        const auto found
            = wizard.lbTables->findItems(QStringLiteral("Students.DAT"), Qt::MatchExactly);
        // Exactly one Students.DAT entry must be listed; otherwise the test stops here instead of
        // importing into the wrong table.
        ASSERT_EQ(found.size(), 1);
        wizard.lbTables->setCurrentItem(found.first());
        wizard.btnNext->click();
        wizard.btnFinish->click();
    }

    // Every message shown so far, one per line, so a check can search them with contains.
    QString told() { return folder.dialogs->texts().join(QLatin1Char('\n')); }

    QString storedField(const QString &table, const QString &field)
    {
        // An empty table gives an empty string, so a vanished row compares as empty.
        const QStringList rows = folder.rowsOf(table, QStringLiteral("rowid"));
        if (rows.isEmpty())
            return {};
        db::Query q(folder.dm().DB);
        q.setSql(QStringLiteral("SELECT \"%1\" FROM \"%2\" ORDER BY rowid").arg(field, table));
        q.open();
        // Only the first row by rowid is read, which is the row the number cases edit at grid row
        // 0; displayText gives the shown form, such as -50.00 for an amount.
        return q.field(0).displayText();
    }
};

struct Writer
{
    const char *name;
    // Writes "s1" over the second student's key, S2, so the new key differs from S1 only in letter
    // case.
    std::function<void(RecordValues &)> writeS2AsLowerS1;
};

class KeyInOtherCase : public RecordValues, public ::testing::WithParamInterface<Writer>
{
};

TEST_P(KeyInOtherCase, IsRefusedAsTheRecordsKeyThroughTheProgramsLoop)
{
    // The writes run inside the event loop, as they do in the program; the flag it returns must
    // come back true.
    const bool alive = testing_support::RunInEventLoop([&] {
        showView(TfrmTables::vStudents).show();
        GetParam().writeS2AsLowerS1(*this);
        form->close();
    });
    EXPECT_TRUE(alive);
    EXPECT_TRUE(
        told().contains(QStringLiteral("a student with ID S1 already exists"), Qt::CaseInsensitive))
        << told().toStdString();
    QStringList keys;
    for (const QString &row : folder.rowsOf(QStringLiteral("Students"), QStringLiteral("rowid")))
        keys << row.section(QLatin1Char('|'), 0, 0);
    // Only the fixture's two keys may remain, so a pasted or imported row is not added either; for
    // the import this includes its S3 row, whose key clashes with nothing.
    EXPECT_EQ(keys, (QStringList {"S1", "S2"}));
}

// Four writers, one per path to the students table; each must give the same refusal and leave the
// same keys.
INSTANTIATE_TEST_SUITE_P(
    Writers, KeyInOtherCase,
    ::testing::Values(Writer {"GridCell",
                              [](RecordValues &t) {
                                  t.setCell(TfrmTables::vStudents, 1, QStringLiteral("StudentID"),
                                            QStringLiteral("s1"));
                              }},
                      Writer {"EditTab",
                              [](RecordValues &t) {
                                  t.typeOnTheTab(TfrmTables::vStudents, 1,
                                                 QStringLiteral("StudentID"), QStringLiteral("s1"));
                                  t.post();
                              }},
                      Writer {"Paste",
                              [](RecordValues &t) {
                                  t.showView(TfrmTables::vStudents);
                                  // The clipboard holds one CSV row whose key, s1, clashes with S1
                                  // once pasted into the students view.
                                  QGuiApplication::clipboard()->setText(
                                      QStringLiteral("\"s1\",\"Sam\""));
                                  t.paste();
                              }},
                      Writer {"ImportWizard",
                              [](RecordValues &t) { t.importIntoStudents("S3,Sue\ns1,Sam\n"); }}),
    testing_support::CaseName());

struct NumberCase
{
    const char *name;
    int view;
    const char *table;
    const char *field;
    const char *typed;
    const char *stored; // what the table holds afterwards
    const char *told; // part of the message, or empty
};

class NumberBelowZero : public RecordValues, public ::testing::WithParamInterface<NumberCase>
{
protected:
    void SetUp() override
    {
        RecordValues::SetUp();
        // Gives row 0 of each edited view a known value: class capacity 20, group capacity 25,
        // grade 80 and invoice amount 100; the rooms come from the data manager's fixture, where
        // the first holds 30.
        folder.addRows(QStringLiteral("Classes"), {{"C1", "Math", "Algebra", "", "101"}});
        execute(QStringLiteral("UPDATE Classes SET Capacity = 20"));
        folder.addRows(QStringLiteral("Groups"), {{"G1", 5, 25}});
        folder.addRows(QStringLiteral("GradeBook"), {{"S1", "C1", QDate(2024, 1, 10), 80.0}});
        db::Table &invoices = folder.dm().tblAccountsReceivable;
        // The invoice table is opened before appending, and this row goes through the table rather
        // than addRows.
        invoices.open();
        invoices.appendRecord({"INV-1", "S1", "", 100.0});
    }

    void execute(const QString &sql)
    {
        db::Query q(folder.dm().DB);
        q.setSql(sql);
        q.execSql();
    }
};

TEST_P(NumberBelowZero, IsRefusedWhereItMeansNothingThroughTheProgramsLoop)
{
    const NumberCase &c = GetParam();
    const bool alive = testing_support::RunInEventLoop([&] {
        showView(c.view).show();
        // Only grid row 0 is written, the same row storedField reads back.
        setCell(c.view, 0, QLatin1String(c.field), QLatin1String(c.typed));
        form->close();
    });
    EXPECT_TRUE(alive);
    EXPECT_EQ(storedField(QLatin1String(c.table), QLatin1String(c.field)), QLatin1String(c.stored));
    // An empty told means no message is expected at all, so told() must come back empty.
    if (*c.told)
        EXPECT_TRUE(told().contains(QLatin1String(c.told))) << told().toStdString();
    else
        EXPECT_EQ(told(), QString());
}

// A negative grade or capacity leaves the stored value as it was; the group capacity is refused by
// a conversion message instead of the range message; zero and a negative invoice amount are
// stored, the amount shown as -50.00.
INSTANTIATE_TEST_SUITE_P(
    Fields, NumberBelowZero,
    ::testing::Values(
        NumberCase {"PercentGrade", TfrmTables::vGradeBook, "GradeBook", "PercentGrade", "-20",
                    "80", "PercentGrade must not be negative."},
        NumberCase {"RoomCapacity", TfrmTables::vRooms, "Rooms", "Capacity", "-5", "30",
                    "Capacity must not be negative."},
        NumberCase {"ClassCapacity", TfrmTables::vClasses, "Classes", "Capacity", "-1", "20",
                    "Capacity must not be negative."},
        NumberCase {"GroupCapacity", TfrmTables::vGroups, "Groups", "Capacity", "-3", "25",
                    "is not a valid word value"},
        NumberCase {"ZeroGrade", TfrmTables::vGradeBook, "GradeBook", "PercentGrade", "0", "0", ""},
        // A credit note is an invoice with an amount below zero.
        NumberCase {"CreditNote", TfrmTables::vAccountsReceivable, "AccountsReceivable", "Amount",
                    "-50", "-50.00", ""}),
    testing_support::CaseName());

} // namespace
