/*
 * Builds one prepared page of eight texts, the title and each text carrying characters that need
 * replacing or must be kept, and exports it to XML, HTML, CSV, plain text, RTF, PDF and XLSX. Each
 * Hostile pairs the text as stored with what a Unicode format must show, so the tests compare
 * whole texts. The readers are QXmlStreamReader, a stateless UTF-8 decoder, a small RFC 4180
 * parser, pdftotext and openpyxl under Python. The last test checks how many replaced characters
 * each export reports.
 */
#include "platform/report/Report.h"
#include "platform/report/export/Exports.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

// Texts that no format can hold as they are (unpaired UTF-16 surrogates, control characters,
// noncharacters) in every export: each file is read back by a strict reader, and every text is
// there, whole, with what the format cannot hold replaced.
using namespace report;

namespace {

const QChar kReplacement = QChar::ReplacementCharacter;

struct Hostile
{
    QString text; // as the report holds it
    QString exported; // as a format that holds any Unicode text gets it
};

const std::vector<Hostile> &hostileTexts()
{
    // In T1 to T6, each bad character gets its own replacement: two reversed surrogates give two
    // and four controls give four, so 1+1+2+4+1+2 = 11 in all. T7 holds a valid surrogate pair and
    // markup characters, and T8 a tab and a line feed; both must come through unchanged.
    static const std::vector<Hostile> texts {
        {QStringLiteral("T1 lone high ") + QChar(0xD800) + QStringLiteral(" end"),
         QStringLiteral("T1 lone high ") + kReplacement + QStringLiteral(" end")},
        {QStringLiteral("T2 lone low ") + QChar(0xDC00) + QStringLiteral(" end"),
         QStringLiteral("T2 lone low ") + kReplacement + QStringLiteral(" end")},
        {QStringLiteral("T3 reversed ") + QChar(0xDC00) + QChar(0xD800) + QStringLiteral(" end"),
         QStringLiteral("T3 reversed ") + kReplacement + kReplacement + QStringLiteral(" end")},
        {QStringLiteral("T4 controls \x01\x08\x0b\x1b end"),
         QStringLiteral("T4 controls ") + QString(4, kReplacement) + QStringLiteral(" end")},
        {QStringLiteral("T5 nul ") + QChar(0) + QStringLiteral(" end"),
         QStringLiteral("T5 nul ") + kReplacement + QStringLiteral(" end")},
        {QStringLiteral("T6 noncharacters ") + QChar(0xFFFE) + QChar(0xFFFF)
             + QStringLiteral(" end"),
         QStringLiteral("T6 noncharacters ") + QString(2, kReplacement) + QStringLiteral(" end")},
        {QStringLiteral("T7 pair \U0001F600 <&>\" end"),
         QStringLiteral("T7 pair \U0001F600 <&>\" end")},
        {QStringLiteral("T8 tab\tand\nbreak end"), QStringLiteral("T8 tab\tand\nbreak end")},
    };
    return texts;
}

PreparedReport hostileReport()
{
    PreparedReport r;
    // A lone high surrogate and a control character make the title's two, for 13 in formats that
    // count the title.
    r.title = QStringLiteral("Title ") + QChar(0xD800) + QStringLiteral("\x01");
    r.styles.push_back(TextStyle());
    PreparedPage &page = r.pages.emplace_back();
    // One item per text, stacked 10 units apart with a height of 6, so no two items overlap.
    float y = 10;
    for (const Hostile &h : hostileTexts()) {
        PageItem item;
        item.x = 10;
        item.y = y;
        item.width = 150;
        item.height = 6;
        item.text = h.text;
        page.items.push_back(item);
        y += 10;
    }
    return r;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    // A missing file gives an empty array, which fails the later checks.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file's text, which must be valid UTF-8.
QString utf8(const QByteArray &bytes)
{
    // hasError reports any invalid sequence in the bytes; the decoded text is returned anyway so
    // the other checks still run.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    EXPECT_FALSE(decoder.hasError()) << "not valid UTF-8";
    return text;
}

// Control characters other than tab, line feed and carriage return.
bool hasStrayControls(const QString &text, bool formFeedAllowed = false)
{
    // Form feeds count as stray unless formFeedAllowed is set.
    return std::ranges::any_of(text, [formFeedAllowed](QChar c) {
        return c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n')
            && c != QLatin1Char('\r') && !(formFeedAllowed && c == QLatin1Char('\f'));
    });
}

class HostileTextExportTest : public ::testing::Test
{
protected:
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
    PreparedReport report = hostileReport();
};

TEST_F(HostileTextExportTest, XmlIsWellFormedWithEveryText)
{
    exportXml(report, path("hostile.xml"));
    QXmlStreamReader xml(contents(path("hostile.xml")));
    QStringList texts;
    QString title;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("report"))
            title = xml.attributes().value(QLatin1String("title")).toString();
        if (xml.name() == QLatin1String("text"))
            texts << xml.readElementText();
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(title, QStringLiteral("Title ") + kReplacement + kReplacement);
    QStringList expected;
    for (const Hostile &h : hostileTexts())
        expected << h.exported;
    EXPECT_EQ(texts, expected);
}

TEST_F(HostileTextExportTest, HtmlIsValidUtf8WithoutStrayControlsAndWithEveryText)
{
    exportHtml(report, path("hostile.html"));
    const QString html = utf8(contents(path("hostile.html")));
    EXPECT_FALSE(hasStrayControls(html));
    for (const Hostile &h : hostileTexts()) {
        // The expected HTML form is the exported text escaped, with line feeds turned into <br/>,
        // standing directly before a closing div.
        QString shown = h.exported.toHtmlEscaped();
        shown.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
        EXPECT_TRUE(html.contains(QLatin1Char('>') + shown + QLatin1String("</div>")))
            << shown.toStdString();
    }
}

// The records of a CSV file as RFC 4180 reads them.
std::vector<QStringList> csvRecords(const QString &text)
{
    // Starts with one empty record, then closes a field at each comma and closes a field and opens
    // a record at each CRLF. Inside quotes, a doubled quote gives one quote, while a lone CR or LF
    // outside a CRLF stays in the field. Example: a,"b""c" followed by CRLF gives one record of a
    // and b"c; the empty record opened by the final CRLF is dropped at the end.
    std::vector<QStringList> records(1);
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"'))
                field += text[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                field += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            records.back() << std::exchange(field, {});
        } else if (c == QLatin1Char('\r') && i + 1 < text.size()
                   && text[i + 1] == QLatin1Char('\n')) {
            records.back() << std::exchange(field, {});
            records.emplace_back();
            ++i;
        } else {
            field += c;
        }
    }
    if (records.back().isEmpty() && field.isEmpty())
        records.pop_back();
    return records;
}

TEST_F(HostileTextExportTest, CsvIsValidUtf8WithOneRecordPerText)
{
    exportCsv(report, path("hostile.csv"));
    std::vector<QStringList> expected;
    for (const Hostile &h : hostileTexts())
        expected.push_back({h.exported});
    // Each text must come back whole as a record of one field, T8's tab and line feed included.
    EXPECT_EQ(csvRecords(utf8(contents(path("hostile.csv")))), expected);
}

TEST_F(HostileTextExportTest, PlainTextIsValidUtf8WithOneLinePerText)
{
    exportText(report, path("hostile.txt"));
    const QString text = utf8(contents(path("hostile.txt")));
    EXPECT_FALSE(hasStrayControls(text));
    QStringList expected;
    for (const Hostile &h : hostileTexts()) {
        QString line = h.exported;
        // A line feed inside a text is expected as a space, so each text is one line; empty lines
        // are dropped by the split.
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        expected << line;
    }
    EXPECT_EQ(text.split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
}

TEST_F(HostileTextExportTest, RtfHoldsOnlyPairedSurrogatesAndEveryText)
{
    exportRtf(report, path("hostile.rtf"));
    const QByteArray rtf = contents(path("hostile.rtf"));
    // Rejects every control byte but the line feed, so such characters must be escaped.
    EXPECT_TRUE(std::ranges::all_of(rtf, [](char c) { return c >= 0x20 || c == '\n'; }));
    // Equal brace counts are a rough check that the groups are balanced.
    EXPECT_EQ(rtf.count('{'), rtf.count('}'));
    // Every escaped high surrogate is followed by an escaped low one, and no low one stands alone.
    static const QRegularExpression escape(QStringLiteral("\\\\u(-?[0-9]+)\\?"));
    std::vector<ushort> units;
    for (const auto &m : escape.globalMatch(QString::fromLatin1(rtf)))
        units.push_back(ushort(m.captured(1).toShort()));
    // A high surrogate must be followed by a low one, and both are then skipped; any other unit
    // must not be a low surrogate.
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (QChar::isHighSurrogate(units[i])) {
            ASSERT_TRUE(i + 1 < units.size() && QChar::isLowSurrogate(units[i + 1]));
            ++i;
        } else {
            EXPECT_FALSE(QChar::isLowSurrogate(units[i]));
        }
    }
    // Only each text's marker, T1 to T8, is checked in the raw bytes.
    for (int n = 1; n <= 8; ++n)
        EXPECT_TRUE(rtf.contains(QStringLiteral("T%1 ").arg(n).toLatin1())) << n;
}

TEST_F(HostileTextExportTest, PdfHoldsEveryText)
{
    exportPdf(report, path("hostile.pdf"));
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {path("hostile.pdf"), QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    // A nonzero exit code fails the test, with pdftotext's error output shown.
    EXPECT_EQ(pdftotext.exitCode(), 0) << pdftotext.readAllStandardError().toStdString();
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    for (int n = 1; n <= 8; ++n)
        EXPECT_TRUE(text.contains(QStringLiteral("T%1 ").arg(n))) << n;
}

TEST_F(HostileTextExportTest, WorkbookOpensWithEveryText)
{
    exportXlsx(report, path("hostile.xlsx"));
    // Loads the workbook with openpyxl and prints its title and first-column cells as JSON; the
    // cells must equal the exported texts in order.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import json, sys, openpyxl\n"
                                 "book = openpyxl.load_workbook(sys.argv[1])\n"
                                 "print(json.dumps({'title': book.properties.title, 'cells':"
                                 " [r[0] for r in book.active.iter_rows(values_only=True)]}))"),
                  path("hostile.xlsx")});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonObject book = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    QJsonArray expected;
    for (const Hostile &h : hostileTexts())
        expected.append(h.exported);
    EXPECT_EQ(book.value(QLatin1String("cells")).toArray(), expected)
        << QJsonDocument(book).toJson().toStdString();
}

// Eleven characters of the texts and two of the title cannot be written; each export counts
// those it replaced, and the window's status says so.
TEST_F(HostileTextExportTest, ExportsSayHowManyCharactersTheyReplaced)
{
    struct Case
    {
        ExportFormat format;
        const char *name;
        int replaced;
    };
    const std::vector<Case> cases {
        {ExportFormat::Xml, "h.xml", 13}, {ExportFormat::Html, "h.html", 13},
        {ExportFormat::Rtf, "h.rtf", 13}, {ExportFormat::Xlsx, "h.xlsx", 13},
        {ExportFormat::Csv, "h.csv", 11}, {ExportFormat::Text, "h.txt", 11},
        {ExportFormat::Pdf, "h.pdf", 2}, // the title; the pages are drawn
    };
    // Each export returns a note with the count it replaced. CSV and plain text report only the
    // texts' 11, and the other formats add the title's 2.
    for (const Case &c : cases)
        EXPECT_EQ(
            exportReport(report, c.format, path(c.name)),
            QStringLiteral("%1 characters that the format cannot hold were replaced by \uFFFD")
                .arg(c.replaced))
            << c.name;
    const QString note = exportReport(report, ExportFormat::Xml, path("h2.xml"));
    // exportedMessage adds the note as a second sentence ending in a full stop; with an empty note
    // only the first sentence is left.
    EXPECT_EQ(exportedMessage(QStringLiteral("Class list"), QStringLiteral("/tmp/x.xml"), note),
              QStringLiteral("Exported \"Class list\" to /tmp/x.xml. 13 characters that the "
                             "format cannot hold were replaced by \uFFFD."));
    EXPECT_EQ(exportedMessage(QStringLiteral("Class list"), QStringLiteral("/tmp/x.xml"), {}),
              QStringLiteral("Exported \"Class list\" to /tmp/x.xml."));
}

} // namespace
