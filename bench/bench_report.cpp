// The report engine on a 100,000-row list from the table engine: prepare + PDF export against
// only reading the same rows through the table engine and against the floor (a plain QPainter
// program writing the same texts and lines on the same pages), the memory the prepared pages
// take, and the time until the preview shows its first page. With a row count as its argument
// (e.g. 1000000) it makes one run of that many rows, for the peak memory of a long report.

#include "BenchSupport.h"

#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/db/Table.h"
#include "platform/report/DbDataSource.h"
#include "platform/report/Report.h"
#include "platform/report/export/Exports.h"
#include "platform/report/preview/PreviewWindow.h"

#include "platform/report/TextMeasure.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// The default row count; any other count given as the first argument switches to a single long
// run.
constexpr int kRows = 100000;
// Band heights are in millimetres, the same unit writeFloor scales by 300 / 25.4.
constexpr double kHeaderHeight = 6;
constexpr double kRowHeight = 5;
constexpr double kFooterHeight = 6;

// Defines three fields with a primary index on StudentID.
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

// Makes a 5-unit-high box at x, framed only along its bottom edge, placed at the top of its band.
report::ReportObject cell(const QString &name, double x, double width, const QString &text)
{
    report::ReportObject o;
    o.name = name;
    o.geometry = QRectF(x, 0, width, 5);
    o.text = text;
    o.frame.bottom = true;
    return o;
}

// The header band repeats on every page and the data band prints one row per record of
// frxDBDataset1, the name main registers the table under. The footer carries the page number and
// page total.
report::Template listTemplate()
{
    report::Template t;
    report::Band header;
    header.kind = report::BandKind::PageHeader;
    header.height = kHeaderHeight;
    header.objects = {cell("Head1", 0, 40, "ID"), cell("Head2", 40, 100, "Name"),
                      cell("Head3", 140, 30, "Grade")};
    report::Band data;
    data.kind = report::BandKind::MasterData;
    data.name = QStringLiteral("MasterData1");
    data.dataSet = QStringLiteral("frxDBDataset1");
    data.height = kRowHeight;
    data.objects = {cell("Memo1", 0, 40, "[StudentID]"), cell("Memo2", 40, 100, "[Name]"),
                    cell("Memo3", 140, 30, "[Grade]")};
    report::Band footer;
    footer.kind = report::BandKind::PageFooter;
    footer.height = kFooterHeight;
    // The footer spans 170, the sum of the three column widths 40 + 100 + 30.
    footer.objects = {cell("Foot", 0, 170, "Page [Page#] of [TotalPages#]")};
    t.bands = {header, data, footer};
    return t;
}

// The floor: the list's texts and the bottom lines of their boxes on the same pages, drawn
// straight with QPainter at their baselines, texts first and lines last as the report engine
// does.
void writeFloor(db::Table &table, const QString &path)
{
    const report::PageSetup page;
    // Converts millimetres to 300 dpi device pixels, about 11.81 pixels per millimetre.
    const double scale = 300 / 25.4;
    const double pad = report::kTextPadding;
    const double bodyTop = page.marginTop + kHeaderHeight;
    const double bodyBottom = page.paperHeight() - page.marginBottom - kFooterHeight;
    // The 1e-6 keeps an exact multiple from flooring one row short when floating-point division
    // lands just below the whole number.
    const int rowsPerPage = int((bodyBottom - bodyTop) / kRowHeight + 1e-6);
    // Ceiling division: 100,000 rows at 50 rows per page gives 2,000 pages, and 100,001 rows gives
    // 2,001.
    const int pages = (table.recordCount() + rowsPerPage - 1) / rowsPerPage;
    const QString total = QString::number(pages);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    QPdfWriter writer(&file);
    writer.setResolution(300);
    report::setPaper(writer, page);
    QPainter painter(&writer);
    const QFont font = report::fontOf(report::FontSpec {});
    painter.setFont(font);
    // The ascent is measured on the writer, so the baseline offset is in the same device pixels as
    // the scaled positions.
    const double ascent = QFontMetricsF(font, &writer).ascent();
    QPen framePen(Qt::black);
    // The frame pen is 0.2 mm wide, about 2.36 px at 300 dpi, and never thinner than one device
    // pixel.
    framePen.setWidthF(std::max(1.0, 0.2 * scale));
    framePen.setCapStyle(Qt::SquareCap);
    std::vector<QLineF> lines;
    const auto cell = [&](double x, double y, double width, double height, const QString &text) {
        // x is measured from the left margin, so the margin is added here. y arrives already
        // page-absolute, because callers pass marginTop or bodyTop.
        painter.drawText(QPointF((page.marginLeft + x + pad) * scale, (y + pad) * scale + ascent),
                         text);
        const double bottom = (y + height) * scale;
        lines.emplace_back((page.marginLeft + x) * scale, bottom,
                           (page.marginLeft + x + width) * scale, bottom);
    };
    // The table cursor runs on across pages and is shared with main's read pass, so each call
    // rewinds it first.
    table.first();
    for (int p = 1; p <= pages; ++p) {
        if (p > 1)
            writer.newPage();
        // Texts use a cosmetic pen; the pen is reset here because the previous page ended with the
        // frame pen.
        painter.setPen(QPen(Qt::black, 0));
        lines.clear();
        cell(0, page.marginTop, 40, kHeaderHeight, QStringLiteral("ID"));
        cell(40, page.marginTop, 100, kHeaderHeight, QStringLiteral("Name"));
        cell(140, page.marginTop, 30, kHeaderHeight, QStringLiteral("Grade"));
        double y = bodyTop;
        // The loop stops at rowsPerPage or at the end of the table, so the last page may be partly
        // filled.
        for (int r = 0; r < rowsPerPage && !table.eof(); ++r, table.next(), y += kRowHeight) {
            cell(0, y, 40, kRowHeight, table.value(0).toString());
            cell(40, y, 100, kRowHeight, table.value(1).toString());
            cell(140, y, 30, kRowHeight, table.value(2).toString());
        }
        cell(0, bodyBottom, 170, kFooterHeight, QStringLiteral("Page %1 of %2").arg(p).arg(total));
        painter.setPen(framePen);
        // All of the page's lines are drawn in one call, after its texts.
        painter.drawLines(lines.data(), int(lines.size()));
    }
    // Ending the painter finishes the PDF before the file is closed.
    painter.end();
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
    bench::tuneAllocator();
    QTemporaryDir dir;
    bench::isolateEnvironment(dir.path());
    QApplication app(argc, argv);
    // atoi gives 0 for a non-numeric argument, which also leads to the single-run branch.
    const int rows = argc > 1 ? std::atoi(argv[1]) : kRows;
    db::Database db;
    db.setDirectory(dir.path());
    db.connect();
    db::createTable(db, studentsDef());
    {
        db::Table table(db, QStringLiteral("Students"));
        table.open();
        db.startTransaction();
        for (int i = 0; i < rows; ++i)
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
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));

    std::printf("Report engine, list of %d rows from the table engine\n", rows);
    // Single-run mode: one prepare and export, resident memory before and the peak after, then
    // exit without any comparison.
    if (rows != kRows) {
        const auto before = memoryMb();
        const double took = bench::secondsOf([&] { report::exportPdf(r.prepare(), pdf); }, 1);
        const auto after = memoryMb();
        std::printf("prepare + PDF %.2f s, PDF %.1f MB; resident memory %.0f MB before, peak "
                    "%.0f MB\n",
                    took, double(QFileInfo(pdf).size()) / 1e6, before.first, after.second);
        return 0;
    }
    // The volatile sink keeps the reads from being optimised away.
    volatile qint64 sink = 0;
    const double read = bench::secondsOf([&] {
        for (table.first(); !table.eof(); table.next())
            sink = sink + table.value(0).toString().size() + table.value(1).toString().size()
                + table.value(2).toInt();
    });
    const auto before = memoryMb();
    int pages = 0;
    const double prepareOnly = bench::secondsOf([&] { pages = r.prepare().pageCount(); }, 2);
    // clock() counts the process's processor time, so waiting for a shared machine is left out.
    // The difference is divided by the two runs.
    const std::clock_t cpuStart = std::clock();
    const double prepareAndPdf = bench::secondsOf([&] { report::exportPdf(r.prepare(), pdf); }, 2);
    // The machine is shared: processor time tells what the run costs without the waiting.
    const double prepareAndPdfCpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC / 2;
    const auto after = memoryMb();
    const QString floorPdf = dir.filePath(QStringLiteral("floor.pdf"));
    const std::clock_t floorCpuStart = std::clock();
    // The floor reuses the same table, which writeFloor rewinds, and writes to its own file so
    // both PDF sizes can be compared.
    const double floor = bench::secondsOf([&] { writeFloor(table, floorPdf); }, 2);
    const double floorCpu = double(std::clock() - floorCpuStart) / CLOCKS_PER_SEC / 2;
    bench::printRatio("prepare (vs reading the rows)", prepareOnly, read);
    bench::printRatio("prepare + PDF (vs reading the rows)", prepareAndPdf, read);
    bench::printRatio("prepare + PDF (vs the floor)", prepareAndPdf, floor);
    std::printf("prepare + PDF processor time %.2f s per run, the floor's %.2f s (ratio %.2f)\n",
                prepareAndPdfCpu, floorCpu, prepareAndPdfCpu / floorCpu);
    std::printf("pages %d, PDF %.1f MB, the floor's %.1f MB (ratio %.2f); resident memory %.0f MB "
                "before, %.0f MB after, peak %.0f MB\n",
                pages, double(QFileInfo(pdf).size()) / 1e6,
                double(QFileInfo(floorPdf).size()) / 1e6,
                double(QFileInfo(pdf).size()) / double(QFileInfo(floorPdf).size()), before.first,
                after.first, after.second);

    // Constructing the preview window prepares the report; the time runs until it is destroyed.
    const double firstPage = bench::secondsOf([&] {
        report::PreviewWindow window(r);
        sink = sink + window.prepared().pageCount();
    });
    std::printf("preview: first page shown after %.3f s\n", firstPage);
    return 0;
}
