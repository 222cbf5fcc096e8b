// The spreadsheet export: one worksheet. A report with a table (the host's, or its data band's)
// gives a heading row and one row per row of the table. Any other holds its texts in cells by their
// position: each line of texts (texts whose tops are level) becomes a row, page after page, each
// distinct left edge a column. Texts that read as plain decimal numbers become numbers.
#include "platform/report/export/ExportFile.h"
#include "platform/report/export/ExportText.h"
#include "platform/report/export/Exports.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace report {
namespace {

// Left edges closer than this share a column.
constexpr float kColumnTolerance = 0.5f;
// Millimetres per unit of a spreadsheet's column width (one digit of the default font).
constexpr double kMmPerColumnUnit = 1.9;
constexpr double kMaxColumnUnits = 80;
// The most characters a cell holds.
constexpr qsizetype kMaxCellCharacters = 32767;

// The left edges of the report's texts, sorted, close ones merged.
std::vector<float> columnEdges(const PreparedReport &report)
{
    std::vector<float> edges;
    for (const PreparedPage &page : report.pages) {
        for (const PageItem &item : page.items) {
            if (item.kind == ItemKind::Text)
                edges.push_back(item.x);
        }
    }
    std::sort(edges.begin(), edges.end());
    std::vector<float> merged;
    for (float x : edges) {
        if (merged.empty() || x - merged.back() >= kColumnTolerance)
            merged.push_back(x);
    }
    return merged;
}

int columnOf(const std::vector<float> &edges, float x)
{
    const auto at = std::upper_bound(edges.begin(), edges.end(), x + kColumnTolerance / 2);
    return std::max(0, int(at - edges.begin()) - 1);
}

// Plain decimal numbers only: "12", "-3.5", "0.25". Codes with leading zeros ("007") and texts
// with thousands separators stay texts, as a reader would expect of a class code or an id.
bool isNumber(const QString &text, double &value)
{
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]{0,14})(\\.[0-9]+)?$"));
    if (!number.match(text).hasMatch())
        return false;
    bool ok = false;
    value = text.toDouble(&ok);
    return ok;
}

// A worksheet name as spreadsheets accept it: at most 31 characters, none of []:*?/\.
QString sheetName(const QString &title)
{
    QString name = title;
    name.remove(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")));
    name = name.left(31);
    // A character past U+FFFF is kept whole or not at all.
    if (!name.isEmpty() && name.back().isHighSurrogate())
        name.chop(1);
    name = name.trimmed();
    return name.isEmpty() ? QStringLiteral("Report") : name;
}

QString failure(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

// Writes rows of cells into a worksheet, each text cut at what a cell holds.
class SheetRows
{
public:
    SheetRows(lxw_worksheet *sheet, lxw_format *wrapped) : m_sheet(sheet), m_wrapped(wrapped) { }

    // False once a write failed; error() says why.
    bool add(const std::vector<QString> &cells)
    {
        for (std::size_t c = 0; c < cells.size() && !m_error; ++c) {
            QString cell = exportableText(cells[c]);
            double value = 0;
            if (cell.isEmpty())
                continue;
            if (isNumber(cell, value)) {
                m_error = worksheet_write_number(m_sheet, m_row, lxw_col_t(c), value, nullptr);
                continue;
            }
            if (cell.size() > kMaxCellCharacters) {
                // Never half a character: a surrogate pair stays whole or goes.
                cell.truncate(cell.at(kMaxCellCharacters).isLowSurrogate() ? kMaxCellCharacters - 1
                                                                           : kMaxCellCharacters);
                ++m_cut;
            }
            m_error
                = worksheet_write_string(m_sheet, m_row, lxw_col_t(c), cell.toUtf8().constData(),
                                         cell.contains(QLatin1Char('\n')) ? m_wrapped : nullptr);
        }
        ++m_row;
        return !m_error;
    }
    lxw_error error() const { return m_error; }
    int cut() const { return m_cut; }

private:
    lxw_worksheet *m_sheet;
    lxw_format *m_wrapped;
    lxw_row_t m_row = 0;
    lxw_error m_error = LXW_NO_ERROR;
    int m_cut = 0;
};

void setUnits(lxw_worksheet *sheet, std::size_t column, double units)
{
    worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column),
                         std::clamp(units, 1.0, kMaxColumnUnits), nullptr);
}

void setWidth(lxw_worksheet *sheet, std::size_t column, double mm)
{
    setUnits(sheet, column, mm / kMmPerColumnUnit);
}

// The report's table: the headings, then a row per row of the table.
void writeTable(const PreparedReport &report, lxw_worksheet *sheet, SheetRows &rows,
                const ExportProgress &progress)
{
    // The host's table has no width on the page: each column gets room for its longest text.
    std::vector<qsizetype> longest;
    tableRows(
        report,
        [&](const QStringList &cells) {
            if (rows.error())
                return;
            rows.add(std::vector<QString>(cells.begin(), cells.end()));
            longest.resize(std::max(longest.size(), std::size_t(cells.size())), 0);
            for (qsizetype c = 0; c < cells.size(); ++c)
                longest[std::size_t(c)] = std::max(longest[std::size_t(c)], cells[c].size());
        },
        progress);
    if (report.table) {
        for (std::size_t c = 0; c < longest.size(); ++c)
            setUnits(sheet, c, double(longest[c] + 2));
        return;
    }
    for (std::size_t c = 0; c < report.columns.size(); ++c)
        setWidth(sheet, c, report.columns[c].width);
}

// The texts by position: a row per line of texts, a column per left edge.
void writePages(const PreparedReport &report, lxw_worksheet *sheet, SheetRows &rows,
                const ExportProgress &progress)
{
    const std::vector<float> edges = columnEdges(report);
    std::vector<double> widths(edges.size(), 0);
    for (int p = 0; p < report.pageCount(); ++p) {
        tellProgress(progress, p, report.pageCount());
        // The lines point into the page, which lives as long as they do.
        const PreparedPage page = report.pages[std::size_t(p)];
        for (const auto &line : textRows(page)) {
            // Texts that fall into one column are joined, so none is lost.
            std::vector<QString> cells(edges.size());
            for (const PageItem *item : line) {
                const int column = columnOf(edges, item->x);
                QString &cell = cells[std::size_t(column)];
                cell += (cell.isEmpty() ? QString() : QStringLiteral(" ")) + item->text;
                widths[std::size_t(column)]
                    = std::max(widths[std::size_t(column)], double(item->width));
            }
            if (!rows.add(cells))
                return;
        }
    }
    for (std::size_t c = 0; c < widths.size(); ++c)
        setWidth(sheet, c, widths[c]);
}

// Writes the workbook; the failure's reason, empty when it was written. `cut` gets the number
// of texts cut to fit their cells.
QString writeWorkbook(const PreparedReport &report, const QString &file, int &cut,
                      const ExportProgress &progress)
{
    lxw_workbook_options options {};
    // Rows go out to the file as they are written, so a long report stays small in memory.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(file).constData(), &options);
    if (!book)
        return QStringLiteral("The workbook could not be started.");
    const QString cleanTitle = exportableText(report.title);
    QByteArray title = cleanTitle.toUtf8();
    QByteArray author = QByteArrayLiteral("Kestrova");
    lxw_doc_properties properties {};
    properties.title = title.data();
    properties.author = author.data();
    workbook_set_properties(book, &properties);
    lxw_worksheet *sheet = workbook_add_worksheet(book, sheetName(cleanTitle).toUtf8().constData());
    if (!sheet) {
        workbook_close(book);
        return QStringLiteral("The worksheet could not be added.");
    }
    lxw_format *wrapped = workbook_add_format(book);
    format_set_text_wrap(wrapped);
    format_set_align(wrapped, LXW_ALIGN_VERTICAL_TOP);

    SheetRows rows(sheet, wrapped);
    try {
        if (report.columns.empty() && !report.table)
            writePages(report, sheet, rows, progress);
        else
            writeTable(report, sheet, rows, progress);
    } catch (const ExportCancelled &) {
        // The library's own files go with their folder.
        workbook_close(book);
        throw;
    }
    if (rows.error()) {
        workbook_close(book);
        return failure(rows.error());
    }
    cut = rows.cut();
    const lxw_error error = workbook_close(book);
    return error ? failure(error) : QString();
}

} // namespace

QString exportXlsx(const PreparedReport &report, const QString &path,
                   const ExportProgress &progress)
{
    ExportFile file(path);
    // The library writes a file of its own: it goes to a private folder and is then copied into
    // the export file, whose every write and commit are checked.
    const QTemporaryDir folder;
    if (!folder.isValid())
        file.fail(folder.errorString());
    const QString workbook = folder.filePath(QStringLiteral("report.xlsx"));
    int cut = 0;
    const QString failure = writeWorkbook(report, workbook, cut, progress);
    if (!failure.isEmpty())
        file.fail(failure);
    QFile written(workbook);
    if (!written.open(QIODevice::ReadOnly))
        file.fail(written.errorString());
    while (!written.atEnd())
        file.write(written.read(1 << 16));
    file.commit();
    if (cut == 0)
        return {};
    return cut == 1 ? QStringLiteral("1 cell was cut to 32,767 characters")
                    : QStringLiteral("%1 cells were cut to 32,767 characters").arg(cut);
}

} // namespace report
