/*
 * Report holds a template, borrowed data sources by name, user functions and a script time limit,
 * and hands them to a Preparation. prepare() steps one to the end; when a calculation needs the
 * total page count, it runs a second preparation given the count from the first. The free
 * functions work on a finished PreparedReport. exportReport dispatches on the format and collects
 * notes on what was changed to fit it, printReport paints the printer's page range, and the
 * message functions build the status texts.
 */
#include "platform/report/Report.h"

#include "platform/errors/Exceptions.h"
#include "platform/report/PagePainter.h"
#include "platform/report/Preparation.h"
#include "platform/report/TemplateFile.h"
#include "platform/report/export/ExportText.h"
#include "platform/report/export/Exports.h"
#include "platform/report/preview/PreviewWindow.h"
#include "platform/ui/DialogService.h"

#include <QFileInfo>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace report {
namespace {

// Rows laid out per step of a whole preparation.
constexpr int kRowsPerStep = 10000;

} // namespace

Report::Report() = default;
Report::~Report() = default;

void Report::clear()
{
    m_template = Template();
    m_fileName.clear();
    m_title.clear();
    m_table.reset();
}

void Report::load(const QString &path)
{
    // The template is read first, so if loadTemplate throws, the name, title and table are left
    // unchanged too.
    m_template = loadTemplate(path);
    m_fileName = path;
    m_title.clear();
    m_table.reset();
}

void Report::save(const QString &path) const
{
    saveTemplate(m_template, path);
}

QString Report::title() const
{
    if (!m_title.isEmpty())
        return m_title;
    return m_fileName.isEmpty() ? QStringLiteral("Report")
                                : QFileInfo(m_fileName).completeBaseName();
}

void Report::setVariable(const QString &name, const QString &value)
{
    m_template.setVariable(name, value);
}

void Report::registerDataSet(const QString &name, DataSource *source)
{
    // The map compares names with case, so the old entry is removed first. Without this, "Data"
    // and "data" would both be kept, and dataSet would find whichever comes first in the map.
    unregisterDataSet(name);
    m_dataSets[name] = source;
}

void Report::unregisterDataSet(const QString &name)
{
    // The search is linear because matching ignores case, while the map's ordering does not.
    for (auto it = m_dataSets.begin(); it != m_dataSets.end(); ++it) {
        if (it->first.compare(name, Qt::CaseInsensitive) == 0) {
            m_dataSets.erase(it);
            return;
        }
    }
}

QStringList Report::dataSetNames() const
{
    QStringList names;
    // Names come out in the map's case-sensitive order, spelled as they were registered.
    for (const auto &[name, source] : m_dataSets)
        names << name;
    return names;
}

DataSource *Report::dataSet(const QString &name) const
{
    for (const auto &[key, source] : m_dataSets) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return source;
    }
    return nullptr;
}

void Report::addFunction(UserFunction function)
{
    // A function of the same name, ignoring case, is replaced in place and keeps its position in
    // the list.
    for (UserFunction &f : m_functions) {
        if (f.name.compare(function.name, Qt::CaseInsensitive) == 0) {
            f = std::move(function);
            return;
        }
    }
    m_functions.push_back(std::move(function));
}

std::unique_ptr<Preparation> Report::startPreparation()
{
    // Each call starts a new preparation from the template, data sets, functions and limit as they
    // are at that moment.
    return std::make_unique<Preparation>(m_template, m_dataSets, m_functions, m_timeLimit);
}

PreparedReport Report::prepare()
{
    std::unique_ptr<Preparation> run = startPreparation();
    while (run->step(kRowsPerStep)) { }
    PreparedReport result;
    if (!run->needsPageCount()) {
        result = run->takeReport();
    } else {
        // A calculation with the page count: lay out again, now that the count is known.
        const int total = run->report().pageCount();
        run.reset();
        Preparation counted(m_template, m_dataSets, m_functions, m_timeLimit, total);
        while (counted.step(kRowsPerStep)) { }
        result = counted.takeReport();
    }
    // Title and table are set on the result after layout, for exports and printing to use.
    result.title = title();
    result.table = m_table;
    return result;
}

void Report::showPreview(QWidget *parent, const QString &status)
{
    PreviewWindow window(*this, parent);
    window.setStatusText(status);
    // run() rethrows any failure from the preview once the window has closed.
    window.run();
}

int Report::printAsked(QPrinter &printer)
{
    return report::printAsked(prepare(), printer);
}

QString Report::exportTo(ExportFormat format, const QString &path)
{
    return exportReport(prepare(), format, path);
}

namespace {

// Says how many characters the format could not hold; empty when none.
QString replacedNote(int replaced)
{
    // A count of 0 gives an empty note, which exportReport then leaves out of its list.
    if (replaced == 0)
        return {};
    const QChar mark(QChar::ReplacementCharacter);
    return replaced == 1
        ? QStringLiteral("1 character that the format cannot hold was replaced by %1").arg(mark)
        : QStringLiteral("%1 characters that the format cannot hold were replaced by %2")
              .arg(replaced)
              .arg(mark);
}

} // namespace

QString exportReport(const PreparedReport &prepared, ExportFormat format, const QString &path)
{
    // Without a progress nothing stops the export.
    return *exportReport(prepared, format, path, ExportProgress());
}

std::optional<QString> exportReport(const PreparedReport &prepared, ExportFormat format,
                                    const QString &path, const ExportProgress &progress)
{
    // It is read after the switch, so its count covers the characters replaced during the export
    // that ran.
    const ReplacementCount replaced;
    QString note;
    try {
        switch (format) {
        case ExportFormat::Pdf:
            exportPdf(prepared, path, progress);
            break;
        case ExportFormat::Html:
            exportHtml(prepared, path, progress);
            break;
        case ExportFormat::Csv:
            exportCsv(prepared, path, progress);
            break;
        case ExportFormat::Text:
            exportText(prepared, path, progress);
            break;
        case ExportFormat::Png:
            exportPng(prepared, path, kPngDpi, progress);
            break;
        case ExportFormat::Xlsx:
            note = exportXlsx(prepared, path, progress);
            break;
        case ExportFormat::Xml:
            exportXml(prepared, path, progress);
            break;
        case ExportFormat::Rtf:
            exportRtf(prepared, path, progress);
            break;
        }
    } catch (const ExportCancelled &) {
        // A cancelled export returns no value, which callers tell apart from an empty note.
        return std::nullopt;
    }
    QStringList notes;
    // Empty notes are skipped, and two notes are joined with ". "; exportedMessage adds the final
    // full stop.
    for (const QString &n : {note, replacedNote(replaced.count())}) {
        if (!n.isEmpty())
            notes << n;
    }
    return notes.join(QStringLiteral(". "));
}

int printReport(const PreparedReport &prepared, QPrinter &printer)
{
    int first = 0;
    int last = prepared.pageCount() - 1;
    // A page range applies only when its start is set. Pages 1-based in the printer become 0-based
    // here: from 3 to 5 on 10 pages prints indices 2 to 4. A "to" of 0 prints just the first page,
    // and a "to" of 20 stops at index 9.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage() - 1;
        last = std::min(last, std::max(first, printer.toPage() - 1));
    }
    // This covers an empty report, where last is -1, and a range starting past the last page; both
    // print nothing.
    if (first > last)
        return 0;
    setPaper(printer, prepared.page);
    printer.setFullPage(true);
    printer.setDocName(prepared.title);
    QPainter painter;
    if (!painter.begin(&printer))
        throw err::PrinterError(QStringLiteral("Printing could not be started."));
    // One font set is shared by every page painted in this job.
    PageFonts fonts;
    for (int i = first; i <= last; ++i) {
        // A new sheet is started before every page except the first.
        if (i > first && !printer.newPage())
            throw err::PrinterError(QStringLiteral("Printing could not be continued."));
        paintPage(painter, prepared, i, printer.resolution(), fonts);
    }
    painter.end();
    return last - first + 1;
}

int printAsked(const PreparedReport &prepared, QPrinter &printer)
{
    // The dialog gets the page count to offer as the range; a cancel sends nothing.
    if (!ui::dialogs().printDialog(printer, prepared.pageCount()))
        return 0;
    return printReport(prepared, printer);
}

QString printedMessage(const QString &title, int pages, const QPrinter &printer)
{
    // Printing to PDF names the output file, and any other output names the printer.
    const QString target = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName()
                                                                         : printer.printerName();
    return QStringLiteral("Printed \"%1\": %2 page(s) sent to %3.")
        .arg(title)
        .arg(pages)
        .arg(target);
}

QString exportedMessage(const QString &title, const QString &path, const QString &note)
{
    const QString done = QStringLiteral("Exported \"%1\" to %2.").arg(title, path);
    // With a note, the text reads "Exported "T" to P. <note>."
    return note.isEmpty() ? done : QStringLiteral("%1 %2.").arg(done, note);
}

QString cancelledMessage(const QString &title)
{
    return QStringLiteral("Export of \"%1\" cancelled: no file was written or replaced.")
        .arg(title);
}

} // namespace report
