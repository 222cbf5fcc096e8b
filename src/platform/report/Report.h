#pragma once

#include "platform/report/DataSource.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/Template.h"
#include "platform/report/UserFunction.h"
#include "platform/report/export/Exports.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QPrinter;
class QWidget;

// The report engine as a host program uses it:
//
//   report::Report r;
//   r.registerDataSet("frxDBDataset1", &rows);        // a DataSource, e.g. a DbDataSource
//   r.addFunction({"DIV", "Userfunctions", "function DIV(...)", "...", callable});
//   r.load(path);                                     // keeps the old template on failure
//   r.setVariable("SQL", text);
//   r.showPreview(parent);   or   r.printAsked(printer);   or   r.exportTo(ExportFormat::Pdf,
//   file);
//
// Failures raise the program's exceptions: err::FileOpenError when a template cannot be read,
// err::ParserError when an expression, script or user function fails (the message names the
// object and the expression; nothing is printed or shown), err::FileCreateError when an export
// cannot be written, err::PrinterError when printing fails.
namespace report {

enum class ExportFormat { Pdf, Html, Csv, Text, Png, Xlsx, Xml, Rtf };

class Preparation;

class Report
{
public:
    Report();
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    // The template. Hosts may change it directly (e.g. frame the cells of a grid report).
    Template &reportTemplate() { return m_template; }
    const Template &reportTemplate() const { return m_template; }
    void setTemplate(Template report) { m_template = std::move(report); }
    // An empty template (one A4 page, no bands).
    void clear();
    // Replaces the template by the file's; on failure the template stays as it was.
    void load(const QString &path);
    void save(const QString &path) const;
    // The file the template was loaded from or saved to; empty for a new one.
    QString fileName() const { return m_fileName; }
    // The report's name: the one the host gave, else the template file's name without folder
    // and extension, "Report" for a new one. Prepared reports carry it (the PDF's title, the
    // name an export proposes, the status texts).
    QString title() const;
    // A name for a template whose file name is not meant for the user; loading another template
    // drops it.
    void setTitle(const QString &title) { m_title = title; }
    // The table that exports write for this report in place of its data band's (see
    // TableSource); prepared reports carry it. Loading another template drops it.
    void setTable(std::shared_ptr<const TableSource> table) { m_table = std::move(table); }
    const std::shared_ptr<const TableSource> &table() const { return m_table; }

    // Report variables live in the template ("SQL", "Schedule", ...).
    QString variable(const QString &name) const { return m_template.variable(name); }
    void setVariable(const QString &name, const QString &value);

    // Data sets by name (matched without regard to case). Borrowed: the host keeps them alive
    // while the report runs. Registering a name again replaces the source.
    void registerDataSet(const QString &name, DataSource *source);
    void unregisterDataSet(const QString &name);
    QStringList dataSetNames() const;
    DataSource *dataSet(const QString &name) const;

    // User functions offered to expressions and scripts; a name added again is replaced.
    void addFunction(UserFunction function);
    const std::vector<UserFunction> &functions() const { return m_functions; }

    // How long one expression or script may run before the report stops (milliseconds).
    void setScriptTimeLimit(int msecs) { m_timeLimit = msecs; }
    int scriptTimeLimit() const { return m_timeLimit; }

    // Prepares the whole report.
    PreparedReport prepare();
    // Starts a preparation to be stepped by the caller (the preview does so).
    std::unique_ptr<Preparation> startPreparation();

    // Modal preview of a freshly prepared report; a failure closes it and raises afterwards.
    // `status` stands in the preview's status bar until a print or export replaces it.
    void showPreview(QWidget *parent = nullptr, const QString &status = QString());
    // Prepares, shows the print dialog on `printer` and prints the pages the user chose. The
    // pages sent, 0 when the user cancelled (nothing is sent then).
    int printAsked(QPrinter &printer);
    // Prepares and writes the report; for Png `path` names the first page's file and further
    // pages get "_2", "_3", ... before the extension. Returns what the format made the export
    // change ("1 cell was cut to 32,767 characters"), empty when nothing.
    QString exportTo(ExportFormat format, const QString &path);

    // "Send by mail": the preview offers it when a hook is set; the hook gets a PDF file of the
    // prepared report, which it may attach to a mail. The file is removed when the hook returns.
    using MailHook = std::function<void(const QString &pdfPath)>;
    void setMailHook(MailHook hook) { m_mailHook = std::move(hook); }
    const MailHook &mailHook() const { return m_mailHook; }

private:
    Template m_template;
    QString m_fileName;
    QString m_title;
    std::map<QString, DataSource *> m_dataSets;
    std::vector<UserFunction> m_functions;
    int m_timeLimit = 5000;
    MailHook m_mailHook;
    std::shared_ptr<const TableSource> m_table;
};

// Writes an already prepared report; returns what the format made the export change (texts cut,
// characters it cannot hold replaced by U+FFFD), empty when nothing.
QString exportReport(const PreparedReport &prepared, ExportFormat format, const QString &path);
// The same, telling `progress` how far it has come (see ExportProgress); nothing, with every file
// as it was, when the progress stopped it.
std::optional<QString> exportReport(const PreparedReport &prepared, ExportFormat format,
                                    const QString &path, const ExportProgress &progress);
// Prints the pages of the printer's page range (all when it has none); returns how many.
int printReport(const PreparedReport &prepared, QPrinter &printer);
// The print dialog, then printReport; 0 when the user cancelled.
int printAsked(const PreparedReport &prepared, QPrinter &printer);

// What a window's status bar says once a job is done.
QString printedMessage(const QString &title, int pages, const QPrinter &printer);
// `note`: what the export changed to fit its format, said after the rest.
QString exportedMessage(const QString &title, const QString &path, const QString &note = {});
// What it says when the user cancelled an export.
QString cancelledMessage(const QString &title);

} // namespace report
