/*
 * Exports a three-page prepared class list of thirty pupils to PDF, HTML, CSV, plain text and PNG,
 * and reads each file back to check the texts, their order and the page count. The fixture builds
 * and prepares the report before each test body runs, from a page header and a master-data band
 * over an in-memory data set. FullDisk swaps the export files' write call for one that runs out of
 * room after a set number of bytes. The failure tests use it to check that old files survive, that
 * no temporary file remains and that the error names the reason. The PDF tests run the pdftotext
 * program.
 */
#include "ReportFixture.h"

#include "platform/errors/Exceptions.h"
#include "platform/report/PagePainter.h"
#include "platform/report/Report.h"
#include "platform/report/export/ExportFile.h"
#include "platform/report/export/Exports.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

using namespace report;
using namespace reporttest;

namespace {

class ExportTest : public ::testing::Test
{
protected:
    // The names are zero-padded to two digits, so a search for Pupil 01 can never match the start
    // of Pupil 10. The class column holds a comma and quotes, which the CSV export must quote and
    // double. Since i % 3 cycles 1, 2, 0, each class value appears on exactly ten rows.
    void SetUp() override
    {
        std::vector<QVariantList> rows;
        for (int i = 1; i <= 30; ++i)
            rows.push_back({QStringLiteral("Pupil %1").arg(i, 2, 10, QLatin1Char('0')),
                            QStringLiteral("Class, \"%1\"").arg(i % 3)});
        // The report is registered with only the raw pointer, so the fixture owns the data source.
        m_rows = std::make_unique<MemoryDataSource>(
            QStringList {QStringLiteral("Name"), QStringLiteral("Class")}, std::move(rows));
        r.registerDataSet(QStringLiteral("frxDBDataset1"), m_rows.get());
        Template t = smallPage();
        t.bands.push_back(
            band(BandKind::PageHeader, "PageHeader1", 6,
                 {text("Head1", 0, 0, 40, 6, "Name"), text("Head2", 40, 0, 40, 6, "Class")}));
        t.bands.push_back(masterData(
            "MasterData1", "frxDBDataset1", 6,
            {text("Memo1", 0, 0, 40, 6, "[Name]"), text("Memo2", 40, 0, 40, 6, "[Class]")}));
        r.setTemplate(t);
        prepared = r.prepare();
        // A fatal assertion in SetUp keeps the test body from running, so every test below can
        // rely on exactly three pages.
        ASSERT_EQ(prepared.pageCount(), 3);
    }

    // Files go into the fixture's temporary directory, which QTemporaryDir removes when the
    // fixture is destroyed.
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    // The names in the order the export holds them.
    static std::vector<int> namesIn(const QString &text)
    {
        // Each name is sought from where the previous one was found, and the search stops at the
        // first missing or out-of-order name, so the result equals one to thirty only when all
        // thirty appear in ascending order. Example: with the order 01 02 04 03, 03 is still found
        // after 02, but 04 is then sought only after 03 and is missing, so the result is 1, 2, 3.
        std::vector<int> found;
        qsizetype from = 0;
        for (int i = 1; i <= 30; ++i) {
            const qsizetype at
                = text.indexOf(QStringLiteral("Pupil %1").arg(i, 2, 10, QLatin1Char('0')), from);
            if (at < 0)
                break;
            found.push_back(i);
            // The next search starts at the match rather than past it; the next name is different,
            // so it cannot match at this spot again.
            from = at;
        }
        return found;
    }

    QTemporaryDir dir;
    Report r;
    std::unique_ptr<MemoryDataSource> m_rows;
    PreparedReport prepared;
};

// A file system with room for `space` more bytes, written through the export files' hook.
class FullDisk
{
public:
    // The room is kept in a static that the hook reads, so a second FullDisk alive at the same
    // time would overwrite it. The destructor removes the hook so later writes go through the real
    // call.
    explicit FullDisk(qint64 space)
    {
        s_space = space;
        setWriteCallForTests(&write);
    }
    ~FullDisk() { setWriteCallForTests(nullptr); }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

private:
    // Like a full disk, this writes at most the remaining room, as a partial write when the
    // request is larger, and fails with ENOSPC once the room is used up. Example: with 300 bytes
    // left, a 1000-byte write writes 300 and returns 300, and the next write fails.
    static ssize_t write(int fd, const void *data, size_t size)
    {
        if (s_space <= 0) {
            errno = ENOSPC;
            return -1;
        }
        const ssize_t written = ::write(fd, data, std::min<size_t>(size, size_t(s_space)));
        if (written > 0)
            s_space -= written;
        return written;
    }
    static inline qint64 s_space = 0;
};

// An unreadable file gives "(missing)" rather than an empty array, so a comparison fails with a
// readable value.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// ASSERT_TRUE in a void helper returns only from the helper; the calling test goes on.
void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

std::vector<int> oneToThirty()
{
    std::vector<int> all;
    for (int i = 1; i <= 30; ++i)
        all.push_back(i);
    return all;
}

} // namespace

TEST_F(ExportTest, PdfKeepsTheTextsInOrder)
{
    // Exports through the Report rather than the prepared pages, then has pdftotext turn the PDF
    // into text on standard output.
    r.exportTo(ExportFormat::Pdf, path("list.pdf"));
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {path("list.pdf"), QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(20000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_EQ(namesIn(text), oneToThirty()) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("Class, \"1\"")), 10);
    EXPECT_EQ(text.count(QLatin1Char('\f')), 3); // one form feed after each page
}

TEST_F(ExportTest, HtmlHoldsEveryTextAsAnElement)
{
    // The HTML is read as XML, so it must be well-formed. Each div with class page counts as a
    // page, and every other div is taken as one text, which must come in the order the prepared
    // pages list them.
    exportReport(prepared, ExportFormat::Html, path("list.html"));
    QFile file(path("list.html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QStringList texts;
    int pages = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("div"))
            continue;
        if (xml.attributes().value(QLatin1String("class")) == QLatin1String("page"))
            ++pages;
        else
            texts << xml.readElementText();
    }
    // A parse error also ends the loop, so the texts gathered so far are checked only if the whole
    // file was read.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(pages, 3);
    QStringList expected;
    for (const PreparedPage &page : prepared.pages)
        expected << pageTexts(page);
    EXPECT_EQ(texts, expected);
}

TEST_F(ExportTest, CsvHasTheHeadingsAndOneRecordPerDataRow)
{
    exportReport(prepared, ExportFormat::Csv, path("list.csv"));
    QFile file(path("list.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each record ends with CRLF, so splitting leaves an empty string after the last one: 1
    // heading + 30 rows + 1 empty = 32. The heading appears once, although the page header is
    // printed on all three pages.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 1 + 30 + 1); // the headings once, the rows, the end
    EXPECT_EQ(lines[0], QStringLiteral("Name,Class"));
    // A field holding a comma or quote is quoted and its quotes doubled: Class, "1" becomes
    // "Class, ""1""".
    EXPECT_EQ(lines[1], QStringLiteral("Pupil 01,\"Class, \"\"1\"\"\""));
    EXPECT_EQ(lines.last(), QString());
}

TEST_F(ExportTest, TextAndPicturesPerPage)
{
    exportReport(prepared, ExportFormat::Text, path("list.txt"));
    QFile file(path("list.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The plain text puts form feeds only between pages, two for three pages.
    EXPECT_EQ(text.count(QLatin1Char('\f')), 2);
    // Columns are padded with spaces to a fixed width, here putting the second column 20
    // characters in.
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("Name                Class\nPupil 01            Class")))
        << text.toStdString();
    EXPECT_EQ(namesIn(text), oneToThirty());

    // The first page keeps the given name and the later pages get _2 and _3 before the extension.
    const QStringList files = exportPng(prepared, path("list.png"), 50);
    EXPECT_EQ(files, QStringList({path("list.png"), path("list_2.png"), path("list_3.png")}));
    const QImage page(files.last());
    EXPECT_EQ(page.width(), 197); // 100 mm at 50 dpi, rounded up
}

// A 20 by 20 red PNG is drawn into a 10 by 10 box, and a bar chart of the second data set sits
// beside it on the report title. After prepare, the chart's labels and values come from the Class
// and Students fields in row order.
TEST(ExportPicturesTest, ChartAndPictureArePainted)
{
    MemoryDataSource counts({QStringLiteral("Class"), QStringLiteral("Students")},
                            {{QStringLiteral("Art"), 12}, {QStringLiteral("Maths"), 20}});
    Report r;
    r.registerDataSet(QStringLiteral("frxDBDataset2"), &counts);
    QImage logo(20, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");

    Template t = smallPage();
    ReportObject picture;
    picture.kind = ObjectKind::Picture;
    picture.name = QStringLiteral("Logo");
    picture.geometry = QRectF(0, 0, 10, 10);
    picture.pictureData = png;
    ReportObject chart;
    chart.kind = ObjectKind::Chart;
    chart.name = QStringLiteral("Chart1");
    chart.geometry = QRectF(20, 0, 60, 40);
    chart.chart = {ChartKind::Bar, QStringLiteral("frxDBDataset2"), QStringLiteral("Class"),
                   QStringLiteral("Students"), QStringLiteral("Students per class")};
    t.bands.push_back(band(BandKind::ReportTitle, "ReportTitle1", 40, {picture, chart}));
    r.setTemplate(t);

    const PreparedReport p = r.prepare();
    ASSERT_EQ(p.charts.size(), 1u);
    EXPECT_EQ(p.charts[0].labels, QStringList({"Art", "Maths"}));
    EXPECT_EQ(p.charts[0].values, std::vector<double>({12, 20}));
    const QImage page = pageImage(p, 0, 50);
    // Pixels per millimetre at 50 dpi: 15 mm becomes int(29.53) = 29, and the chart area of 30 to
    // 90 by 10 to 50 mm becomes pixels 59 to 177 by 19 to 98.
    const double dots = 50 / 25.4;
    EXPECT_EQ(page.pixelColor(int(15 * dots), int(15 * dots)), QColor(Qt::red)); // the logo
    int inked = 0; // the chart's bars, axes and title
    for (int x = int(30 * dots); x < int(90 * dots); ++x) {
        for (int y = int(10 * dots); y < int(50 * dots); ++y)
            inked += page.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
    }
    // More than 100 non-white pixels in that area shows the chart was drawn, without depending on
    // its exact layout.
    EXPECT_GT(inked, 100);
}

TEST_F(ExportTest, AnExportOntoAFullDiskKeepsTheOldFilesAndNamesTheReason)
{
    struct Case
    {
        ExportFormat format;
        const char *name;
        int files; // the picture export writes one per page
    };
    // Every format is exported onto a disk with room for 300 bytes, which the test expects to be
    // too little for any of them. Each export must throw FileCreateError naming the target and the
    // system's reason, leave every file that was there unchanged, and add no other file; for PNG,
    // all three page files are checked.
    const std::vector<Case> cases {
        {ExportFormat::Pdf, "list.pdf", 1}, {ExportFormat::Html, "list.html", 1},
        {ExportFormat::Csv, "list.csv", 1}, {ExportFormat::Text, "list.txt", 1},
        {ExportFormat::Png, "list.png", 3}, {ExportFormat::Xlsx, "list.xlsx", 1},
        {ExportFormat::Xml, "list.xml", 1}, {ExportFormat::Rtf, "list.rtf", 1}};
    const QStringList pngPages {path("list.png"), path("list_2.png"), path("list_3.png")};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList targets = c.files == 1 ? QStringList {path(c.name)} : pngPages;
        for (const QString &target : targets)
            put(target, "old " + target.toUtf8());
        QString message;
        {
            const FullDisk disk(300);
            try {
                exportReport(prepared, c.format, path(c.name));
            } catch (const err::FileCreateError &e) {
                message = e.message();
            }
        }
        // message stays empty when nothing is thrown, which fails this comparison.
        EXPECT_EQ(
            message,
            QStringLiteral("Cannot create file %1. No space left on device").arg(path(c.name)));
        for (const QString &target : targets)
            EXPECT_EQ(contents(target), "old " + target.toUtf8());
        // No temporary file is left behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(),
                  qsizetype(targets.size()));
        // Removing the targets keeps the file count right for the next case.
        for (const QString &target : targets)
            QFile::remove(target);
    }
}

TEST_F(ExportTest, PicturesOfPagesAreWrittenAllOrNone)
{
    // The first export captures the real page contents, which are then overwritten with "old". The
    // second export gets room for two pages plus ten bytes, so it fails on the third page. None of
    // the three files may change, so pages written before the failure must not replace the old
    // ones. A third export with the real write call back must replace all three in full.
    const QStringList pages = exportPng(prepared, path("list.png"), 50);
    ASSERT_EQ(pages.size(), 3);
    std::vector<QByteArray> fresh;
    for (const QString &page : pages) {
        fresh.push_back(contents(page));
        put(page, "old");
    }
    {
        // Room for the first two pages only.
        const FullDisk disk(fresh[0].size() + fresh[1].size() + 10);
        EXPECT_THROW(exportPng(prepared, path("list.png"), 50), err::FileCreateError);
    }
    for (const QString &page : pages)
        EXPECT_EQ(contents(page), "old");

    exportPng(prepared, path("list.png"), 50);
    for (std::size_t i = 0; i < fresh.size(); ++i)
        EXPECT_EQ(contents(pages[qsizetype(i)]), fresh[i]);

    // A page of 10 m by 10 m would need a picture of 13 GB: refused before it is drawn.
    prepared.page.width = prepared.page.height = 10000;
    // ADD_FAILURE records a failure if the export returns instead of throwing.
    try {
        exportPng(prepared, path("huge.png"));
        ADD_FAILURE();
    } catch (const err::FileCreateError &e) {
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("more than the 256 MB allowed.")))
            << e.message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(path("huge.png")));
}
