#pragma once

#include "platform/report/PreparedReport.h"

#include <QString>
#include <QStringList>

#include <functional>

class QPagedPaintDevice;

// The export filters of prepared reports. Each writes all or nothing and raises
// err::FileCreateError, naming the file and the system's reason, when it cannot. Each tells its
// progress, when given one, before every page (or every few rows of a table) and stops when the
// progress says so, raising ExportCancelled with every file as it was.
namespace report {

// Told that `done` of `total` steps of an export are done; false asks the export to stop.
using ExportProgress = std::function<bool(int done, int total)>;
// What an export stopped by its progress raises; no file was written or replaced.
struct ExportCancelled
{
};
// Tells `progress`, when there is one, how far an export has come; raises ExportCancelled when
// it asks the export to stop.
void tellProgress(const ExportProgress &progress, int done, int total);

void exportPdf(const PreparedReport &report, const QString &path,
               const ExportProgress &progress = {});
// One page after the other, each a box of absolutely placed texts, lines and pictures.
void exportHtml(const PreparedReport &report, const QString &path,
                const ExportProgress &progress = {});
// A report with a table (see tableRows): a heading record, then one record per row. Any other:
// one record per line of texts (texts whose tops are level), across all pages.
void exportCsv(const PreparedReport &report, const QString &path,
               const ExportProgress &progress = {});
// The lines of each page as plain text, pages separated by form feeds.
void exportText(const PreparedReport &report, const QString &path,
                const ExportProgress &progress = {});
// The resolution of a picture export.
inline constexpr double kPngDpi = 150;
// A picture per page; page 1 in `path`, page n in the name with "_n" before the extension; all
// pages or none. A page whose picture would be unreasonably large is refused before it is drawn.
// Returns the files written.
QStringList exportPng(const PreparedReport &report, const QString &path, double dpi = kPngDpi,
                      const ExportProgress &progress = {});
// The file of page `index` (from 0) of a picture export to `path`.
QString pngPagePath(const QString &path, int index);
// One worksheet. A report with a table (see tableRows): a heading row, then one row per row of
// the table, each column as wide as its text on the page (as its longest text, for the host's
// table). Any other: each line of texts a row, page after page, each left edge a column. Plain
// decimal numbers go in as numbers; a text longer than a cell holds is cut. Returns what was
// changed to fit the format ("1 cell was cut to 32,767 characters"), empty when nothing was.
QString exportXlsx(const PreparedReport &report, const QString &path,
                   const ExportProgress &progress = {});
// The pages and their items in the versioned schema described in ExportXml.cpp.
void exportXml(const PreparedReport &report, const QString &path,
               const ExportProgress &progress = {});
// A word-processor document with every text in a frame at its place on its page.
void exportRtf(const PreparedReport &report, const QString &path,
               const ExportProgress &progress = {});

// The report as a table: `row` gets the headings, then the cells of each row in order. The
// host's table (PreparedReport::table) when it gave one; else the texts of the data band
// (PreparedReport::columns), a row per data row (a row without a text in a column has an empty
// cell there). False, and no call, when the report has neither.
bool tableRows(const PreparedReport &report, const std::function<void(const QStringList &)> &row,
               const ExportProgress &progress = {});

// The texts of a page as lines: each line the texts whose tops are level, left to right.
std::vector<std::vector<const PageItem *>> textRows(const PreparedPage &page);

// Sets the device to the report's paper, without margins.
void setPaper(QPagedPaintDevice &device, const PageSetup &page);

} // namespace report
