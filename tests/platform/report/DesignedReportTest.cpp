#include "ReportFixture.h"

#include "platform/report/Report.h"
#include "platform/report/designer/DesignerDocument.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace report;
using namespace reporttest;

namespace {

// A class list made the way a user makes it in the designer: the school's name on a title band,
// a field dropped on a data band, a script that hides one row; saved, loaded into a report and
// written out as PDF and CSV.
TEST(DesignedReportTest, AClassListFromTheDesignerPrintsToPdfAndExports)
{
    DesignerDocument doc;
    const int title = doc.addBand(BandKind::ReportTitle);
    ReportObject heading
        = doc.object(doc.addObject(title, ObjectKind::Text, QRectF(0, 0, 120, 10)));
    heading.text = QStringLiteral("Greenwood School");
    ASSERT_TRUE(doc.setObject({title, 0}, heading));
    const int data = doc.addBand(BandKind::MasterData);
    const ObjectRef cell
        = doc.dropField(data, QStringLiteral("frxDBDataset1"), QStringLiteral("Name"), {0, 0});
    ReportObject name = doc.object(cell);
    name.geometry.setWidth(60);
    name.beforePrint
        = QStringLiteral("if (frxDBDataset1.\"Name\" == 'Pupil 2') self.Visible = false;");
    ASSERT_TRUE(doc.setObject(cell, name));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Class list.krp"));
    doc.save(file);

    MemoryDataSource rows(
        {QStringLiteral("Name")},
        {{QStringLiteral("Pupil 1")}, {QStringLiteral("Pupil 2")}, {QStringLiteral("Pupil 3")}});
    Report r;
    r.registerDataSet(QStringLiteral("frxDBDataset1"), &rows);
    r.load(file);

    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    r.exportTo(ExportFormat::Pdf, pdf);
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(20000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
    EXPECT_EQ(text.toStdString(), "Greenwood School Pupil 1 Pupil 3");

    const QString csv = dir.filePath(QStringLiteral("list.csv"));
    r.exportTo(ExportFormat::Csv, csv);
    QFile out(csv);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(out.readAll());
    EXPECT_TRUE(written.contains(QStringLiteral("Pupil 3")));
    EXPECT_FALSE(written.contains(QStringLiteral("Pupil 2"))) << written.toStdString();
}

} // namespace

// A field dropped below a data band's foot lands inside the band, and a value longer than its
// box prints whole: the text grows, and the next row comes below it.
TEST(DesignedReportTest, ADroppedFieldLandsInItsBandAndGrowsWithItsValue)
{
    DesignerDocument doc;
    const int data = doc.addBand(BandKind::MasterData);
    const double bandHeight = doc.report().bands[std::size_t(data)].height;
    const ObjectRef cell = doc.dropField(data, QStringLiteral("frxDBDataset1"),
                                         QStringLiteral("Class"), {500, bandHeight + 40});
    const ReportObject &dropped = doc.object(cell);
    EXPECT_LE(dropped.geometry.bottom(), doc.report().bands[std::size_t(data)].height);
    EXPECT_LE(doc.report().page.marginLeft + dropped.geometry.right(),
              doc.report().page.paperWidth() - doc.report().page.marginRight);

    const QString longName = QStringLiteral("Physical Education 10B, indoor and outdoor games");
    MemoryDataSource rows({QStringLiteral("Class")}, {{longName}, {QStringLiteral("Art")}});
    Report r;
    r.registerDataSet(QStringLiteral("frxDBDataset1"), &rows);
    r.setTemplate(doc.report());
    const PreparedReport p = r.prepare();
    ASSERT_EQ(p.pageCount(), 1);
    const auto &items = p.pages[0].items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, longName);
    EXPECT_GT(items[0].height, dropped.geometry.height() * 2); // three lines or more
    EXPECT_GE(items[1].y, items[0].y + items[0].height);
    EXPECT_FLOAT_EQ(items[1].height, dropped.geometry.height());
}
