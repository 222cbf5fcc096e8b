/*
 * Checks the grade book and accounts windows against a fixture of two students, three grades and
 * three invoices. Picking a student in a window's box narrows its grid to that student, and
 * closing the window must leave the shared tables without a range or index. The report card tests
 * go from a missing template through a PDF export and a print prompt, to the SQL built from the
 * box's text. The accounts tests drive New, Save, Edit and Delete, and check what reaches the
 * database, such as payment types and refused duplicates.
 */
#include "DataFolderFixture.h"
#include "EventLoopRun.h"
#include "GridRows.h"
#include "TestFiles.h"

#include "foundation/Config.h"
#include "platform/db/Query.h"
#include "platform/os/Printers.h"
#include "platform/report/Template.h"
#include "platform/widgets/CompletingComboBox.h"
#include "platform/widgets/DBDateTimePicker.h"
#include "platform/widgets/DataControls.h"
#include "records/DetailGrid.h"
#include "records/fAccountsReceivable.h"
#include "records/fGradeBook.h"

#include <QComboBox>
#include <QDate>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Two students with grades and invoices (one invoice stored without a payment type).
class RecordWindowsTest : public ::testing::Test
{
protected:
    // Rows are added before the data module opens; the invoices come after it, because they are
    // appended through its open invoice table.
    RecordWindowsTest()
    {
        AppConfig->Language = QStringLiteral("English");
        folder.createCurrentTables();
        folder.addRows(QStringLiteral("Students"), {{"S1", "Ann"}, {"S2", "Bob"}});
        folder.addRows(QStringLiteral("GradeBook"),
                       {{"S1", "A1", QDate(2026, 1, 10), 91.5, "A", "good"},
                        {"S2", "A1", QDate(2026, 1, 10), 70, "C", ""},
                        {"S2", "B1", QDate(2026, 2, 1), 85, "B", ""}});
        folder.addRows(QStringLiteral("Terms"), {{"T1", "Fall"}, {"T2", "Spring"}});
        folder.openDataModule();
        db::Table &invoices = folder.dm().tblAccountsReceivable;
        invoices.open();
        // I1 carries a payment type of 2 and card fields, I2 stops after its first date and so has
        // no payment type, and I3 has a payment type of 1.
        invoices.appendRecord({"I1", "S1", "T1", 120.0, QDate(2026, 1, 5), QDate(2026, 1, 20), 2,
                               "4111222233334444", "12/27", "321"});
        invoices.appendRecord({"I2", "S2", "T1", 80.0, QDate(2026, 1, 6)});
        invoices.appendRecord({"I3", "S1", "T2", 45.0, QDate(2026, 2, 5), {}, 1});
    }

    DataFolderFixture folder;
};

TEST_F(RecordWindowsTest, GradeBookShowsTheChosenStudentsRows)
{
    TfrmGradeBook form;
    form.cboStudent->setEditText(QStringLiteral("S2"));
    // Grid rows are joined by "|"; S1's grade of 91.5 must be left out.
    EXPECT_EQ(GridRows(*form.DBGrid1),
              (QStringList {"S2|A1|2026-01-10|70|C|", "S2|B1|2026-02-01|85|B|"}));
    form.accept();
    // Accepting the window must clear the range it set on the shared grade table.
    EXPECT_FALSE(folder.dm().tblGradeBook.hasRange());
}

TEST_F(RecordWindowsTest, ReportCardShowsTheChosenStudentsGradesOnly)
{
    const QString reports = AppDir + QStringLiteral("Reports/");
    TfrmGradeBook form;
    form.cboStudent->setEditText(QStringLiteral("S2"));
    // Before the template is installed, preparing fails and the only message names the missing
    // template file.
    EXPECT_FALSE(form.PrepareReportCard());
    EXPECT_EQ(folder.dialogs->texts(),
              QStringList({"Missing report file: " + reports + "frReportCard"
                           + report::kTemplateExtension}));

    testing_support::installShippedReport(AppDir, QStringLiteral("frReportCard"));
    ASSERT_TRUE(form.PrepareReportCard());
    const QString pdf = folder.root.filePath(QStringLiteral("card.pdf"));
    form.frxReport1.exportTo(report::ExportFormat::Pdf, pdf);
    const QString printed = testing_support::pdfText(pdf);
    for (const char *expected : {"Report Card", "Bob", "S2", "70", "85"})
        EXPECT_TRUE(printed.contains(QLatin1String(expected))) << expected << "\n"
                                                               << printed.toStdString();
    // Ann and her 91.5 must be absent, so the card holds S2's grades only.
    EXPECT_FALSE(printed.contains(QLatin1String("Ann")));
    EXPECT_FALSE(printed.contains(QLatin1String("91.5")));
    // The card carries its own name, not its file's: in the PDF, an export's proposed name and
    // the status texts.
    EXPECT_EQ(form.frxReport1.title(), QStringLiteral("Report Card"));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    // Runs pdfinfo, an external tool, to read the title stored in the PDF, waiting up to 20
    // seconds for it.
    ASSERT_TRUE(info.waitForFinished(20000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                    .simplified()
                    .contains(QLatin1String("Title: Report Card")));

    // Printing the card asks first; a cancel sends nothing.
    os::setDefaultPrinterSource([] { return QStringLiteral("Office"); });
    // Restores the default printer source however the test ends, so later tests do not see this
    // printer.
    const auto noPrinter = qScopeGuard([] { os::setDefaultPrinterSource({}); });
    folder.dialogs->clear();
    // An empty answer to the print dialog stands for a cancel, so exactly one print dialog may be
    // shown and nothing is sent.
    folder.dialogs->answerPrint(QString());
    form.PrintReportCard(false);
    ASSERT_EQ(folder.dialogs->shown().size(), 1u);
    EXPECT_EQ(folder.dialogs->shown().front().kind, testing_support::ScriptedDialogs::Kind::Print);

    // Every student's card with an empty box; a quote in the box still gives valid SQL.
    form.cboStudent->setEditText(QString());
    ASSERT_TRUE(form.PrepareReportCard());
    // An empty box selects the grades of every student, three in the fixture.
    EXPECT_EQ(folder.dm().qry.recordCount(), 3);
    form.cboStudent->setEditText(QStringLiteral("O'Neil"));
    ASSERT_TRUE(form.PrepareReportCard());
    // A name with a quote must still yield a query that opens, here with no rows.
    EXPECT_EQ(folder.dm().qry.recordCount(), 0);
}

TEST_F(RecordWindowsTest, AccountsShowTheChosenStudentsInvoicesWithTheCardMasked)
{
    TfrmAccountsReceivable form;
    // With no student chosen the grid shows no invoices.
    EXPECT_TRUE(GridRows(*form.DBGrid1).isEmpty());
    form.cboStudent->setEditText(QStringLiteral("S1"));
    const QStringList rows = GridRows(*form.DBGrid1);
    ASSERT_EQ(rows.size(), 2);
    // The grid masks the card number down to its last four digits and shows payment type 2 as
    // Visa, while the edit boxes below still hold the full number and the 321 code.
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("I1|S1|T1|120.00|2026-01-05|2026-01-20|Visa|"
                                                  "************4444|12/27||")))
        << rows[0].toStdString();
    EXPECT_EQ(form.DBEdit7->text(), QStringLiteral("4111222233334444"));
    EXPECT_EQ(form.DBEdit40->text(), QStringLiteral("321"));
    EXPECT_EQ(form.cboPaymentType->currentText(), QStringLiteral("Visa"));

    // An invoice stored without a payment type shows none; it was not paid in cash.
    form.cboStudent->setEditText(QStringLiteral("S2"));
    form.DBGrid1CellClick();
    // I2 was stored without a payment type, so after the click the box must show no choice (-1),
    // not an entry such as cash.
    EXPECT_EQ(form.cboPaymentType->currentIndex(), -1);
}

// Return in a field of an invoice takes the field and leaves the invoice being made: no button
// is pressed. A new invoice has no payment type until one is chosen, and is saved without one.
TEST_F(RecordWindowsTest, AccountsReturnTakesTheFieldAndANewInvoiceHasNoPaymentType)
{
    db::Table &invoices = folder.dm().tblAccountsReceivable;
    TfrmAccountsReceivable form;
    db::DataSetState afterReturn = db::DataSetState::Inactive;
    int typeAfterNew = 0;
    const bool alive = testing_support::RunInEventLoop([&] {
        form.show();
        form.cboStudent->setEditText(QStringLiteral("S1"));
        form.DBGrid1CellClick();
        form.New->click();
        // Read right after New, before anything is typed: a new invoice starts with no payment
        // type.
        typeAfterNew = form.cboPaymentType->currentIndex();
        form.DBEdit4->setFocus();
        QTest::keyClicks(form.DBEdit4, QStringLiteral("I9"));
        QTest::keyClick(form.DBEdit4, Qt::Key_Return);
        QTest::keyClicks(form.DBEdit6, QStringLiteral("15"));
        QTest::keyClick(form.DBEdit6, Qt::Key_Return);
        // Still Insert after two Returns, so Return moved between fields and did not post the
        // invoice.
        afterReturn = invoices.state();
        form.Save->click();
        form.accept();
    });
    EXPECT_TRUE(alive);
    EXPECT_EQ(typeAfterNew, -1);
    EXPECT_EQ(afterReturn, db::DataSetState::Insert);
    EXPECT_EQ(folder.dialogs->texts(), QStringList());
    db::Query stored(folder.dm().DB);
    // IFNULL turns a missing payment type into "-", so I2 and the new I9 show as "-" while I1 and
    // I3 show 2 and 1.
    stored.setSql(QStringLiteral("SELECT group_concat(Invoice || ':' || Amount || ':' || "
                                 "IFNULL(PaymentType, '-')) FROM (SELECT * FROM "
                                 "AccountsReceivable ORDER BY Invoice)"));
    stored.open();
    EXPECT_EQ(stored.field(0).asString(),
              QStringLiteral("I1:120.0:2,I2:80.0:-,I3:45.0:1,I9:15.0:-"));
}

TEST_F(RecordWindowsTest, AccountsNewSaveEditAndDelete)
{
    db::Table &invoices = folder.dm().tblAccountsReceivable;
    TfrmAccountsReceivable form;
    form.cboStudent->setEditText(QStringLiteral("S2"));
    // Edits stay disabled until New or Edit.
    EXPECT_FALSE(form.DBEdit4->isEnabled());

    form.NewClick();
    EXPECT_TRUE(form.DBEdit4->isEnabled());
    EXPECT_TRUE(form.DBDateTimePicker9->isEnabled());
    // Writes through the box's data link, as typing does, without needing a shown window.
    form.DBEdit4->link().write(QStringLiteral("I9"));
    form.cboPaymentType->setCurrentText(QStringLiteral("Amex"));
    form.SaveClick();
    EXPECT_FALSE(form.DBEdit4->isEnabled());
    EXPECT_EQ(invoices.fieldByName(QStringLiteral("Invoice")).asString(), QStringLiteral("I9"));
    EXPECT_EQ(invoices.fieldByName(QStringLiteral("StudentID")).asString(), QStringLiteral("S2"));
    // The test expects Amex to be stored as payment type 4.
    EXPECT_EQ(invoices.fieldByName(QStringLiteral("PaymentType")).asInteger(), 4);
    // S2 now has two invoices, I2 and the new I9.
    EXPECT_EQ(GridRows(*form.DBGrid1).size(), 2);

    form.EditClick();
    EXPECT_TRUE(form.DBEdit6->isEnabled());
    form.btnDeleteClick();
    EXPECT_FALSE(form.DBEdit6->isEnabled());
    // The delete removes I9, leaving S2 with I2 only, and leaves the edits disabled again.
    EXPECT_EQ(GridRows(*form.DBGrid1).size(), 1);
    form.accept();
    EXPECT_FALSE(invoices.hasRange());
    // Closing must drop both the range and the index the window set on the shared invoice table.
    EXPECT_TRUE(invoices.indexName().isEmpty());
}

// Before an invoice is displayed the payment type shows nothing, and Save changes nothing and
// raises no error: with no student chosen, and with a student who has no invoices.
TEST_F(RecordWindowsTest, AccountsSaveWithNothingChosenChangesNothing)
{
    db::Table &invoices = folder.dm().tblAccountsReceivable;
    TfrmAccountsReceivable form;
    // First no student, then S9, a student with no invoices; both leave nothing shown to save.
    for (const QString &student : {QString(), QStringLiteral("S9")}) {
        form.cboStudent->setEditText(student);
        EXPECT_EQ(form.cboPaymentType->currentIndex(), -1) << student.toStdString();
        EXPECT_NO_THROW(form.SaveClick()) << student.toStdString();
        // Save must leave the table browsing, not in an insert or edit state.
        EXPECT_EQ(invoices.state(), db::DataSetState::Browse);
    }
    form.accept();
    db::Query stored(folder.dm().DB);
    stored.setSql(QStringLiteral("SELECT group_concat(Invoice || ':' || IFNULL(PaymentType, '-')) "
                                 "FROM (SELECT * FROM AccountsReceivable ORDER BY Invoice)"));
    stored.open();
    // The stored invoices and payment types are those the fixture put there.
    EXPECT_EQ(stored.field(0).asString(), QStringLiteral("I1:2,I2:-,I3:1"));
}

// A refused save (a duplicate invoice number) shows one box; closing the window drops the unsaved
// invoice, and the window opens again, also when the table was left with a pending invoice.
TEST_F(RecordWindowsTest, AccountsOpenAgainAfterARefusedSave)
{
    db::Table &invoices = folder.dm().tblAccountsReceivable;
    {
        TfrmAccountsReceivable form;
        form.cboStudent->setEditText(QStringLiteral("S2"));
        form.New->click();
        // I1 already exists, so Save is refused with a single box.
        form.DBEdit4->link().write(QStringLiteral("I1"));
        form.Save->click();
        EXPECT_EQ(folder.dialogs->texts(),
                  QStringList {QStringLiteral("An invoice I1 already exists")});
        form.reject();
        // Rejecting the window must cancel the unsaved invoice, leaving the table browsing.
        EXPECT_EQ(invoices.state(), db::DataSetState::Browse);
    }
    // Leaves an appended invoice pending on the table itself, outside any window, before the
    // window is built again.
    invoices.append();
    invoices.fieldByName(QStringLiteral("Invoice")).setAsString(QStringLiteral("I2"));
    std::unique_ptr<TfrmAccountsReceivable> again;
    // Building the window with that invoice pending must not throw.
    ASSERT_NO_THROW(again = std::make_unique<TfrmAccountsReceivable>());
    again->cboStudent->setEditText(QStringLiteral("S1"));
    EXPECT_EQ(GridRows(*again->DBGrid1).size(), 2);
    again->accept();
    db::Query stored(folder.dm().DB);
    stored.setSql(QStringLiteral("SELECT group_concat(Invoice) FROM "
                                 "(SELECT * FROM AccountsReceivable ORDER BY Invoice)"));
    stored.open();
    // A single I2 is listed, so the pending invoice was not stored as a second row.
    EXPECT_EQ(stored.field(0).asString(), QStringLiteral("I1,I2,I3"));
}

} // namespace
