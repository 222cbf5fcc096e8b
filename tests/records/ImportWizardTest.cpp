/*
 * Tests the CSV import in two layers: the text helpers that split quoted fields, detect the
 * delimiter and build date and time formats, and the TfrmImportCSV wizard driven page by page
 * against a fixture data folder. The ImportWizard fixture writes the text to one file and queues
 * that path as the file dialog's answer. It then calls FormActivate, fills the options page, picks
 * a target table and reaches the arrangement page (index 3) before Finish. Tests check the texts
 * the fixture's dialogs recorded, and rowsOf, which lists a table's rows ordered by a named column
 * with fields joined by '|'.
 */
#include "ClerkPasswords.h"
#include "DataFolderFixture.h"

#include "CaseName.h"
#include "EventLoopRun.h"
#include "TestFiles.h"
#include "foundation/Config.h"

#include "platform/db/Table.h"
#include "platform/widgets/ColumnEditGrid.h"
#include "records/fImportCsv.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>

namespace {

// One line to split; count is both the expected CountQuotedFields result and how many
// GetQuotedField indexes are read back.
struct FieldCase
{
    QString line;
    QChar delimiter;
    int count;
    QStringList fields;
};

TEST(ImportCsvText, QuotedFieldsCountAndSplitAsThePreviewShowsThem)
{
    // Spaces around an unquoted value are trimmed ("  12 " gives 12), a delimiter inside quotes
    // stays in the field, doubled quotes become one, an empty line has zero fields, and two
    // adjacent tabs give an empty middle field.
    const std::vector<FieldCase> cases {
        {"a,b,c", ',', 3, {"a", "b", "c"}},
        {"\"Smith, Ann\",  12 ,x", ',', 3, {"Smith, Ann", "12", "x"}},
        {"\"say \"\"hi\"\"\";2", ';', 2, {"say \"hi\"", "2"}},
        {"one", ',', 1, {"one"}},
        {"", ',', 0, {}},
        {"a\t\tb", '\t', 3, {"a", "", "b"}},
    };
    for (const FieldCase &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(CountQuotedFields(c.line, c.delimiter), c.count);
        QStringList fields;
        for (int i = 0; i < c.count; ++i)
            fields << GetQuotedField(c.line, c.delimiter, i);
        EXPECT_EQ(fields, c.fields);
    }
}

TEST(ImportCsvText, DelimiterIsDetectedByPriority)
{
    // Each input mixes candidate delimiters, so each expectation pins which index wins over the
    // others; the index is the button id in rgDelimiter, the id arrive clicks and the activation
    // test expects (4 for "a|b").
    EXPECT_EQ(DetectFieldDelimiter({"a,b,c", "d,e\tf"}), 0);
    EXPECT_EQ(DetectFieldDelimiter({"a;b,c"}), 1);
    EXPECT_EQ(DetectFieldDelimiter({"a b,c"}), 2);
    EXPECT_EQ(DetectFieldDelimiter({"a b"}), 3);
    EXPECT_EQ(DetectFieldDelimiter({"a|b"}), 4);
}

TEST(ImportCsvText, FormatsFollowTheChosenOptions)
{
    // The arguments are the order, the separator, leading zeros and four-digit years: with both
    // flags off, "mdy" and '/' give "m/d/y"; with only four-digit years, "ymd" and '-' give
    // "yyyy-m-d".
    EXPECT_EQ(ImportDateFormat("dmy", '.', true, true), "dd.mm.yyyy");
    EXPECT_EQ(ImportDateFormat("mdy", '/', false, false), "m/d/y");
    EXPECT_EQ(ImportDateFormat("ymd", '-', false, true), "yyyy-m-d");
    // The arguments are the separator, leading zeros and the 24-hour clock; without the 24-hour
    // clock, " am/pm" is appended.
    EXPECT_EQ(ImportTimeFormat('.', false, false), "h.n.s.z am/pm");
    EXPECT_EQ(ImportTimeFormat(':', true, true), "hh:nn:ss:zzz");
    // DateOrderOf gives the order in capitals, whatever the width of each part.
    EXPECT_EQ(DateOrderOf("dd/mm/yyyy"), "DMY");
    EXPECT_EQ(DateOrderOf("m/d/yy"), "MDY");
    EXPECT_EQ(DateOrderOf("yyyy-mm-dd"), "YMD");
}

// The wizard over a data folder of the fixture, driven page by page as a user would.
class ImportWizard : public ::testing::Test
{
protected:
    // Every test gets fresh tables and an open data module, and the wizard works through that
    // module.
    ImportWizard()
    {
        folder.createCurrentTables();
        folder.openDataModule();
        wizard.DataModule = &folder.dm();
    }

    QString writeCsv(const QByteArray &text)
    {
        // Each call writes the same input.csv, so a later call replaces the text that an earlier
        // wizard read.
        const QString path = folder.root.filePath(QStringLiteral("input.csv"));
        testing_support::writeFile(path, text);
        return path;
    }

    // Each field feeds one control on the first two pages or the table list; by default dates are
    // day-month-year with '/' and the decimal mark is '.'.
    struct Options
    {
        int delimiter = -1; // the detected one when -1
        bool header = false;
        QString dateOrder = QStringLiteral("DMY");
        QString dateDelimiter = QStringLiteral("/");
        QString decimal = QStringLiteral(".");
        bool leadingZeros = true;
        bool fourDigitYears = true;
        bool use24Hour = true;
        QString table;
        int encoding = -1; // the detected one when -1
        // Runs on the arrangement grid just before Finish, to move or insert columns.
        std::function<void(widgets::ColumnEditGrid &)> arrange = {};
    };

    // Runs the wizard over `text` up to and including Finish.
    void import(const QByteArray &text, const Options &o)
    {
        arrive(text, o);
        if (o.arrange)
            o.arrange(*wizard.grdArrange);
        wizard.btnFinish->click();
    }

    // Runs the wizard over `text` up to the arrangement page.
    void arrive(const QByteArray &text, const Options &o)
    {
        // The fixture's dialogs hand this path to the file dialog that FormActivate opens; an
        // empty path, as in the cancel test, makes the wizard reject.
        folder.dialogs->answerPath(writeCsv(text));
        wizard.FormActivate();
        if (o.encoding >= 0) {
            wizard.cbEncoding->setCurrentIndex(o.encoding);
            // setCurrentIndex alone does not emit activated, so the signal is emitted by hand to
            // make the wizard react as it would to a user's choice.
            emit wizard.cbEncoding->activated(o.encoding);
        }
        if (o.delimiter >= 0)
            wizard.rgDelimiter->button(o.delimiter)->click();
        wizard.cbFirstRow->setChecked(o.header);
        // The first Next leaves the file page for the options page.
        wizard.btnNext->click();
        wizard.cbDateOrder->setCurrentText(o.dateOrder);
        wizard.edtDateDelimiter->setText(o.dateDelimiter);
        wizard.edtDecimalSymbol->setText(o.decimal);
        wizard.cbLeadingZerosInDates->setChecked(o.leadingZeros);
        wizard.cbFourDigitYears->setChecked(o.fourDigitYears);
        // One option drives leading zeros in both dates and times.
        wizard.cbLeadingZerosInTimes->setChecked(o.leadingZeros);
        wizard.cbUse24HourClock->setChecked(o.use24Hour);
        wizard.btnNext->click();
        // The table must appear exactly once; an ASSERT inside this helper returns only from the
        // helper, so the calling test goes on and then fails its own checks.
        const auto found = wizard.lbTables->findItems(o.table, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        wizard.lbTables->setCurrentItem(found.first());
        wizard.btnNext->click();
        // Page 3 is the arrangement page, where arrange and Finish act.
        ASSERT_EQ(wizard.PageControl1->currentIndex(), 3);
    }

    // Only the texts recorded under "Error...", so notes such as the count of cut values are left
    // out.
    QStringList errors() { return folder.dialogs->texts(QStringLiteral("Error...")); }

    DataFolderFixture folder;
    TfrmImportCSV wizard;
};

TEST_F(ImportWizard, HeaderIsSkippedAndColumnsAreLinedUpWithTheFields)
{
    // The file's columns: note, student, class, date, percent; the table's: StudentID, ClassID,
    // GradeDate, PercentGrade, LetterGrade, Note.
    folder.addRows(QStringLiteral("Students"), {{"S1"}, {"S2"}});
    folder.addRows(QStringLiteral("Classes"), {{"MATH1"}});
    Options o;
    o.header = true;
    // The date and decimal marks must match the file: 15.03.2004 reads as 2004-03-15 and 87,5 as
    // 87.5.
    o.dateDelimiter = QStringLiteral(".");
    o.decimal = QStringLiteral(",");
    o.table = QStringLiteral("GradeBook");
    // Moves the note column from position 0 to 4, after percent. It then inserts an empty column
    // at the focused column 4, so note lines up with Note and the empty column with LetterGrade,
    // which the expected rows leave blank.
    o.arrange = [](widgets::ColumnEditGrid &grid) {
        grid.moveColumn(0, 4);
        grid.setCurrentCell(4, 1);
        grid.insertColumn(grid.focusedColumn());
    };
    import("Note;Student;Class;Date;Percent\n"
           "\"Good; steady\";S1;MATH1;15.03.2004;87,5\n"
           "Late;S2;MATH1;02.04.2004;71\n",
           o);
    // No dialog at all: the header line is skipped, and the quoted "Good; steady" keeps its ';'
    // even though ';' is the delimiter.
    EXPECT_EQ(folder.dialogs->texts(), QStringList());
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_EQ(
        folder.rowsOf("GradeBook", "StudentID"),
        QStringList({"S1|MATH1|2004-03-15|87.5||Good; steady", "S2|MATH1|2004-04-02|71||Late"}));
}

TEST_F(ImportWizard, TwelveHourTimesWithoutSecondsImport)
{
    Options o;
    o.leadingZeros = false;
    o.use24Hour = false;
    o.table = QStringLiteral("ClassTimes");
    import("8:05 am,9:10 am,Monday,First,0\n1:30 pm,2:15 pm,Monday,After lunch,0\n", o);
    // This is the format ImportTimeFormat gives for ':' with neither leading zeros nor a 24-hour
    // clock; the times are stored as 24-hour values, so 1:30 pm becomes 13:30.
    EXPECT_EQ(wizard.timeFormat(), "h:n:s:z am/pm");
    EXPECT_EQ(errors(), QStringList());
    EXPECT_EQ(
        folder.rowsOf("ClassTimes", "StartTime"),
        QStringList({"08:05|09:10|Monday|First|False", "13:30|14:15|Monday|After lunch|False"}));
}

// Imported login passwords are kept whole in the form the login reads, as pasted ones are.
TEST_F(ImportWizard, PasswordsImportAsTheLoginReadsThem)
{
    Options o;
    o.table = QStringLiteral("Security.DAT");
    import(kClerkPasswordsCsv, o);
    EXPECT_EQ(folder.dialogs->texts(), QStringList());
    ExpectClerksOpenOnlyWithWholePasswords(folder.database());
}

// A masked password, as an exported Security table holds them, refuses the file.
TEST_F(ImportWizard, AMaskedPasswordRefusesTheFile)
{
    Options o;
    o.table = QStringLiteral("Security.DAT");
    import("clerk,Clerk-Long-2027\nkeeper,********\n", o);
    EXPECT_EQ(errors(),
              QStringList {"Line 2: ******** is a hidden password, not one to set; type "
                           "the password in its place\nNothing of the file was "
                           "imported."});
    EXPECT_EQ(folder.rowsOf("Security", "LoginID"), QStringList());
}

// One file that the Holidays import must refuse, with the message expected before the shared
// closing sentence; an encoding of -1 keeps the detected one.
struct RefusedCase
{
    const char *name;
    QByteArray text;
    QString error;
    int encoding = -1;
};

class RefusedImport : public ImportWizard, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(RefusedImport, NamesTheLineAndImportsNothing)
{
    Options o;
    o.table = QStringLiteral("Holidays");
    o.encoding = GetParam().encoding;
    import(GetParam().text, o);
    EXPECT_EQ(
        errors(),
        QStringList({GetParam().error + QStringLiteral("\nNothing of the file was imported.")}));
    // After a refusal the wizard still closes as accepted; it reports the refusal and stores
    // nothing.
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_TRUE(folder.rowsOf("Holidays", "HolidayDate").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, RefusedImport,
    ::testing::Values(
        RefusedCase {"UnclosedQuote", "01/09/2004,Start\n\"02/09/2004,Open day\n",
                     "Line 2: a quoted value is not closed."},
        RefusedCase {"MoreFieldsThanTheFirstLine", "01/09/2004,Start\n02/09/2004,Open day,extra\n",
                     "Line 2 has 3 fields; the first line has 2."},
        RefusedCase {"ColumnWithoutField", "01/09/2004,Start,x\n",
                     "Line 1: column 3 has no field to go to; the table Holidays has 2 fields."},
        RefusedCase {"DateThatDoesNotConvert", "01/09/2004,Start\n31/02/2004,Never\n",
                     "Line 2: '31/02/2004' is not a valid date value for field 'HolidayDate'"},
        RefusedCase {"RepeatedKey", "01/09/2004,Start\n01/09/2004,Again\n",
                     "Line 2: a holiday on 2004-09-01 already exists"},
        RefusedCase {"NulInAValue", QByteArray("01/09/2004,Start\n02/09/2004,Op\0en\n", 34),
                     "Line 2: a value holds a NUL character."},
        RefusedCase {"NotTheChosenEncoding", "01/09/2004,Start\n02/09/2004,F\xEAte\n",
                     "Line 2 is not UTF-8 text; choose the file's encoding on the first page.", 0}),
    [](const auto &info) { return std::string(info.param.name); });

// A second row with a key already in the file or the table is named in the school's words.
TEST_F(ImportWizard, ARepeatedRoomIsNamedAndNothingIsImported)
{
    // RoomTerm supplies the word the duplicate message uses for a room.
    AppConfig->RoomTerm = QStringLiteral("Room");
    Options o;
    o.table = QStringLiteral("Rooms.DAT");
    import("R100,Hall\nR101,Lab\nR102,Gym\nR101,Again\n", o);
    EXPECT_EQ(errors(),
              QStringList {"Line 4: a room with ID R101 already exists\n"
                           "Nothing of the file was imported."});
    EXPECT_TRUE(folder.rowsOf("Rooms", "RoomID").isEmpty());
}

TEST_F(ImportWizard, TargetTableShowsCardFieldsMasked)
{
    folder.addRows(QStringLiteral("Students"), {{"S1"}});
    folder.addRows(QStringLiteral("Terms"), {{"T1"}});
    // The receivable record holds a card number and a three-digit code, so the target table's
    // preview can be checked for them.
    db::Table &receivable = folder.dm().tblAccountsReceivable;
    receivable.open();
    receivable.appendRecord(
        {"I1", "S1", "T1", 10.0, QVariant(), QVariant(), 0, "4111111111111111", "12/2030", "987"});
    Options o;
    o.table = QStringLiteral("AccountsReceivable");
    // arrive stops on the arrangement page, where grdTable shows the table's existing rows.
    arrive("I2,S2\n", o);
    const QAbstractItemModel &shown = *wizard.grdTable->model();
    ASSERT_EQ(shown.rowCount(), 1);
    QStringList texts;
    for (int c = 0; c < shown.columnCount(); ++c)
        texts << shown.data(shown.index(0, c)).toString();
    const QString row = texts.join('|');
    // The last four digits show; the whole number and the code do not.
    EXPECT_TRUE(row.contains("1111")) << row.toStdString();
    EXPECT_FALSE(row.contains("4111111111111111")) << row.toStdString();
    EXPECT_FALSE(row.contains("987")) << row.toStdString();
}

TEST_F(ImportWizard, WithoutATableNothingIsImportedAndTheWizardStaysOpen)
{
    folder.dialogs->answerPath(writeCsv("01/09/2004,Start\n"));
    wizard.FormActivate();
    // Finish on the file page, before any table is chosen, gives the first message; the second
    // comes from Next on the table page with no table selected.
    wizard.btnFinish->click();
    wizard.btnNext->click();
    wizard.cbDateOrder->setCurrentText(QStringLiteral("DMY"));
    wizard.btnNext->click();
    wizard.btnNext->click();
    EXPECT_EQ(
        folder.dialogs->texts(),
        QStringList({"Select the table to import into.", "Select the table to import into."}));
    // The wizard stays on the table page and is not closed.
    EXPECT_EQ(wizard.PageControl1->currentIndex(), 2);
    EXPECT_EQ(wizard.result(), 0);
    // Two Back clicks reach page 0; the third checks that Back does nothing there.
    wizard.btnBack->click();
    wizard.btnBack->click();
    wizard.btnBack->click();
    EXPECT_EQ(wizard.PageControl1->currentIndex(), 0);
    EXPECT_FALSE(wizard.btnBack->isEnabled());
}

TEST_F(ImportWizard, CancelledFileDialogClosesTheWizard)
{
    // An empty answer stands for a cancelled file dialog.
    folder.dialogs->answerPath(QString());
    wizard.FormActivate();
    EXPECT_EQ(wizard.result(), QDialog::Rejected);
}

TEST_F(ImportWizard, ActivationTakesTheLocaleFormatsAndListsEveryTableComponent)
{
    const QLocale saved;
    // The German locale is the default only while FormActivate reads it; the saved locale is
    // restored at once, so later tests see their own.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    folder.dialogs->answerPath(writeCsv("a|b\n"));
    wizard.FormActivate();
    QLocale::setDefault(saved);
    // The options page holds what activation took from the locale: day-month-year with '.', ','
    // for decimals, leading zeros and a 24-hour clock.
    EXPECT_EQ(wizard.cbDateOrder->currentText(), "DMY");
    EXPECT_EQ(wizard.edtDateDelimiter->text(), ".");
    EXPECT_EQ(wizard.edtDecimalSymbol->text(), ",");
    EXPECT_TRUE(wizard.cbLeadingZerosInDates->isChecked());
    EXPECT_TRUE(wizard.cbUse24HourClock->isChecked());
    // The pipe-delimited file selects delimiter id 4, the same index DetectFieldDelimiter gives
    // for "a|b".
    EXPECT_EQ(wizard.rgDelimiter->checkedId(), 4);
    EXPECT_EQ(wizard.lbTables->count(), 21);
    EXPECT_EQ(wizard.lbTables->item(11)->text(), "Schedule");
}

TEST_F(ImportWizard, AWindows1252FileImportsInTheChosenEncodingAndNeverAsReplacementCharacters)
{
    Options o;
    o.table = QStringLiteral("Students.DAT");
    // With o.encoding at -1, detection picks encoding 1 for this file; the preview's column 1, row
    // 0 already reads Müller, and so does the stored row.
    arrive("S9,M\xFCller\n", o);
    EXPECT_EQ(wizard.cbEncoding->currentIndex(), 1);
    EXPECT_EQ(wizard.grdPreview->grid().cell(1, 0), QStringLiteral("Müller"));
    wizard.btnFinish->click();
    EXPECT_EQ(errors(), QStringList());
    const QStringList rows = folder.rowsOf("Students", "StudentID");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("S9|Müller|"))) << rows[0].toStdString();
    EXPECT_FALSE(rows[0].contains(QChar::ReplacementCharacter));

    // A valid UTF-8 file is taken as UTF-8.
    TfrmImportCSV again;
    // A second wizard on the same data module reads the file that writeCsv has just replaced.
    again.DataModule = &folder.dm();
    folder.dialogs->answerPath(writeCsv("S8,M\xC3\xBCller\n"));
    again.FormActivate();
    // A valid UTF-8 file keeps encoding 0.
    EXPECT_EQ(again.cbEncoding->currentIndex(), 0);
    EXPECT_EQ(again.grdPreview->grid().cell(1, 0), QStringLiteral("Müller"));
}

TEST_F(ImportWizard, ValuesCutToTheirFieldAreCountedWithTheirLines)
{
    Options o;
    o.table = QStringLiteral("Holidays");
    const QByteArray longName(40, 'x');
    import("01/09/2004," + longName + "\n02/09/2004,Short\n03/09/2004," + longName + "\n", o);
    EXPECT_EQ(errors(), QStringList());
    // The cut values are reported as a note, not an error, and all three lines are stored.
    EXPECT_EQ(folder.dialogs->texts(),
              QStringList {"2 values were longer than their fields and were stored cut to the "
                           "fields' size, on lines 1, 3."});
    EXPECT_EQ(folder.rowsOf("Holidays", "HolidayDate").size(), 3);
}

TEST_F(ImportWizard, AVeryLongFirstLineIsRefusedBeforeAnyGridAndALongLaterLineIsCutShort)
{
    // "a" plus 99999 ",a" gives a first line of 100000 fields.
    QByteArray wide = "a";
    for (int i = 1; i < 100000; ++i)
        wide += ",a";
    folder.dialogs->answerPath(writeCsv(wide + "\n"));
    wizard.FormActivate();
    // Activation refuses the file at once with one message, builds no preview columns and closes
    // as rejected.
    ASSERT_EQ(folder.dialogs->texts().size(), 1);
    EXPECT_TRUE(folder.dialogs->texts()[0].startsWith("Line 1 has 100000 fields; no table has "
                                                      "more than "))
        << folder.dialogs->texts()[0].toStdString();
    EXPECT_EQ(wizard.grdPreview->grid().columnCount(), 0);
    EXPECT_EQ(wizard.result(), QDialog::Rejected);

    // The first line gives the preview's columns; a long later line is split once and shown
    // up to them.
    TfrmImportCSV again;
    again.DataModule = &folder.dm();
    QByteArray later = "\"x, y\"";
    for (int i = 1; i < 20000; ++i)
        later += ",b";
    folder.dialogs->answerPath(writeCsv("one,two,three\n" + later + "\n"));
    again.FormActivate();
    const widgets::ScheduleGridModel &preview = again.grdPreview->grid();
    // The preview keeps the first line's 3 columns; cell takes the column, then the row, so row 1
    // shows "x, y" unsplit and then two b's.
    EXPECT_EQ(preview.columnCount(), 3);
    EXPECT_EQ((QStringList {preview.cell(0, 1), preview.cell(1, 1), preview.cell(2, 1)}),
              (QStringList {"x, y", "b", "b"}));
}

// A key in other letter case than one before it, and a grade below zero, are refused with their
// line like any value the table cannot take.
struct RefusedValueCase
{
    const char *name;
    const char *table;
    QByteArray text;
    QString error;
    // The column rowsOf orders by when the test checks that the table stayed empty.
    const char *orderBy;
};

class RefusedValue : public ImportWizard, public ::testing::WithParamInterface<RefusedValueCase>
{
};

TEST_P(RefusedValue, NamesTheLineAndImportsNothing)
{
    AppConfig->RoomTerm = QStringLiteral("Room");
    Options o;
    o.table = QLatin1String(GetParam().table);
    import(GetParam().text, o);
    EXPECT_EQ(errors(), QStringList({GetParam().error + "\nNothing of the file was imported."}));
    // tableNameOf maps a list entry such as Rooms.DAT to the table name that rowsOf takes.
    EXPECT_TRUE(
        folder.rowsOf(db::tableNameOf(o.table), QLatin1String(GetParam().orderBy)).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Values, RefusedValue,
    ::testing::Values(RefusedValueCase {"KeyInOtherCase", "Rooms.DAT",
                                        "R100,Hall\nR101,Lab\nr100,Again\n",
                                        "Line 3: a room with ID R100 already exists", "RoomID"},
                      RefusedValueCase {"PercentGradeBelowZero", "GradeBook",
                                        "S1,MATH1,15/03/2004,-20\n",
                                        "Line 1: PercentGrade must not be negative.", "StudentID"}),
    testing_support::CaseName());

// No date order is needed for a file whose dates, if any, are written as the tables store them.
struct DateOrderCase
{
    const char *name;
    const char *table;
    QByteArray text;
    QString told;
    QStringList rows;
};

class WithoutADateOrder : public ImportWizard, public ::testing::WithParamInterface<DateOrderCase>
{
};

TEST_P(WithoutADateOrder, IsAskedForOnlyWhenADateNeedsItThroughTheProgramsLoop)
{
    const DateOrderCase &c = GetParam();
    Options o;
    // An empty date order still lets arrive reach the arrangement page, so whether an order is
    // asked for is left to Finish.
    o.dateOrder = QString();
    o.table = QLatin1String(c.table);
    int result = -1;
    bool open = false;
    // The steps run inside RunInEventLoop with the wizard shown, so Finish acts on a visible
    // window; the result and visibility are read before close.
    const bool alive = testing_support::RunInEventLoop([&] {
        arrive(c.text, o);
        wizard.show();
        wizard.btnFinish->click();
        result = wizard.result();
        open = wizard.isVisible();
        wizard.close();
    });
    EXPECT_TRUE(alive);
    // A case with a message expects that one dialog, a result of 0 and the wizard still open; a
    // case without one expects no dialog, Accepted and a closed wizard.
    EXPECT_EQ(folder.dialogs->texts(), c.told.isEmpty() ? QStringList() : QStringList {c.told});
    EXPECT_EQ(result, c.told.isEmpty() ? QDialog::Accepted : 0);
    EXPECT_EQ(open, !c.told.isEmpty());
    // Ordered by rowid, the rows come in the order they were stored.
    EXPECT_EQ(folder.rowsOf(db::tableNameOf(o.table), QStringLiteral("rowid")), c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Files, WithoutADateOrder,
    ::testing::Values(
        DateOrderCase {"NoDates", "Rooms.DAT", "R1,Lab\n", QString(), {"R1|Lab||"}},
        DateOrderCase {
            "StoredDates", "Holidays", "2004-09-01,Start\n", QString(), {"2004-09-01|Start"}},
        DateOrderCase {"OtherDates",
                       "Holidays",
                       "2004-09-01,Start\n02/09/2004,Open day\n",
                       "Line 2: HolidayDate is a date. Choose a date order of the three letters "
                       "D, M and Y, for example DMY.",
                       {}}),
    testing_support::CaseName());

TEST_F(ImportWizard, ADateOrderChosenAfterTheRefusalReadsTheDates)
{
    Options o;
    o.dateOrder = QString();
    o.table = QStringLiteral("Holidays");
    import("02/09/2004,Open day\n", o);
    ASSERT_EQ(folder.dialogs->texts().size(), 1);
    // Two Back clicks go from the arrangement page to the options page.
    wizard.btnBack->click();
    wizard.btnBack->click();
    // A two-letter order is refused when Next is pressed, with a second dialog, and the wizard
    // stays on the options page.
    wizard.cbDateOrder->setCurrentText(QStringLiteral("DM"));
    wizard.btnNext->click();
    EXPECT_EQ(folder.dialogs->texts().last(),
              "Choose a date order of the three letters D, M and Y, for example DMY.");
    wizard.cbDateOrder->setCurrentText(QStringLiteral("DMY"));
    // Two Next clicks go through the table page, which keeps its selection, to the arrangement
    // page.
    wizard.btnNext->click();
    wizard.btnNext->click();
    wizard.btnFinish->click();
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    // Only the refusal and the bad-order message were shown; the import itself adds no dialog.
    EXPECT_EQ(folder.dialogs->texts().size(), 2);
    EXPECT_EQ(folder.rowsOf("Holidays", "HolidayDate"), QStringList {"2004-09-02|Open day"});
}

} // namespace
