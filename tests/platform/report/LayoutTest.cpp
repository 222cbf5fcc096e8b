/*
 * Drives Report::prepare over small templates built with the fixture helpers and checks the
 * prepared pages: band order and page breaks, stretching, groups, scripts and user functions,
 * error messages, time limits and very long texts. Each test registers rows under the data set
 * name frxDBDataset1 through useRows, sets a template whose bands read that data set, then
 * prepares. failure() prepares too, but turns a ParserError into its message so a test can compare
 * it. The Report r lives in the fixture and is reused across the cases of one test, so looping
 * tests call setTemplate and useRows again before preparing.
 */
#include "ReportFixture.h"

#include "platform/errors/Exceptions.h"
#include "platform/report/PagePainter.h"
#include "platform/report/Report.h"
#include "platform/report/TextMeasure.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QImage>
#include <QRegion>

#include <thread>

using namespace report;
using namespace reporttest;

namespace {

// Gives rows of a name and a number, from {"Row 1", 1} to {"Row N", N}; a count of zero or less
// gives no rows.
std::vector<QVariantList> numberedRows(int count)
{
    std::vector<QVariantList> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({QStringLiteral("Row %1").arg(i), i});
    return rows;
}

class LayoutTest : public ::testing::Test
{
protected:
    // Keeps the data source in m_rows so it lives as long as the fixture, and registers it under
    // frxDBDataset1, the name every template here reads; calling it again replaces the previous
    // rows. The fields default to Name and Number, matching numberedRows.
    void useRows(std::vector<QVariantList> rows,
                 QStringList fields = {QStringLiteral("Name"), QStringLiteral("Number")})
    {
        m_rows = std::make_unique<MemoryDataSource>(std::move(fields), std::move(rows));
        r.registerDataSet(QStringLiteral("frxDBDataset1"), m_rows.get());
    }

    // The run's message; empty when it succeeded.
    QString failure()
    {
        // Only ParserError is caught; any other exception leaves this call and fails the test that
        // made it.
        try {
            r.prepare();
        } catch (const err::ParserError &e) {
            return e.message();
        }
        return {};
    }

    Report r;
    std::unique_ptr<MemoryDataSource> m_rows;
};

} // namespace

TEST_F(LayoutTest, BandsRunInOrderAndBreakPagesWithHeadersAndFooters)
{
    // Twenty rows of 10 mm each: under the title the body holds 6 rows on page 1, and 7 rows on
    // each of pages 2 and 3.
    useRows(numberedRows(20));
    Template t = smallPage();
    // The bands are pushed out of their printing order; the expected pages show the layout places
    // them by kind. The footer's second text counts down, for example 4 - 1 = 3 on page 1.
    t.bands.push_back(band(BandKind::PageFooter, "PageFooter1", 5,
                           {text("Foot", 0, 0, 40, 5, "[Page#] of [TotalPages#]"),
                            text("Left", 40, 0, 40, 5, "[TotalPages# - Page#] to go")}));
    t.bands.push_back(
        masterData("MasterData1", "frxDBDataset1", 10, {text("Memo1", 0, 0, 40, 10, "[Name]")}));
    t.bands.push_back(
        band(BandKind::ReportTitle, "ReportTitle1", 10, {text("Title", 0, 0, 80, 10, "List")}));
    t.bands.push_back(
        band(BandKind::PageHeader, "PageHeader1", 5, {text("Head", 0, 0, 80, 5, "Name")}));
    t.bands.push_back(band(BandKind::ReportSummary, "Summary1", 10,
                           {text("Total", 0, 0, 80, 10, "Rows: [COUNT(MasterData1)]")}));
    r.setTemplate(t);

    const PreparedReport p = r.prepare();
    // Bands go between the page header (10-15 mm) and the footer (85-90 mm); on page 1 the
    // title comes first (10-20 mm), above the page header, and the summary does not fit under
    // the last 7 rows.
    ASSERT_EQ(p.pageCount(), 4);
    EXPECT_EQ(pageTexts(p.pages[0]),
              QStringList({"List", "Name", "Row 1", "Row 2", "Row 3", "Row 4", "Row 5", "Row 6",
                           "1 of 4", "3 to go"}));
    // Page 2 takes rows 7 to 13, filling 15-85 mm; only its start is checked.
    EXPECT_EQ(pageTexts(p.pages[1]).mid(0, 2), QStringList({"Name", "Row 7"}));
    EXPECT_EQ(pageTexts(p.pages[2]),
              QStringList({"Name", "Row 14", "Row 15", "Row 16", "Row 17", "Row 18", "Row 19",
                           "Row 20", "3 of 4", "1 to go"}));
    // The summary counts all 20 rows although it prints on a page of its own.
    EXPECT_EQ(pageTexts(p.pages[3]), QStringList({"Name", "Rows: 20", "4 of 4", "0 to go"}));
    // The footer is the last item and sits at 85 mm even on a page whose body ends early, so it is
    // placed at the page foot rather than after the last band.
    const PageItem footer = p.pages[3].items.back();
    EXPECT_FLOAT_EQ(footer.y, 85);
}

TEST_F(LayoutTest, StretchedTextGrowsItsBandAndABandIsKeptWhole)
{
    // Three rows of four objects give the 12 items checked below: items 0-3 belong to row 1, 4-7
    // to row 2, and 8 opens row 3.
    useRows({{QStringLiteral("short"), 1},
             {QStringLiteral("a long text that wraps over several lines of its narrow box"), 2},
             {QStringLiteral("after"), 3}});
    Template t = smallPage();
    // Only this text stretches; Memo2 reaches the band's 6 mm foot and Memo3 ends at 3 mm, which
    // decides which of them grows along.
    ReportObject cell = text("Memo1", 0, 0, 20, 6, "[Name]");
    cell.stretch = true;
    ReportObject rule;
    rule.kind = ObjectKind::Line;
    // A zero-height line at the band's foot, 6 mm down.
    rule.geometry = QRectF(0, 6, 60, 0);
    t.bands.push_back(masterData("MasterData1", "frxDBDataset1", 6,
                                 {cell, text("Memo2", 30, 0, 10, 6, "[Number]"),
                                  text("Memo3", 45, 0, 10, 3, "[Number]"), rule}));
    r.setTemplate(t);

    PreparedReport p = r.prepare();
    ASSERT_EQ(p.pageCount(), 1);
    const auto &items = p.pages[0].items;
    ASSERT_EQ(items.size(), 12u);
    EXPECT_FLOAT_EQ(items[0].height, 6);
    EXPECT_FLOAT_EQ(items[1].height, 6);
    // Row 1's short text did not stretch, so its rule sits exactly 6 mm below the row's top.
    EXPECT_FLOAT_EQ(items[3].y, items[0].y + 6);
    const PageItem &grown = items[4];
    EXPECT_GT(grown.height, 10); // the long text's box grew
    // The row grows whole: its neighbour reaching the band's foot grows along, the rule under
    // the row moves down with the foot, a small text above the foot keeps its size.
    EXPECT_FLOAT_EQ(items[5].height, grown.height);
    EXPECT_FLOAT_EQ(items[6].height, 3);
    EXPECT_FLOAT_EQ(items[7].y, grown.y + grown.height);
    EXPECT_FLOAT_EQ(items[8].y, grown.y + grown.height); // the next band comes below

    // A band that does not fit in what is left of a page moves whole to the next page.
    t.bands[0].height = 35;
    // Without stretch the long text keeps the band's 35 mm, so only its fixed height counts.
    t.bands[0].objects[0].stretch = false;
    r.setTemplate(t);
    p = r.prepare();
    ASSERT_EQ(p.pageCount(), 2);
    // Page 2 holds row 3's name and its two numbers; the rule gives no text.
    EXPECT_EQ(pageTexts(p.pages[1]), QStringList({"after", "3", "3"}));
    EXPECT_FLOAT_EQ(p.pages[1].items[0].y, 10);
}

TEST_F(LayoutTest, GroupsStartPagesAndAddUpTheirRows)
{
    // The fields are Key and Amount here, so the texts read [Amount] and the group condition reads
    // frxDBDataset1."Key".
    useRows({{QStringLiteral("A"), 1},
             {QStringLiteral("A"), 2},
             {QStringLiteral("B"), 5},
             {QStringLiteral("C"), 7},
             {QStringLiteral("C"), 8}},
            {QStringLiteral("Key"), QStringLiteral("Amount")});
    Template t = smallPage();
    Band header = band(BandKind::GroupHeader, "GroupHeader1", 5,
                       {text("Memo1", 0, 0, 40, 5, "Group [frxDBDataset1.\"Key\"]")});
    header.condition = QStringLiteral("frxDBDataset1.\"Key\"");
    // Each new group starts a page, giving three pages for keys A, B and C.
    header.startNewPage = true;
    t.bands.push_back(header);
    t.bands.push_back(masterData("MasterData1", "frxDBDataset1", 5,
                                 {text("Memo2", 0, 0, 40, 5, "[Line#]. [Amount]")}));
    t.bands.push_back(band(BandKind::GroupFooter, "GroupFooter1", 5,
                           {text("Memo3", 0, 0, 80, 5,
                                 "[Key]: [COUNT(MasterData1)] rows, [SUM(Amount)], avg "
                                 "[AVG(Amount)], [MIN(Amount)]-[MAX(Amount)]")}));
    t.bands.push_back(band(BandKind::ReportSummary, "Summary1", 5,
                           {text("Memo4", 0, 0, 80, 5, "All: [SUM(Amount, MasterData1)]")}));
    r.setTemplate(t);

    const PreparedReport p = r.prepare();
    ASSERT_EQ(p.pageCount(), 3);
    EXPECT_EQ(pageTexts(p.pages[0]),
              QStringList({"Group A", "1. 1", "2. 2", "A: 2 rows, 3, avg 1.5, 1-2"}));
    EXPECT_EQ(pageTexts(p.pages[1]), QStringList({"Group B", "3. 5", "B: 1 rows, 5, avg 5, 5-5"}));
    EXPECT_EQ(pageTexts(p.pages[2]),
              QStringList({"Group C", "4. 7", "5. 8", "C: 2 rows, 15, avg 7.5, 7-8", "All: 23"}));
}

// 80 mm of body: group A's header and six rows fill 70 mm, which leaves room for B's header but
// not for its first row; B's ten rows then run over two pages.
TEST_F(LayoutTest, GroupHeadersKeepWithTheirFirstRowAndRepeatOnTheNextPage)
{
    struct Case
    {
        bool keepWithData;
        bool reprintOnNewPage;
        std::vector<QStringList> pages;
    };
    const auto rows = [](const char *group, int from, int to) {
        QStringList texts;
        for (int i = from; i <= to; ++i)
            texts << QStringLiteral("%1%2").arg(QLatin1String(group)).arg(i);
        return texts;
    };
    const QStringList a = QStringList {"Group A"} + rows("A", 1, 6);
    // Without keepWithData B's header stays alone at the foot of page 1 and B1 to B8 fill page 2;
    // keeping it with its first row moves it to page 2 and pushes B8 to page 3; reprinting also
    // repeats it above B8.
    const std::vector<Case> cases = {
        {false, false, {a + QStringList {"Group B"}, rows("B", 1, 8), rows("B", 9, 10)}},
        {true, false, {a, QStringList {"Group B"} + rows("B", 1, 7), rows("B", 8, 10)}},
        {true,
         true,
         {a, QStringList {"Group B"} + rows("B", 1, 7),
          QStringList {"Group B"} + rows("B", 8, 10)}},
    };
    std::vector<QVariantList> data;
    for (int i = 1; i <= 6; ++i)
        data.push_back({QStringLiteral("A"), QStringLiteral("A%1").arg(i)});
    for (int i = 1; i <= 10; ++i)
        data.push_back({QStringLiteral("B"), QStringLiteral("B%1").arg(i)});
    for (const Case &c : cases) {
        // The fixture's report is reused, so each case registers the rows again and sets a fresh
        // template.
        useRows(data, {QStringLiteral("Key"), QStringLiteral("Item")});
        Template t = smallPage();
        Band header = band(BandKind::GroupHeader, "GroupHeader1", 10,
                           {text("Memo1", 0, 0, 40, 10, "Group [frxDBDataset1.\"Key\"]")});
        header.condition = QStringLiteral("frxDBDataset1.\"Key\"");
        header.keepWithData = c.keepWithData;
        header.reprintOnNewPage = c.reprintOnNewPage;
        t.bands.push_back(header);
        t.bands.push_back(masterData("MasterData1", "frxDBDataset1", 10,
                                     {text("Memo2", 0, 0, 40, 10, "[Item]")}));
        r.setTemplate(t);

        const PreparedReport p = r.prepare();
        std::vector<QStringList> pages;
        for (const PreparedPage &page : p.pages)
            pages.push_back(pageTexts(page));
        EXPECT_EQ(pages, c.pages) << "keep " << c.keepWithData << ", reprint "
                                  << c.reprintOnNewPage;
    }
}

TEST_F(LayoutTest, ScriptsAndUserFunctionsSetTextAndColour)
{
    // Each value holds a colour number and a text separated by a tab; the third row is empty, so
    // the script hides its cell.
    useRows(
        {{QStringLiteral("255\tMaths")}, {QStringLiteral("16711680\tArt")}, {QStringLiteral("")}},
        {QStringLiteral("Mo")});
    r.addFunction(
        {"CellColor", "Userfunctions", "function CellColor(sCell: string): integer",
         "returns color of passed cell", [](const QVariantList &args) {
             bool ok = false;
             // section('\t', 0, 0) takes the part before the first tab; toInt fails on a part that
             // is not a whole number, as with "x".
             const int color = args.value(0).toString().section('\t', 0, 0).toInt(&ok);
             if (!ok)
                 throw err::ConversionError(
                     QStringLiteral("'%1' is not a valid integer").arg(args.value(0).toString()));
             return QVariant(color);
         }});
    r.addFunction({"CellValue", "Userfunctions", "function CellValue(sCell: string): string",
                   "returns value of passed cell", [](const QVariantList &args) {
                       // The part after the first tab, trimmed; a value without a tab gives an
                       // empty text.
                       return QVariant(args.value(0).toString().section('\t', 1, 1).trimmed());
                   }});
    Template t = smallPage();
    ReportObject cell = text("Memo3", 0, 0, 40, 5, "[frxDBDataset1.\"Mo\"]");
    // The script calls cellcolor in lower case while the function is registered as CellColor; the
    // red fill expected below shows that names match regardless of case.
    cell.beforePrint = QStringLiteral("if (frxDBDataset1.\"Mo\" != '') {\n"
                                      "  Memo3.Color = cellcolor(frxDBDataset1.\"Mo\");\n"
                                      "  self.Text = CellValue(frxDBDataset1.\"Mo\");\n"
                                      "} else Memo3.Visible = false;");
    t.bands.push_back(masterData("MasterData1", "frxDBDataset1", 5, {cell}));
    r.setTemplate(t);

    const PreparedReport p = r.prepare();
    ASSERT_EQ(p.pageCount(), 1);
    const auto &items = p.pages[0].items;
    ASSERT_EQ(items.size(), 2u); // the empty cell printed nothing
    EXPECT_EQ(items[0].text, QStringLiteral("Maths"));
    // The test expects 255 to give red and 16711680 (0xFF0000) to give blue, so the lowest byte is
    // taken as the red part.
    EXPECT_EQ(p.styles[items[0].style].fill, QColor(Qt::red));
    EXPECT_EQ(items[1].text, QStringLiteral("Art"));
    EXPECT_EQ(p.styles[items[1].style].fill, QColor(Qt::blue));

    // A cell whose colour part is no number stops the run with the function's message.
    useRows({{QStringLiteral("x\tMaths")}}, {QStringLiteral("Mo")});
    const QString message = failure();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Error in Memo3, expression \"if (frxDBData")))
        << message.toStdString();
    // The function's message reaches the run's message with the function's name before it.
    EXPECT_TRUE(message.contains("CellColor: 'x\tMaths' is not a valid integer"))
        << message.toStdString();
}

// A user function the host does not allow on the script engine's thread runs on the thread that
// prepares the report, called from a script in the engine and from a grid cell script alike.
TEST_F(LayoutTest, UserFunctionsRunOnTheThreadTheHostAllows)
{
    useRows({{QStringLiteral("255\tMaths")}}, {QStringLiteral("Mo")});
    // The id of the test's thread, which is the thread that calls prepare below.
    const std::thread::id preparing = std::this_thread::get_id();
    // Where answers "here" only when it runs on the thread that prepares.
    r.addFunction({"Where", "Userfunctions", "", "", [preparing](const QVariantList &) {
                       return QVariant(std::this_thread::get_id() == preparing
                                           ? QStringLiteral("here")
                                           : QStringLiteral("elsewhere"));
                   }});
    r.addFunction({"Colour", "Userfunctions", "", "",
                   [](const QVariantList &) { return QVariant(255); }, true});
    Template t = smallPage();
    ReportObject script = text("Memo1", 0, 0, 40, 5, "x");
    script.beforePrint = QStringLiteral("self.Text = Where(1) + ' ' + Colour(1);");
    ReportObject cell = text("Memo2", 40, 0, 40, 5, "x");
    // This cell script has the grid form of the next test's first script: a var taken from the
    // field, then an if with a block on each side.
    cell.beforePrint
        = QStringLiteral("var c = frxDBDataset1.\"Mo\"; if (c) { self.Color = "
                         "Colour(c); self.Text = Where(c); } else { self.Text = \"\"; }");
    t.bands.push_back(masterData("MasterData1", "frxDBDataset1", 5, {script, cell}));
    r.setTemplate(t);
    // Both the engine script and the cell script must report "here"; Where(1) + ' ' + Colour(1)
    // joins to "here 255".
    EXPECT_EQ(pageTexts(r.prepare().pages.at(0)), QStringList({"here 255", "here"}));
}

// The grid templates' cell script runs without the script engine; written another way it runs
// in the engine, with the same pages and the same failure.
TEST_F(LayoutTest, CellScriptGivesWhatTheScriptEngineGives)
{
    r.addFunction({"CellColor", "Userfunctions", "function CellColor(sCell: string): integer",
                   "returns color of passed cell", [](const QVariantList &args) {
                       bool ok = false;
                       const int color = args.value(0).toString().section('\t', 0, 0).toInt(&ok);
                       if (!ok)
                           throw err::ConversionError(QStringLiteral("not a valid integer"));
                       return QVariant(color);
                   }});
    r.addFunction({"CellValue", "Userfunctions", "function CellValue(sCell: string): string",
                   "returns value of passed cell", [](const QVariantList &args) {
                       return QVariant(args.value(0).toString().section('\t', 1, 1).trimmed());
                   }});
    // The first script is in the grid cell form; the second reads the field directly and has an
    // else without a block.
    const char *const scripts[]
        = {"var c = frxDBDataset1.\"Mo\"; if (c) { self.Color = CellColor(c); self.Text = "
           "CellValue(c); } else { self.Text = \"\"; }",
           "if (frxDBDataset1.\"Mo\") { self.Color = CellColor(frxDBDataset1.\"Mo\"); self.Text = "
           "CellValue(frxDBDataset1.\"Mo\"); } else self.Text = '';"};
    QStringList pages;
    QStringList failures;
    for (const char *script : scripts) {
        Template t = smallPage();
        ReportObject cell = text("Memo3", 0, 0, 40, 5, "unset");
        cell.beforePrint = QString::fromUtf8(script);
        t.bands.push_back(masterData("MasterData1", "frxDBDataset1", 5, {cell}));
        r.setTemplate(t);
        // Row 1 has a trailing blank that CellValue trims, and row 2 is a null string that takes
        // the else branch.
        useRows({{QStringLiteral("255\tMaths ")}, {QString()}, {QStringLiteral("16711680\tArt")}},
                {QStringLiteral("Mo")});
        const PreparedReport p = r.prepare();
        // The page dump plus each style's fill, so a colour difference between the two runs shows
        // up too.
        QString styled = dump(p);
        for (const TextStyle &style : p.styles)
            styled += style.fill.name() + QLatin1Char(' ');
        pages << styled;
        useRows({{QStringLiteral("x\tMaths")}}, {QStringLiteral("Mo")});
        const QString message = failure();
        // Keeps the message from the "\": " after the expression onward, since the quoted
        // expression differs between the two scripts.
        failures << message.mid(message.indexOf(QStringLiteral("\": ")));
    }
    EXPECT_EQ(pages[0].toStdString(), pages[1].toStdString());
    EXPECT_EQ(failures[0].toStdString(), failures[1].toStdString());
    // This function's message holds no value, so both endings can be compared exactly.
    EXPECT_TRUE(failures[0].endsWith(QStringLiteral("CellColor: not a valid integer")))
        << failures[0].toStdString();
}

TEST_F(LayoutTest, FailingExpressionsNameTheObjectAndTheExpression)
{
    r.addFunction({"DIV", "Userfunctions", "function DIV(iVall1, iVal2: integer): integer",
                   "returns dividend of passed integers", [](const QVariantList &args) {
                       const qint64 divisor = args.value(1).toLongLong();
                       if (divisor == 0)
                           throw err::ConversionError(QStringLiteral("Division by zero"));
                       // C++ integer division truncates toward zero: DIV(7, 2) gives 3 and div(-7,
                       // 2) gives -3.
                       return QVariant(args.value(0).toLongLong() / divisor);
                   }});
    useRows(numberedRows(2));
    struct Case
    {
        const char *text;
        const char *result; // the page's text, or the start of the message after the expression
    };
    // The first case also checks that div in lower case reaches DIV; the last shows that Pages# is
    // not a known name, unlike Page# and TotalPages#.
    const std::vector<Case> cases {
        {"[DIV(7, 2)] [div(-7, 2)]", "3 -3"},
        {"[DIV(Number, 0)]",
         "Error in Memo1, expression \"DIV(Number, 0)\": Error: DIV: "
         "Division by zero"},
        {"[Nothing(1)]",
         "Error in Memo1, expression \"Nothing(1)\": ReferenceError: "
         "Nothing is not defined"},
        {"[frxDBDataset1.\"Gone\"]",
         "Error in Memo1, expression \"frxDBDataset1.\"Gone\"\": "
         "unknown field frxDBDataset1.\"Gone\""},
        {"[Number +* 2]", "Error in Memo1, expression \"Number +* 2\": SyntaxError"},
        {"[Pages#]", "Error in Memo1, expression \"Pages#\": unknown name Pages#"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Template t = smallPage();
        t.bands.push_back(masterData("MasterData1", "frxDBDataset1", 5,
                                     {text("Memo1", 0, 0, 40, 5, QString::fromUtf8(c.text))}));
        r.setTemplate(t);
        // An empty message means prepare succeeded, so the report is prepared again to read the
        // first text.
        const QString message = failure();
        if (message.isEmpty())
            EXPECT_EQ(pageTexts(r.prepare().pages[0]).first(), QString::fromUtf8(c.result));
        else
            EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.result))) << message.toStdString();
    }
}

TEST_F(LayoutTest, ScriptGivesBackWhatItLeftOnSelf)
{
    useRows(numberedRows(1));
    struct Case
    {
        const char *script;
        QStringList texts; // on the page
    };
    // Each script runs before Memo1 prints row 1, and what it leaves in self.Text is printed as
    // text: 2.5 as "2.5", null as an empty text, a Date through QVariant's QDateTime text, an
    // object through its toString.
    const std::vector<Case> cases {
        {"self.Text = self.Text;", {"Row 1"}},
        {"self.Text = 'set';", {"set"}},
        {"self.Text = 2.5;", {"2.5"}},
        {"self.Text = null;", {""}},
        {"self.Text = new Date(0);", {QVariant(QDateTime::fromMSecsSinceEpoch(0)).toString()}},
        {"self.Text = { toString: function () { return 'object'; } };", {"object"}},
        {"self.Visible = 0;", {}},
        {"self.Visible = 'yes'; self.Text = true;", {"true"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        Template t = smallPage();
        ReportObject cell = text("Memo1", 0, 0, 40, 5, "[Name]");
        cell.beforePrint = QString::fromUtf8(c.script);
        t.bands.push_back(masterData("MasterData1", "frxDBDataset1", 5, {cell}));
        r.setTemplate(t);
        EXPECT_EQ(pageTexts(r.prepare().pages[0]), c.texts);
    }
}

TEST_F(LayoutTest, EndlessScriptIsStopped)
{
    useRows(numberedRows(1));
    // Sets the limit to 100 ms, which the failure message quotes.
    r.setScriptTimeLimit(100);
    Template t = smallPage();
    ReportObject cell = text("Memo1", 0, 0, 40, 5, "[Name]");
    cell.beforePrint = QStringLiteral("while (true) { }");
    t.bands.push_back(masterData("MasterData1", "frxDBDataset1", 5, {cell}));
    r.setTemplate(t);
    // The failure() in the stream runs only when the expectation fails, so otherwise prepare runs
    // once here.
    EXPECT_TRUE(failure().endsWith(QStringLiteral("stopped after running longer than 100 ms")))
        << failure().toStdString();
    // The engine is usable again afterwards.
    t.bands[0].objects[0].beforePrint.clear();
    r.setTemplate(t);
    EXPECT_EQ(r.prepare().pageCount(), 1);
}

TEST_F(LayoutTest, HugeTextContinuesOverPages)
{
    QString huge;
    // About a million characters of words with blanks, so the text can break between words.
    while (huge.size() < 1024 * 1024)
        huge += QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit. ");
    useRows({{huge, 1}, {QStringLiteral("after"), 2}});
    Template t = smallPage();
    // A larger page with a 270 mm wide, 6 point box, which the text still fills over more than ten
    // pages.
    t.page.width = 297;
    t.page.height = 420;
    ReportObject cell = text("Memo1", 0, 0, 270, 5, "[Name]");
    cell.stretch = true;
    cell.font.size = 6;
    t.bands.push_back(masterData("MasterData1", "frxDBDataset1", 5, {cell}));
    r.setTemplate(t);

    const PreparedReport p = r.prepare();
    ASSERT_GT(p.pageCount(), 10);
    QString joined;
    // Every page but the last holds one piece of the text, whose bottom stays within 410 mm, with
    // 0.01 mm for rounding.
    for (int i = 0; i + 1 < p.pageCount(); ++i) {
        ASSERT_EQ(p.pages[std::size_t(i)].items.size(), 1u);
        const PageItem item = p.pages[std::size_t(i)].items[0];
        EXPECT_LE(item.y + item.height, 410.01);
        joined += item.text;
    }
    const PreparedPage &last = p.pages.back();
    joined += last.items.front().text;
    // Joining the pieces gives back the exact text, so nothing is lost or repeated where a page
    // breaks.
    EXPECT_EQ(joined, huge);
    // The next row follows on the last page, after the text's final piece.
    EXPECT_EQ(last.items.back().text, QStringLiteral("after"));
}

// A value without a blank to break at breaks inside its box: on every page its lines fit the
// box the layout gave it, and no ink reaches past the page's boxes into its neighbours.
TEST_F(LayoutTest, AValueWithoutBlanksBreaksInsideItsBoxOnEveryPage)
{
    // 40000 W characters with no blank, stretched in a 60 mm box between two fixed 20 mm boxes.
    useRows({{QString(40000, QLatin1Char('W')), 1}, {QStringLiteral("after"), 2}});
    Template t = smallPage();
    t.page.width = 210;
    t.page.height = 297;
    ReportObject cell = text("Memo2", 20, 0, 60, 5, "[Name]");
    cell.stretch = true;
    t.bands.push_back(masterData(
        "MasterData1", "frxDBDataset1", 5,
        {text("Memo1", 0, 0, 20, 5, "Name:"), cell, text("Memo3", 80, 0, 20, 5, "[Number]")}));
    r.setTemplate(t);
    const PreparedReport p = r.prepare();
    ASSERT_GT(p.pageCount(), 10);

    // At 72 dpi a millimetre is 72 / 25.4, about 2.835 pixels, so the 60 mm box spans about 170
    // pixels.
    constexpr double dpi = 72;
    const double scale = dpi / 25.4;
    for (int i = 0; i < p.pageCount(); ++i) {
        SCOPED_TRACE(i);
        QRegion boxes;
        for (const PageItem &item : p.pages[std::size_t(i)].items) {
            const TextStyle &style = p.styles.at(item.style);
            // Lines are laid out again over the box's width less the padding on both sides, the
            // room the text has inside.
            const double inside = item.width - 2 * kTextPadding;
            const std::vector<TextLine> lines = layoutLines(style, inside, item.text);
            ASSERT_FALSE(lines.empty());
            // The last line's foot plus both paddings must fit the box's height, with 0.01 mm for
            // rounding.
            EXPECT_LE(lines.back().top + lines.back().height + 2 * kTextPadding,
                      item.height + 0.01);
            for (const TextLine &line : lines)
                EXPECT_LE(line.width, inside + 0.01);
            // toAlignedRect rounds out to whole pixels, so a box starting at 20 mm, pixel 56.7,
            // covers from pixel 56 on.
            boxes += QRectF(item.x * scale, item.y * scale, item.width * scale, item.height * scale)
                         .toAlignedRect();
        }
        const QImage page = pageImage(p, i, dpi);
        int inkOutside = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 200 && !boxes.contains(QPoint(x, y)))
                    ++inkOutside;
        EXPECT_EQ(inkOutside, 0);
    }
}

TEST_F(LayoutTest, DataThatLooksLikeThePageCountIsPrintedAsItStands)
{
    // The first row's name is this string, printed beside [TotalPages#] on page 1.
    const QString mark = QStringLiteral("\x01TotalPages\x01");
    useRows({{mark, 1}, {QStringLiteral("x"), 2}});
    Template t = smallPage();
    // A 45 mm band fits once in the 80 mm body, so the two rows print on two pages.
    t.bands.push_back(
        masterData("MasterData1", "frxDBDataset1", 45,
                   {text("Memo1", 0, 0, 80, 5, "[Name] of [TotalPages#], [TotalPages#] pages")}));
    r.setTemplate(t);
    const PreparedReport p = r.prepare();
    ASSERT_EQ(p.pageCount(), 2);
    // The row's value comes out unchanged while both [TotalPages#] in the template become 2.
    EXPECT_EQ(pageTexts(p.pages[0]), QStringList {mark + QStringLiteral(" of 2, 2 pages")});
    EXPECT_EQ(pageTexts(p.pages[1]), QStringList {QStringLiteral("x of 2, 2 pages")});
}
