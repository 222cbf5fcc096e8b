// The report engine on a 100,000-row list from the table engine: prepare + PDF export against
// only reading the same rows through the table engine, the memory the prepared pages take, and
// the time until the preview shows its first page.

#include "BenchSupport.h"

#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/db/Table.h"
#include "platform/report/DbDataSource.h"
#include "platform/report/Exports.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/Report.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

namespace {

constexpr int kRows = 100000;

db::TableDef studentsDef()
{
    db::TableDef def;
    def.name = QStringLiteral("Students");
    def.fields = {{.name = "StudentID", .size = 15, .required = true},
                  {.name = "Name", .size = 40},
                  {.name = "Grade", .type = db::FieldType::Integer}};
    def.indexes = {{.fields = "StudentID", .primary = true}};
    return def;
}

report::ReportObject cell(const QString &name, double x, double width, const QString &text)
{
    report::ReportObject o;
    o.name = name;
    o.geometry = QRectF(x, 0, width, 5);
    o.text = text;
    o.frame.bottom = true;
    return o;
}

report::Template listTemplate()
{
    report::Template t;
    report::Band header;
    header.kind = report::BandKind::PageHeader;
    header.height = 6;
    header.objects = {cell("Head1", 0, 40, "ID"), cell("Head2", 40, 100, "Name"),
                      cell("Head3", 140, 30, "Grade")};
    report::Band data;
    data.kind = report::BandKind::MasterData;
    data.name = QStringLiteral("MasterData1");
    data.dataSet = QStringLiteral("frxDBDataset1");
    data.height = 5;
    data.objects = {cell("Memo1", 0, 40, "[StudentID]"), cell("Memo2", 40, 100, "[Name]"),
                    cell("Memo3", 140, 30, "[Grade]")};
    report::Band footer;
    footer.kind = report::BandKind::PageFooter;
    footer.height = 6;
    footer.objects = {cell("Foot", 0, 170, "Page [Page#] of [TotalPages#]")};
    t.bands = {header, data, footer};
    return t;
}

// Resident memory now and at its peak, in MB.
std::pair<double, double> memoryMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    double rss = 0;
    double peak = 0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                rss = line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
            if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
        }
    }
    return {rss, peak};
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    bench::isolateEnvironment(dir.path());
    QApplication app(argc, argv);
    db::Database db;
    db.setDirectory(dir.path());
    db.connect();
    db::createTable(db, studentsDef());
    {
        db::Table table(db, QStringLiteral("Students"));
        table.open();
        db.startTransaction();
        for (int i = 0; i < kRows; ++i)
            table.appendRecord({QStringLiteral("S%1").arg(i, 7, 10, QLatin1Char('0')),
                                QStringLiteral("Student number %1").arg(i), i % 100});
        db.commit();
    }
    db::Table table(db, QStringLiteral("Students"));
    table.open();
    report::DbDataSource source(&table);
    report::Report r;
    r.registerDataSet(QStringLiteral("frxDBDataset1"), &source);
    r.setTemplate(listTemplate());

    std::printf("Report engine, list of %d rows from the table engine\n", kRows);
    volatile qint64 sink = 0;
    const double read = bench::secondsOf([&] {
        for (table.first(); !table.eof(); table.next())
            sink = sink + table.value(0).toString().size() + table.value(1).toString().size()
                + table.value(2).toInt();
    });
    const auto before = memoryMb();
    int pages = 0;
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    const double prepareOnly = bench::secondsOf([&] { pages = r.prepare().pageCount(); }, 2);
    const std::clock_t cpuStart = std::clock();
    const double prepareAndPdf = bench::secondsOf([&] { report::exportPdf(r.prepare(), pdf); }, 2);
    // The machine is shared: processor time tells what the run costs without the waiting.
    const double prepareAndPdfCpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC / 2;
    const auto after = memoryMb();
    bench::printRatio("prepare (vs reading the rows)", prepareOnly, read);
    bench::printRatio("prepare + PDF (vs reading the rows)", prepareAndPdf, read);
    std::printf("prepare + PDF processor time %.2f s per run\n", prepareAndPdfCpu);
    std::printf("pages %d, PDF %.1f MB; resident memory %.0f MB before, %.0f MB after, peak "
                "%.0f MB\n",
                pages, double(QFileInfo(pdf).size()) / 1e6, before.first, after.first,
                after.second);

    const double firstPage = bench::secondsOf([&] {
        report::PreviewWindow window(r);
        sink = sink + window.prepared().pageCount();
    });
    std::printf("preview: first page shown after %.3f s\n", firstPage);
    return 0;
}
