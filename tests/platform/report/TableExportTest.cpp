/*
 * Checks that a prepared report exports as a table, with one heading row and one row per data
 * record, and with page titles, page numbers and totals left out. The fixture loads the shipped
 * class list over forty in-memory records spread across two pages. The workbook and CSV tests then
 * read back what exportReport wrote, the workbook through readWorkbook. Other tests build small
 * templates to show where headings come from, how over-long texts are cut and reported, how a
 * wrapping cell makes its whole row taller, and how rows keep their group's value across a page
 * break.
 */
#include "ReportFixture.h"
#include "ScriptedDialogs.h"
#include "WorkbookReader.h"

#include "platform/report/Report.h"
#include "platform/report/export/Exports.h"
#include "platform/report/preview/PreviewWindow.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace report;
using namespace reporttest;

namespace {

// The shipped class list over 40 classes, one with a description that wraps in its box.
class ClassListTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Class codes are zero-padded to two digits, so i = 5 gives "C05". Only that row takes the
        // long description kLong, the one that wraps in its box.
        std::vector<QVariantList> rows;
        for (int i = 1; i <= 40; ++i)
            rows.push_back({QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')),
                            i == 5 ? kLong : QStringLiteral("Art"), QStringLiteral("Fall"),
                            QStringLiteral("Mo,We"), QStringLiteral("08:00-09:00"),
                            QStringLiteral("R1"), QStringLiteral("I1 Iris"), 20});
        // The report is only handed a raw pointer to this source, so the source is kept in a
        // member that lives as long as r does.
        m_rows = std::make_unique<MemoryDataSource>(QStringList {"Class", "Description", "Term",
                                                                 "Days", "Time", "Room",
                                                                 "InstructorText", "Capacity"},
                                                    std::move(rows));
        // The data set has to be registered before prepare() runs, so the data band has rows to
        // print.
        r.registerDataSet(QStringLiteral("frxDBDataset1"), m_rows.get());
        r.load(QStringLiteral(KESTROVA_SOURCE_DIR "/resources/reports/Class list.krp"));
        prepared = r.prepare();
        // Forty classes must fill two pages, so the exports below really have to join rows across
        // a page break.
        ASSERT_EQ(prepared.pageCount(), 2);
    }

    // Every test writes its files into the fixture's temporary directory, which is removed along
    // with the fixture.
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    const QString kLong = QStringLiteral("Physical Education 10B, indoor and outdoor games");
    QTemporaryDir dir;
    Report r;
    std::unique_ptr<MemoryDataSource> m_rows;
    PreparedReport prepared;
};

// These are the headings the exports must write. They are the texts printed above the columns, so
// the last two differ from their field names: "Instructor" for InstructorText and "Seats" for
// Capacity.
const QStringList kHeadings {"Class", "Description", "Term",       "Days",
                             "Time",  "Room",        "Instructor", "Seats"};

} // namespace

TEST_F(ClassListTable, WorkbookHoldsOneHeadingRowAndOneRowPerClass)
{
    // An empty string back from exportReport means the export raised no note, such as one about
    // cut texts.
    EXPECT_EQ(exportReport(prepared, ExportFormat::Xlsx, path("list.xlsx")), QString());
    const QJsonObject book = readWorkbook(path("list.xlsx"));
    const QJsonArray rows = book.value(QLatin1String("rows")).toArray();
    // 1 + 40 is the heading row plus one row per class. On failure the whole workbook read back is
    // printed.
    ASSERT_EQ(rows.size(), 1 + 40) << QJsonDocument(book).toJson().toStdString();
    EXPECT_EQ(rows[0].toArray(), QJsonArray::fromStringList(kHeadings));
    // Capacity must arrive as the number 20, not the text "20".
    EXPECT_EQ(rows[1].toArray(),
              QJsonArray({"C01", "Art", "Fall", "Mo,We", "08:00-09:00", "R1", "I1 Iris", 20}));
    // rows[5] is C05. Its description must sit whole in one cell, even though it wrapped onto
    // several lines on the page.
    EXPECT_EQ(rows[5].toArray()[1].toString(), kLong);
    EXPECT_EQ(rows[40].toArray()[0].toString(), QStringLiteral("C40"));
    // No cell may hold the page title, the page numbering or the total line.
    for (const QJsonValue &row : rows)
        for (const QJsonValue &cell : row.toArray())
            for (const char *pageText : {"Class List", "Page ", "Total:"})
                EXPECT_FALSE(cell.toString().contains(QLatin1String(pageText))) << pageText;
    // Columns as wide as their texts on the page, none of them empty.
    const QJsonArray widths = book.value(QLatin1String("widths")).toArray();
    ASSERT_EQ(widths.size(), 8);
    // Widths are in the workbook's column units. The short class codes keep column A under 20.
    EXPECT_LT(widths[0].toDouble(), 20);
    EXPECT_GT(widths[6].toDouble(), widths[0].toDouble() * 2); // the instructor's wide column
}

TEST_F(ClassListTable, CsvHoldsOneHeadingLineAndOneLinePerClass)
{
    // The returned note is not checked here; only the file's content is.
    exportReport(prepared, ExportFormat::Csv, path("list.csv"));
    QFile file(path("list.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Each line ends in CRLF, including the last, so the split leaves one empty string at the end:
    // 1 heading + 40 classes + 1 empty.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 1 + 40 + 1);
    EXPECT_EQ(lines[0], kHeadings.join(QLatin1Char(',')));
    // A field holding a comma, such as "Mo,We", is quoted, and the others are written bare.
    EXPECT_EQ(lines[1], QStringLiteral("C01,Art,Fall,\"Mo,We\",08:00-09:00,R1,I1 Iris,20"));
    // kLong contains a comma, so it is quoted as well.
    EXPECT_EQ(lines[5],
              QStringLiteral("C05,\"%1\",Fall,\"Mo,We\",08:00-09:00,R1,I1 Iris,20").arg(kLong));
    for (const char *pageText : {"Class List", "Page 1", "Total:"})
        EXPECT_FALSE(text.contains(QLatin1String(pageText))) << pageText;
}

// The page header holds a title across the full width and "Count" above the Number column only.
// The data band lists its objects out of their left-to-right order.
TEST(TableExportTest, HeadingsAreTheFieldsWhereNoTextStandsAboveAndWithoutDataBandThePageStays)
{
    MemoryDataSource rows({"Name", "Number"}, {{"Ada", 1}, {"Ben", 2}});
    Report r;
    r.registerDataSet(QStringLiteral("frxDBDataset1"), &rows);
    Template t = smallPage();
    t.bands.push_back(
        band(BandKind::PageHeader, "PageHeader1", 12,
             {text("Title", 0, 0, 80, 6, "Pupils"), text("Head2", 40, 6, 20, 6, "Count")}));
    t.bands.push_back(masterData("MasterData1", "frxDBDataset1", 6,
                                 {text("Memo2", 40, 0, 20, 6, "[Number]"),
                                  text("Memo1", 0, 0, 40, 6, "[frxDBDataset1.\"Name\"]"),
                                  text("Memo3", 60, 0, 20, 6, "[Number] + 1")}));
    r.setTemplate(t);
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("table.csv"));
    r.exportTo(ExportFormat::Csv, csv);
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Columns follow x position, not the order the objects were added: Memo1 at 0, Memo2 at 40,
    // Memo3 at 60. Memo1 is headed by its field name, Memo2 by the header text above it, and Memo3
    // by its object name. "[Number] + 1" only fills in the bracket, so it reads "1 + 1".
    EXPECT_EQ(file.readAll().toStdString(), "Name,Count,Memo3\r\nAda,1,1 + 1\r\nBen,2,2 + 1\r\n");

    // With the data band gone, only the page header is left, and the export writes each of its
    // texts on a line of its own.
    t.bands.pop_back();
    r.setTemplate(t);
    r.exportTo(ExportFormat::Csv, csv);
    // The file is closed and reopened so the rewritten content is read from its start.
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), "Pupils\r\nCount\r\n");
}

// Zero, one and two over-long cells check the empty note as well as the singular and plural
// wording.
TEST(TableExportTest, ATextLongerThanACellHoldsIsCutAndTheStatusSaysSo)
{
    // Two-byte characters in UTF-8, so the cut is counted in characters, not bytes.
    const QString huge(40000, QChar(0xe9));
    struct Case
    {
        int longTexts;
        QString note;
    };
    const std::vector<Case> cases {
        {0, QString()},
        {1, QStringLiteral("1 cell was cut to 32,767 characters")},
        {2, QStringLiteral("2 cells were cut to 32,767 characters")},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.longTexts);
        // The "short" row comes first, so each long text lands on the rows after it.
        std::vector<QVariantList> values {{QStringLiteral("short")}};
        for (int i = 0; i < c.longTexts; ++i)
            values.push_back({huge});
        MemoryDataSource rows({"Note"}, values);
        Report r;
        r.registerDataSet(QStringLiteral("frxDBDataset1"), &rows);
        Template t = smallPage();
        t.bands.push_back(
            masterData("MasterData1", "frxDBDataset1", 6, {text("Memo1", 0, 0, 80, 6, "[Note]")}));
        r.setTemplate(t);
        const QString xlsx = dir.filePath(QStringLiteral("notes.xlsx"));
        EXPECT_EQ(r.exportTo(ExportFormat::Xlsx, xlsx), c.note);
        const QJsonArray read = readWorkbook(xlsx).value(QLatin1String("rows")).toArray();
        // The rows are the heading, the short row and one row per long text.
        ASSERT_EQ(read.size(), 2 + c.longTexts);
        EXPECT_EQ(read[1].toArray()[0].toString(), QStringLiteral("short"));
        for (int i = 0; i < c.longTexts; ++i)
            EXPECT_EQ(read[2 + i].toArray()[0].toString(), huge.left(32767));
    }

    // The preview says it after what it exported.
    MemoryDataSource rows({"Note"}, {{huge}});
    Report r;
    r.registerDataSet(QStringLiteral("frxDBDataset1"), &rows);
    Template t = smallPage();
    t.bands.push_back(
        masterData("MasterData1", "frxDBDataset1", 6, {text("Memo1", 0, 0, 80, 6, "[Note]")}));
    r.setTemplate(t);
    // Scripted dialogs answer the save-path question with xlsx, so no window waits for a user.
    testing_support::ScopedScriptedDialogs dialogs;
    PreviewWindow window(r);
    const QString xlsx = dir.filePath(QStringLiteral("preview.xlsx"));
    dialogs->answerPath(xlsx);
    window.exportAs(ExportFormat::Xlsx);
    // The status line joins the export message and the note with ". " and ends with a full stop.
    EXPECT_EQ(window.statusText(),
              QStringLiteral("Exported \"Report\" to %1. 1 cell was cut to 32,767 characters.")
                  .arg(xlsx));
}

// A description that wraps makes its whole row taller, so the rules under the cells line up.
TEST_F(ClassListTable, AWrappingDescriptionGrowsItsWholeRow)
{
    const PreparedPage page = prepared.pages[0];
    std::map<int, std::set<float>> heights; // of each row's cells
    for (const PageItem &item : page.items) {
        // Items with a negative row belong to no table row, so they are left out.
        if (item.row >= 0)
            heights[item.row].insert(item.height);
    }
    ASSERT_GE(heights.size(), 5u);
    // A set holds each distinct height once, so a size of 1 means every cell in the row has the
    // same height.
    for (const auto &[row, seen] : heights)
        EXPECT_EQ(seen.size(), 1u) << "row " << row;
    // The fifth class's row must be more than half again as tall as the row before it.
    EXPECT_GT(*heights[4].begin(), *heights[3].begin() * 1.5); // the fifth class's row grew
}

// Each row keeps the group it is in, also a row that goes on over a page break, where the
// group's header is printed again.
TEST(TableExportTest, RowsCarryTheValuesOfTheirGroup)
{
    // Sixty words make a name that, with stretch on, runs over the end of the first page.
    QStringList words;
    for (int i = 1; i <= 60; ++i)
        words << QStringLiteral("word%1").arg(i, 2, 10, QLatin1Char('0'));
    const QString longName = words.join(QLatin1Char(' '));
    MemoryDataSource rows({"Class", "Name"}, {{"Art", "Ada"}, {"Art", longName}, {"Maths", "Ben"}});
    Report r;
    r.registerDataSet(QStringLiteral("frxDBDataset1"), &rows);
    Template t = smallPage();
    Band header = band(BandKind::GroupHeader, "GroupHeader1", 12,
                       {text("Group", 0, 0, 80, 6, "Class: [frxDBDataset1.\"Class\"]"),
                        text("Head", 0, 6, 40, 6, "Name")});
    // A new group starts whenever Class changes, and reprintOnNewPage prints the header again at
    // the top of the following page.
    header.condition = QStringLiteral("frxDBDataset1.\"Class\"");
    header.reprintOnNewPage = true;
    t.bands.push_back(header);
    ReportObject name = text("Memo1", 0, 0, 40, 6, "[frxDBDataset1.\"Name\"]");
    name.stretch = true;
    t.bands.push_back(masterData("MasterData1", "frxDBDataset1", 6, {name}));
    r.setTemplate(t);
    const PreparedReport prepared = r.prepare();
    ASSERT_GE(prepared.pageCount(), 2); // the long name went on over a page break

    std::vector<QStringList> table;
    // tableRows hands each table row to the lambda and reports success through its return value.
    ASSERT_TRUE(tableRows(prepared, [&table](const QStringList &row) { table.push_back(row); }));
    const std::vector<QStringList> expected {
        {"Class", "Name"}, {"Art", "Ada"}, {"Art", longName}, {"Maths", "Ben"}};
    // The long name appears as one row carrying "Art", even though its text was split by the
    // reprinted group header on the next page.
    EXPECT_EQ(table, expected);
}
