#include "ReportFixture.h"

#include "platform/report/Exports.h"
#include "platform/report/PagePainter.h"
#include "platform/report/Report.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace report;
using namespace reporttest;

namespace {

class ExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::vector<QVariantList> rows;
        for (int i = 1; i <= 30; ++i)
            rows.push_back({QStringLiteral("Pupil %1").arg(i, 2, 10, QLatin1Char('0')),
                            QStringLiteral("Class, \"%1\"").arg(i % 3)});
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
        ASSERT_EQ(prepared.pageCount(), 3);
    }

    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    // The names in the order the export holds them.
    static std::vector<int> namesIn(const QString &text)
    {
        std::vector<int> found;
        qsizetype from = 0;
        for (int i = 1; i <= 30; ++i) {
            const qsizetype at
                = text.indexOf(QStringLiteral("Pupil %1").arg(i, 2, 10, QLatin1Char('0')), from);
            if (at < 0)
                break;
            found.push_back(i);
            from = at;
        }
        return found;
    }

    QTemporaryDir dir;
    Report r;
    std::unique_ptr<MemoryDataSource> m_rows;
    PreparedReport prepared;
};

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
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(pages, 3);
    QStringList expected;
    for (const PreparedPage &page : prepared.pages)
        expected << pageTexts(page);
    EXPECT_EQ(texts, expected);
}

TEST_F(ExportTest, CsvHasOneRecordPerLine)
{
    exportReport(prepared, ExportFormat::Csv, path("list.csv"));
    QFile file(path("list.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 30 + 3 + 1); // rows, a header per page, the end
    EXPECT_EQ(lines[0], QStringLiteral("Name,Class"));
    EXPECT_EQ(lines[1], QStringLiteral("Pupil 01,\"Class, \"\"1\"\"\""));
    EXPECT_EQ(lines.last(), QString());
}

TEST_F(ExportTest, TextAndPicturesPerPage)
{
    exportReport(prepared, ExportFormat::Text, path("list.txt"));
    QFile file(path("list.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_EQ(text.count(QLatin1Char('\f')), 2);
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("Name                Class\nPupil 01            Class")))
        << text.toStdString();
    EXPECT_EQ(namesIn(text), oneToThirty());

    const QStringList files = exportPng(prepared, path("list.png"), 50);
    EXPECT_EQ(files, QStringList({path("list.png"), path("list_2.png"), path("list_3.png")}));
    const QImage page(files.last());
    EXPECT_EQ(page.width(), 197); // 100 mm at 50 dpi, rounded up
}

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
    const double dots = 50 / 25.4;
    EXPECT_EQ(page.pixelColor(int(15 * dots), int(15 * dots)), QColor(Qt::red)); // the logo
    int inked = 0; // the chart's bars, axes and title
    for (int x = int(30 * dots); x < int(90 * dots); ++x) {
        for (int y = int(10 * dots); y < int(50 * dots); ++y)
            inked += page.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
    }
    EXPECT_GT(inked, 100);
}
