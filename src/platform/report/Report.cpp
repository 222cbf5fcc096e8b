#include "platform/report/Report.h"

#include "platform/errors/Exceptions.h"
#include "platform/report/Exports.h"
#include "platform/report/PagePainter.h"
#include "platform/report/Preparation.h"
#include "platform/report/PreviewWindow.h"
#include "platform/report/TemplateFile.h"

#include <QPainter>
#include <QPrinter>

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
}

void Report::load(const QString &path)
{
    m_template = loadTemplate(path);
    m_fileName = path;
}

void Report::save(const QString &path) const
{
    saveTemplate(m_template, path);
}

void Report::setVariable(const QString &name, const QString &value)
{
    m_template.setVariable(name, value);
}

void Report::registerDataSet(const QString &name, DataSource *source)
{
    unregisterDataSet(name);
    m_dataSets[name] = source;
}

void Report::unregisterDataSet(const QString &name)
{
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
    return std::make_unique<Preparation>(m_template, m_dataSets, m_functions, m_timeLimit);
}

PreparedReport Report::prepare()
{
    std::unique_ptr<Preparation> run = startPreparation();
    while (run->step(kRowsPerStep)) { }
    if (!run->needsPageCount())
        return run->takeReport();
    // A calculation with the page count: lay out again, now that the count is known.
    const int total = run->report().pageCount();
    run.reset();
    Preparation counted(m_template, m_dataSets, m_functions, m_timeLimit, total);
    while (counted.step(kRowsPerStep)) { }
    return counted.takeReport();
}

void Report::showPreview(QWidget *parent)
{
    PreviewWindow window(*this, parent);
    window.run();
}

void Report::print(QPrinter &printer)
{
    printReport(prepare(), printer);
}

void Report::exportTo(ExportFormat format, const QString &path)
{
    exportReport(prepare(), format, path);
}

void exportReport(const PreparedReport &prepared, ExportFormat format, const QString &path)
{
    switch (format) {
    case ExportFormat::Pdf:
        exportPdf(prepared, path);
        break;
    case ExportFormat::Html:
        exportHtml(prepared, path);
        break;
    case ExportFormat::Csv:
        exportCsv(prepared, path);
        break;
    case ExportFormat::Text:
        exportText(prepared, path);
        break;
    case ExportFormat::Png:
        exportPng(prepared, path);
        break;
    }
}

void printReport(const PreparedReport &prepared, QPrinter &printer)
{
    setPaper(printer, prepared.page);
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        throw err::PrinterError(QStringLiteral("Printing could not be started."));
    for (int i = 0; i < prepared.pageCount(); ++i) {
        if (i > 0 && !printer.newPage())
            throw err::PrinterError(QStringLiteral("Printing could not be continued."));
        paintPage(painter, prepared, i, printer.resolution());
    }
    painter.end();
}

} // namespace report
