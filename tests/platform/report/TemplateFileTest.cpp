/*
 * Checks the report template file format. A template saved by saveTemplate must read back equal
 * through loadTemplate, its serialized form must be readable text with named fields, and missing
 * group flags must load as off. Damaged, foreign or invalid input must be refused with a
 * FileOpenError whose message starts with "Cannot read report <name>: ". sampleTemplate builds one
 * template with non-default values across many kinds of field; the round-trip, text and
 * failed-load tests all use it. The last test checks that a Report keeps both its template and its
 * file name when a later load throws.
 */
#include "platform/report/TemplateFile.h"
#include "platform/errors/Exceptions.h"
#include "platform/report/Report.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace report;

namespace {

// Nearly every kind of field is set away from its default, so a save or load that drops any of
// them fails the equality checks: page, variables, font, alignment, fill, frame, picture bytes,
// group flags, before-print script, line and chart.
Template sampleTemplate()
{
    Template t;
    t.page.landscape = true;
    t.page.marginLeft = 15;
    t.setVariable(QStringLiteral("SQL"), QStringLiteral("SELECT StudentID FROM Students"));
    t.setVariable(QStringLiteral("Schedule"), QStringLiteral("True"));

    Band title;
    title.kind = BandKind::ReportTitle;
    title.name = QStringLiteral("ReportTitle1");
    title.height = 12;
    ReportObject heading;
    heading.name = QStringLiteral("Memo1");
    heading.geometry = QRectF(0, 0, 180, 10);
    // The embedded quotes test that text is escaped and read back unchanged.
    heading.text = QStringLiteral("Class list \"[Date]\"");
    heading.font.bold = true;
    heading.font.size = 14;
    heading.hAlign = HAlign::Center;
    heading.fill = QColor(255, 255, 200);
    heading.frame.bottom = true;
    title.objects.push_back(heading);
    ReportObject logo;
    logo.kind = ObjectKind::Picture;
    logo.name = QStringLiteral("Picture1");
    logo.geometry = QRectF(1, 1, 10, 10);
    // The length 7 is passed explicitly because the bytes contain a zero, which would otherwise
    // end the string early.
    logo.pictureData = QByteArray("\x89PNG\0\1\2", 7);
    title.objects.push_back(logo);
    t.bands.push_back(title);

    Band group;
    group.kind = BandKind::GroupHeader;
    group.name = QStringLiteral("GroupHeader1");
    group.height = 8;
    group.condition = QStringLiteral("frxDBDataset1.\"Key\"");
    group.startNewPage = true;
    group.keepWithData = true;
    group.reprintOnNewPage = true;
    t.bands.push_back(group);

    Band data;
    data.name = QStringLiteral("MasterData1");
    data.dataSet = QStringLiteral("frxDBDataset1");
    ReportObject cell;
    cell.name = QStringLiteral("Memo3");
    cell.geometry = QRectF(20, 0, 25, 6);
    cell.text = QStringLiteral("[frxDBDataset1.\"Mo\"]");
    cell.beforePrint = QStringLiteral("self.Color = CellColor(frxDBDataset1.\"Mo\");");
    cell.stretch = true;
    cell.frame.setAll(true);
    data.objects.push_back(cell);
    ReportObject line;
    line.kind = ObjectKind::Line;
    line.name = QStringLiteral("Line1");
    // A zero height gives a horizontal line across the band.
    line.geometry = QRectF(0, 5, 180, 0);
    data.objects.push_back(line);
    ReportObject chart;
    chart.kind = ObjectKind::Chart;
    chart.name = QStringLiteral("Chart1");
    chart.geometry = QRectF(0, 0, 80, 50);
    chart.chart = {ChartKind::Pie, QStringLiteral("frxDBDataset2"), QStringLiteral("Name"),
                   QStringLiteral("Count"), QStringLiteral("Students")};
    data.objects.push_back(chart);
    t.bands.push_back(data);
    return t;
}

} // namespace

TEST(TemplateFileTest, SavedTemplateReadsBackEqual)
{
    QTemporaryDir dir;
    // kTemplateExtension is appended so the file name carries the extension the format uses.
    const QString path = dir.filePath(QStringLiteral("List") + kTemplateExtension);
    const Template original = sampleTemplate();
    saveTemplate(original, path);
    const Template read = loadTemplate(path);
    // This relies on Template's equality covering every field set above.
    EXPECT_EQ(read, original);
    EXPECT_EQ(read.variable(QStringLiteral("SQL")),
              QStringLiteral("SELECT StudentID FROM Students"));
    EXPECT_TRUE(read.boolVariable(QStringLiteral("Schedule")));
    // A variable that was never set reads as false.
    EXPECT_FALSE(read.boolVariable(QStringLiteral("Absent")));
    ASSERT_NE(read.findObject(QStringLiteral("Memo3")), nullptr);
    // setAll(true) set all four sides; checking the right side shows the frame came back per side.
    EXPECT_TRUE(read.findObject(QStringLiteral("Memo3"))->frame.right);
}

TEST(TemplateFileTest, FileIsReadableText)
{
    const QByteArray bytes = serializeTemplate(sampleTemplate());
    // The space after each colon shows the serialized bytes are indented text, so plain substring
    // checks can find the fields.
    EXPECT_TRUE(bytes.contains("\"format\": \"kestrova-report\""));
    EXPECT_TRUE(bytes.contains("\"kind\": \"groupHeader\""));
    EXPECT_TRUE(bytes.contains("\"startNewPage\": true"));
    EXPECT_TRUE(bytes.contains("\"keepWithData\": true"));
}

TEST(TemplateFileTest, FileWithoutTheGroupFlagsLoadsThemOff)
{
    // Only the format, version and one band kind are given, with none of the group flags.
    const Template read = parseTemplate("{\"format\": \"kestrova-report\", \"version\": 1, "
                                        "\"bands\": [{\"kind\": \"groupHeader\"}]}",
                                        QStringLiteral("Old.krp"));
    ASSERT_EQ(read.bands.size(), 1u);
    EXPECT_FALSE(read.bands[0].keepWithData);
    EXPECT_FALSE(read.bands[0].reprintOnNewPage);
}

TEST(TemplateFileTest, RefusesDamagedAndForeignFiles)
{
    struct Case
    {
        const char *bytes;
        const char *reason; // a part of the message after "Cannot read report x.krp: "
    };
    // The cases run from empty and truncated input, through other formats, to well-formed files
    // with bad values. An empty reason checks only the message prefix, since every message
    // contains "". Bands and objects are counted from 1 in the messages.
    const std::vector<Case> cases {
        {"", "illegal value"},
        {"{\"format\": \"kestrova-report\", \"version\": 1, \"bands\": [", ""},
        {"<?xml version=\"1.0\"?><report/>", ""},
        {"[1, 2]", "not a report template"},
        {"{\"bands\": []}", "not a report template"},
        {"{\"format\": \"kestrova-report\", \"version\": 7}", "unsupported version 7"},
        {"{\"format\": \"kestrova-report\", \"version\": 1, \"bands\": [{\"kind\": \"side\"}]}",
         "unknown band kind \"side\""},
        {"{\"format\": \"kestrova-report\", \"version\": 1, \"bands\": [{\"kind\": "
         "\"masterData\", \"height\": \"tall\"}]}",
         "band 1: height is not a number"},
        {"{\"format\": \"kestrova-report\", \"version\": 1, \"bands\": [{\"kind\": "
         "\"masterData\", \"objects\": [{\"kind\": \"text\", \"fill\": \"#zz\"}]}]}",
         "band 1 object 1: fill is not a colour"},
        {"{\"format\": \"kestrova-report\", \"version\": 1, \"bands\": [{\"kind\": "
         "\"masterData\", \"objects\": [{\"kind\": \"picture\", \"pictureData\": \"@@\"}]}]}",
         "damaged picture"},
        {"{\"format\": \"kestrova-report\", \"version\": 1, \"page\": {\"marginLeft\": 300}}",
         "margins leave no room"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        try {
            // The name passed here is the one the error message must name.
            parseTemplate(QByteArray(c.bytes), QStringLiteral("x.krp"));
            // This is reached only if parseTemplate returned instead of throwing.
            ADD_FAILURE() << "accepted";
        } catch (const err::FileOpenError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot read report x.krp: ")))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String(c.reason))) << e.message().toStdString();
        }
    }
}

TEST(TemplateFileTest, MissingFileIsRefusedWithItsName)
{
    QTemporaryDir dir;
    try {
        // A missing file gives the same error type and the same prefix, naming only the file, not
        // its folder.
        loadTemplate(dir.filePath(QStringLiteral("Gone.krp")));
        ADD_FAILURE() << "accepted";
    } catch (const err::FileOpenError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot read report Gone.krp: ")));
    }
}

TEST(TemplateFileTest, ReportKeepsItsTemplateWhenALoadFails)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("Good.krp"));
    const QString bad = dir.filePath(QStringLiteral("Bad.krp"));
    saveTemplate(sampleTemplate(), good);
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Only the first 300 bytes of a valid template are written, leaving a cut-off file that cannot
    // be parsed.
    file.write(serializeTemplate(sampleTemplate()).left(300));
    file.close();

    report::Report r;
    r.load(good);
    EXPECT_THROW(r.load(bad), err::FileOpenError);
    // The throw must leave the template loaded from good in place, not a partly read one.
    EXPECT_EQ(r.reportTemplate(), sampleTemplate());
    EXPECT_EQ(r.fileName(), good);
}
