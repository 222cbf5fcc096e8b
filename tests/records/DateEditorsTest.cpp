// Every date editor of the records windows stores a date typed into an empty field, in any of
// the forms a user types, and refuses a text that is no date with a message.
#include "DataManagerFixture.h"
#include "EventLoopRun.h"

#include "platform/db/Query.h"
#include "platform/widgets/CompletingComboBox.h"
#include "platform/widgets/DBDateTimePicker.h"
#include "platform/widgets/DataNavigator.h"
#include "records/fAccountsReceivable.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

const QDate kDay(2026, 12, 20);

// Student S1 without a birth date, class C1 without dates, invoice INV-2001 of S1 in term T1 and
// a discipline and a health record of S1, all without dates.
class DateEditors : public DataManagerTest
{
public:
    using DataManagerTest::showView;

protected:
    void SetUp() override
    {
        DataManagerTest::SetUp();
        folder.addRows(QStringLiteral("Classes"), {{"C1", "Math", "Algebra"}});
        folder.addRows(QStringLiteral("StudentDiscipline"), {{"S1", QVariant(), "Late"}});
        folder.addRows(QStringLiteral("StudentHealth"), {{"S1", QVariant(), "Cold"}});
        folder.addRows(QStringLiteral("Terms"), {{"T1", "Fall"}});
        db::Table &invoices = folder.dm().tblAccountsReceivable;
        invoices.open();
        invoices.appendRecord({"INV-2001", "S1", "T1", 120.0});
    }

public:
    // The date stored in `field` of the one row of `table` where `keyField` is `key`, as stored.
    QString stored(const QString &table, const QString &keyField, const QString &key,
                   const QString &field)
    {
        db::Query query(folder.database());
        query.setSql(QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE \"%3\" = :key")
                         .arg(field, table, keyField));
        query.setParam(QStringLiteral("key"), key);
        query.open();
        return query.field(0).asString();
    }

    static void typeDate(TDBDateTimePicker &picker, const QString &typed)
    {
        picker.selectAll();
        QTest::keyClicks(&picker, typed);
        QTest::keyClick(&picker, Qt::Key_Return);
    }

    // Types into the picker of a shown window and leaves it, as a click on another control
    // does (Return there would press the window's default button).
    static void typeDateAndLeave(TDBDateTimePicker &picker, const QString &typed)
    {
        picker.selectAll();
        QTest::keyClicks(&picker, typed);
        QFocusEvent leave(QEvent::FocusOut, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(&picker, &leave);
    }

    // The date picker of `field` on the edit tab of `view`, on the tab's first record; the
    // navigator posts what was typed.
    void typeOnTab(int view, const QString &field, const QString &typed)
    {
        TfrmTables &f = openForm();
        f.PageControl1->setCurrentWidget(f.EditTab(view));
        f.DBAdvNavigator1->BtnClick(widgets::DataNavigator::First);
        auto *picker
            = f.EditTab(view)->findChild<TDBDateTimePicker *>(QStringLiteral("db") + field);
        ASSERT_NE(picker, nullptr) << field.toStdString();
        typeDate(*picker, typed);
        f.DBAdvNavigator1->button(widgets::DataNavigator::Post)->click();
    }

    // The Accounts Receivable window: S1's invoice, Edit, the pay date typed, Save.
    void typeInvoicePayDate(const QString &typed)
    {
        TfrmAccountsReceivable window;
        window.cboStudent->setEditText(QStringLiteral("S1"));
        window.Edit->click();
        typeDate(*window.DBDateTimePicker10, typed);
        window.Save->click();
        window.accept();
    }
};

struct DateEditorCase
{
    const char *name;
    std::function<void(DateEditors &, const QString &)> type;
    const char *table;
    const char *keyField;
    const char *key;
    const char *field;
    const char *typed; // nullptr: the locale's short form of the day
};

class EveryDateEditor : public DateEditors, public ::testing::WithParamInterface<DateEditorCase>
{
};

TEST_P(EveryDateEditor, StoresADateTypedIntoAnEmptyField)
{
    const DateEditorCase &c = GetParam();
    const QString typed
        = c.typed ? QString::fromUtf8(c.typed) : QLocale().toString(kDay, QLocale::ShortFormat);
    const auto read = [&] {
        return stored(QString::fromUtf8(c.table), QString::fromUtf8(c.keyField),
                      QString::fromUtf8(c.key), QString::fromUtf8(c.field));
    };
    ASSERT_EQ(read(), QString()) << "the field starts empty";
    c.type(*this, typed);
    EXPECT_EQ(read(), QStringLiteral("2026-12-20")) << typed.toStdString();
    EXPECT_EQ(folder.dialogs->texts(), QStringList());
}

const DateEditorCase kDateEditors[] = {
    {"AccountsReceivableWindowPayDate",
     [](DateEditors &t, const QString &typed) { t.typeInvoicePayDate(typed); },
     "AccountsReceivable", "Invoice", "INV-2001", "PayDate", "2026-12-20"},
    {"AccountsReceivableTabPayDate",
     [](DateEditors &t, const QString &typed) {
         t.typeOnTab(TfrmTables::vAccountsReceivable, QStringLiteral("PayDate"), typed);
     },
     "AccountsReceivable", "Invoice", "INV-2001", "PayDate", "20 Dec 2026"},
    {"AccountsReceivableTabInvoiceDate",
     [](DateEditors &t, const QString &typed) {
         t.typeOnTab(TfrmTables::vAccountsReceivable, QStringLiteral("InvoiceDate"), typed);
     },
     "AccountsReceivable", "Invoice", "INV-2001", "InvoiceDate", nullptr},
    {"StudentBirthDate",
     [](DateEditors &t, const QString &typed) {
         t.typeOnTab(TfrmTables::vStudents, QStringLiteral("BirthDate"), typed);
     },
     "Students", "StudentID", "S1", "BirthDate", "20/12/2026"},
    {"ClassStartDate",
     [](DateEditors &t, const QString &typed) {
         t.typeOnTab(TfrmTables::vClasses, QStringLiteral("StartDate"), typed);
     },
     "Classes", "Class", "C1", "StartDate", "20 December 2026"},
    {"ClassEndDate",
     [](DateEditors &t, const QString &typed) {
         t.typeOnTab(TfrmTables::vClasses, QStringLiteral("EndDate"), typed);
     },
     "Classes", "Class", "C1", "EndDate", "20.12.2026"},
    {"DisciplineDate",
     [](DateEditors &t, const QString &typed) {
         t.typeOnTab(TfrmTables::vStudentDiscipline, QStringLiteral("DisciplineDate"), typed);
     },
     "StudentDiscipline", "StudentID", "S1", "DisciplineDate", "2026-12-20"},
    {"HealthVisitDate",
     [](DateEditors &t, const QString &typed) {
         t.typeOnTab(TfrmTables::vStudentHealth, QStringLiteral("VisitDate"), typed);
     },
     "StudentHealth", "StudentID", "S1", "VisitDate", "20/12/26"},
    {"DetailGridBirthDateCell",
     [](DateEditors &t, const QString &typed) {
         TfrmTables &f = t.showView(TfrmTables::vStudents);
         DetailGrid &grid = *f.DBGrid1;
         DetailGridModel &model = *grid.gridModel();
         const int field = f.GridDataSet()->fieldIndex(QStringLiteral("BirthDate"));
         const QModelIndex cell = model.index(0, DetailGridModel::columnOf(field));
         QAbstractItemDelegate &delegate = *grid.itemDelegate();
         std::unique_ptr<QWidget> editor(delegate.createEditor(grid.viewport(), {}, cell));
         auto *line = qobject_cast<QLineEdit *>(editor.get());
         ASSERT_NE(line, nullptr);
         delegate.setEditorData(line, cell);
         line->setText(typed);
         delegate.setModelData(line, &model, cell);
     },
     "Students", "StudentID", "S1", "BirthDate", "20 Dec 2026"},
};

INSTANTIATE_TEST_SUITE_P(Editors, EveryDateEditor, ::testing::ValuesIn(kDateEditors),
                         [](const ::testing::TestParamInfo<DateEditorCase> &info) {
                             return std::string(info.param.name);
                         });

// The steps in the program's loop: Accounts Receivable, S1's invoice, Edit, a text that
// is no date (refused with a message, nothing stored), then a date (stored on Save).
TEST_F(DateEditors, AccountsReceivableRefusesNoDateAndStoresADateThroughTheProgramsLoop)
{
    const bool alive = testing_support::RunInEventLoop([&] {
        TfrmAccountsReceivable window;
        window.cboStudent->setEditText(QStringLiteral("S1"));
        window.show();
        window.Edit->click();
        typeDateAndLeave(*window.DBDateTimePicker10, QStringLiteral("soon"));
        window.Save->click();
        window.Edit->click();
        typeDateAndLeave(*window.DBDateTimePicker10, QStringLiteral("20 Dec 2026"));
        window.Save->click();
        window.close();
    });
    EXPECT_TRUE(alive);
    EXPECT_EQ(folder.dialogs->texts(),
              QStringList({"\"soon\" is not a date. Type a date such as 2026-12-20, 20 Dec 2026 "
                           "or 20/12/2026."}));
    EXPECT_EQ(stored(QStringLiteral("AccountsReceivable"), QStringLiteral("Invoice"),
                     QStringLiteral("INV-2001"), QStringLiteral("PayDate")),
              QStringLiteral("2026-12-20"));
}

} // namespace
