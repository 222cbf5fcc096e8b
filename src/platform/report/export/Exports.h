#pragma once

#include "platform/report/PreparedReport.h"

#include <QString>
#include <QStringList>

#include <functional>

class QPagedPaintDevice;

// The export filters of prepared reports. Each writes all or nothing and raises
// err::FileCreateError, naming the file and the system's reason, when it cannot.
namespace report {

void exportPdf(const PreparedReport &report, const QString &path);
// One page after the other, each a box of absolutely placed texts, lines and pictures.
void exportHtml(const PreparedReport &report, const QString &path);
// A report with a table (PreparedReport::columns): a heading record, then one record per data
// row. Any other: one record per line of texts (texts whose tops are level), across all pages.
void exportCsv(const PreparedReport &report, const QString &path);
// The lines of each page as plain text, pages separated by form feeds.
void exportText(const PreparedReport &report, const QString &path);
// A picture per page; page 1 in `path`, page n in the name with "_n" before the extension; all
// pages or none. A page whose picture would be unreasonably large is refused before it is drawn.
// Returns the files written.
QStringList exportPng(const PreparedReport &report, const QString &path, double dpi = 150);
// The file of page `index` (from 0) of a picture export to `path`.
QString pngPagePath(const QString &path, int index);
// One worksheet. A report with a table (PreparedReport::columns): a heading row, then one row
// per data row, each column as wide as its text on the page. Any other: each line of texts a
// row, page after page, each left edge a column. Plain decimal numbers go in as numbers; a text
// longer than a cell holds is cut. Returns what was changed to fit the format ("1 cell was cut
// to 32,767 characters"), empty when nothing was.
QString exportXlsx(const PreparedReport &report, const QString &path);
// The pages and their items in the versioned schema described in ExportXml.cpp.
void exportXml(const PreparedReport &report, const QString &path);
// A word-processor document with every text in a frame at its place on its page.
void exportRtf(const PreparedReport &report, const QString &path);

// The report as a table: `row` gets the headings, then the cells of each data row in order (a
// row without a text in a column has an empty cell there). False, and no call, when the report
// has no table.
bool tableRows(const PreparedReport &report, const std::function<void(const QStringList &)> &row);

// The texts of a page as lines: each line the texts whose tops are level, left to right.
std::vector<std::vector<const PageItem *>> textRows(const PreparedPage &page);

// Sets the device to the report's paper, without margins.
void setPaper(QPagedPaintDevice &device, const PageSetup &page);

} // namespace report
