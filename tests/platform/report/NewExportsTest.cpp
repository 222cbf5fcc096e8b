/*
 * Exports a two-page report built by hand to workbook, XML and RTF files and reads them back to
 * check what each holds. It then checks that an unwritable path fails with the file's name and
 * leaves nothing behind, that an existing file is replaced whole, and how a proposed file name
 * gets a format's extension. The fixture gives each test a fresh temporary directory and its own
 * copy of the hand-made report, so one test's files never meet another's.
 */
#include "ReportFixture.h"
#include "WorkbookReader.h"

#include "platform/errors/Exceptions.h"
#include "platform/report/Report.h"
#include "platform/report/export/ExportFormats.h"
#include "platform/report/export/Exports.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace report;
using namespace reporttest;

namespace {

// Two pages by hand: a heading line, a line of a name and a count, a code with leading zeros and
// a negative decimal, texts that need escaping, and a rule that is no text.
PreparedReport handMade()
{
    PreparedReport r;
    r.title = QStringLiteral("Counts");
    // Style 0 is the default and style 1 is bold Serif; items name their style by index into this
    // list.
    r.styles.push_back(TextStyle());
    TextStyle bold;
    bold.font.bold = true;
    bold.font.family = QStringLiteral("Serif");
    r.styles.push_back(bold);
    const auto text = [](float x, float y, const QString &s, std::uint32_t style = 0) {
        PageItem item;
        item.x = x;
        item.y = y;
        item.width = 30;
        item.height = 6;
        item.style = style;
        item.text = s;
        return item;
    };
    PageItem rule;
    rule.kind = ItemKind::Line;
    rule.x = 10;
    rule.y = 16;
    rule.width = 80;
    // The items are not in reading order: Count comes before Name, the rule sits between, and "12"
    // lies 0.2 mm lower than "Art" on the same line.
    r.pages.emplace_back() = PreparedPage {
        {text(50, 10, QStringLiteral("Count"), 1), text(10, 10, QStringLiteral("Name"), 1), rule,
         text(10, 20, QStringLiteral("Art")), text(50, 20.2f, QStringLiteral("12")),
         text(10, 30, QStringLiteral("007")), text(50, 30, QStringLiteral("-3.5"))}};
    // The second page's text needs escaping in RTF: a non-ASCII letter, braces and a backslash.
    r.pages.emplace_back() = PreparedPage {
        {text(10, 10, QStringLiteral("Zo\u00eb {x}\\y")), text(50, 10, QStringLiteral("20"))}};
    return r;
}

class NewExportsTest : public ::testing::Test
{
protected:
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
    PreparedReport report = handMade();
};

} // namespace

TEST_F(NewExportsTest, WorkbookHoldsTheTextsByPositionAndNumbersAsNumbers)
{
    exportXlsx(report, path("counts.xlsx"));
    const QJsonObject book = readWorkbook(path("counts.xlsx"));
    EXPECT_EQ(book.value(QLatin1String("sheets")).toArray(), QJsonArray({"Counts"}));
    EXPECT_EQ(book.value(QLatin1String("title")).toString(), QStringLiteral("Counts"));
    // Cells come in reading order, so Name precedes Count, and "12" at 20.2 mm shares Art's row;
    // "007" stays text with its zeros, while 12, -3.5 and 20 become numbers. Both pages go into
    // the one sheet and the rule gives no cell.
    const QJsonArray expected {QJsonArray {"Name", "Count"}, QJsonArray {"Art", 12},
                               QJsonArray {"007", -3.5},
                               QJsonArray {QStringLiteral("Zo\u00eb {x}\\y"), 20}};
    EXPECT_EQ(book.value(QLatin1String("rows")).toArray(), expected)
        << QJsonDocument(book).toJson().toStdString();
}

TEST_F(NewExportsTest, XmlHoldsEveryPageAndTextInTheSchema)
{
    exportXml(report, path("counts.xml"));
    QFile file(path("counts.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    ASSERT_TRUE(xml.readNextStartElement());
    EXPECT_EQ(xml.name(), QLatin1String("report"));
    EXPECT_EQ(xml.namespaceUri(), QLatin1String("urn:kestrova:prepared-report"));
    EXPECT_EQ(xml.attributes().value(QLatin1String("version")), QLatin1String("1"));
    EXPECT_EQ(xml.attributes().value(QLatin1String("title")), QLatin1String("Counts"));
    EXPECT_EQ(xml.attributes().value(QLatin1String("pages")), QLatin1String("2"));
    std::vector<QStringList> pages;
    QStringList lines;
    QString firstBox;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            pages.emplace_back();
            continue;
        }
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("text")) {
            if (firstBox.isEmpty())
                firstBox = QStringList({a.value(QLatin1String("x")).toString(),
                                        a.value(QLatin1String("y")).toString(),
                                        a.value(QLatin1String("bold")).toString(),
                                        a.value(QLatin1String("font")).toString()})
                               .join(QLatin1Char(' '));
            pages.back() << xml.readElementText();
        } else {
            lines << xml.name().toString();
            // Any other element is recorded by name and skipped with its content; only the rule's
            // line is expected.
            xml.skipCurrentElement();
        }
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    ASSERT_EQ(pages.size(), 2u);
    // The texts come in the order they were built, not in reading order.
    EXPECT_EQ(pages[0], QStringList({"Count", "Name", "Art", "12", "007", "-3.5"}));
    EXPECT_EQ(pages[1], QStringList({QStringLiteral("Zo\u00eb {x}\\y"), "20"}));
    EXPECT_EQ(lines, QStringList({"line"}));
    // The first text is Count at 50, 10 in bold Serif, with coordinates written to two decimals.
    EXPECT_EQ(firstBox, QStringLiteral("50.00 10.00 true Serif"));
}

TEST_F(NewExportsTest, RtfIsOneBalancedDocumentWithEveryTextInAFrame)
{
    exportRtf(report, path("counts.rtf"));
    QFile file(path("counts.rtf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray rtf = file.readAll();
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi")) << rtf.left(40).toStdString();
    int depth = 0;
    bool closedEarly = false;
    // Counts brace depth, skipping the character after each backslash so escaped braces are not
    // counted; reaching depth zero before the last non-blank byte means a second top-level group.
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\')
            ++i; // an escaped brace or a control word's first letter
        else if (rtf[i] == '{')
            ++depth;
        else if (rtf[i] == '}' && --depth == 0 && i < rtf.trimmed().size() - 1)
            closedEarly = true;
    }
    EXPECT_EQ(depth, 0);
    EXPECT_FALSE(closedEarly);
    EXPECT_EQ(rtf.count("\\pagebb"), 1); // the second page starts a new one
    // Six texts on page 1 and two on page 2 give eight frames; the rule has none.
    EXPECT_EQ(rtf.count("\\pvpg\\phpg"), 8); // a frame per text
    for (const char *text :
         {" Count\\par", " Name\\par", " 007\\par", " -3.5\\par", " Zo\\u235? \\{x\\}\\\\y\\par",
          "{\\f1\\fnil Serif;}", "\\posx2835\\posy567", "{\\info{\\title Counts}}"})
        EXPECT_TRUE(rtf.contains(text)) << text << "\n" << rtf.toStdString();
}

TEST_F(NewExportsTest, AFileThatCannotBeWrittenIsNamedAndNothingIsLeft)
{
    // The folder does not exist, so no file can be created in it.
    const QString missing = dir.filePath(QStringLiteral("no such folder/counts"));
    for (const ExportFormat format : {ExportFormat::Xlsx, ExportFormat::Xml, ExportFormat::Rtf}) {
        const QString target = withExportExtension(missing, format);
        SCOPED_TRACE(target.toStdString());
        try {
            exportReport(report, format, target);
            ADD_FAILURE() << "no failure";
        } catch (const err::FileCreateError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot create file ") + target))
                << e.message().toStdString();
            // The message must go on past "Cannot create file <target>. ", giving a reason.
            EXPECT_GT(e.message().size(),
                      QStringLiteral("Cannot create file . ").size() + target.size());
        }
    }
    // The directory is empty afterwards, so no partial or temporary file stays behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

TEST_F(NewExportsTest, AnExistingFileIsReplacedWhole)
{
    for (const ExportFormat format : {ExportFormat::Xlsx, ExportFormat::Xml, ExportFormat::Rtf}) {
        const QString target = withExportExtension(path("again"), format);
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // A long file of x's, so an export that only wrote over the start would leave a run of
        // them at the end.
        old.write(QByteArray(200000, 'x'));
        old.close();
        exportReport(report, format, target);
        QFile written(target);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_FALSE(written.readAll().contains("xxxxxxxx")) << target.toStdString();
    }
    // Only the three targets remain, with no temporary files beside them.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"again.rtf", "again.xlsx", "again.xml"}));
}

TEST(ExportFormatsTest, ProposedNamesCarryTheFormatsExtension)
{
    struct Case
    {
        const char *given;
        ExportFormat format;
        const char *expected;
    };
    // An extension is kept when it already belongs to the format, in any case, and .htm counts for
    // HTML; any other ending, such as .v2 or .pdf, gets the format's extension added.
    const std::vector<Case> cases {
        {"/tmp/Class list", ExportFormat::Xlsx, "/tmp/Class list.xlsx"},
        {"/tmp/list.XLSX", ExportFormat::Xlsx, "/tmp/list.XLSX"},
        {"/tmp/list.htm", ExportFormat::Html, "/tmp/list.htm"},
        {"/tmp/list.v2", ExportFormat::Rtf, "/tmp/list.v2.rtf"},
        {"/tmp/list.pdf", ExportFormat::Xml, "/tmp/list.pdf.xml"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(withExportExtension(QString::fromUtf8(c.given), c.format),
                  QString::fromUtf8(c.expected));
    EXPECT_EQ(exportFilter(ExportFormat::Html), QStringLiteral("HTML page (*.html *.htm)"));
    EXPECT_EQ(exportFormats().size(), 8u);
}
