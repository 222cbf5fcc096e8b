// The spreadsheet export: one worksheet holding the prepared report's texts in cells by their
// position. Each line of texts (texts whose tops are level) becomes a row, page after page; each
// distinct left edge becomes a column. Texts that read as plain decimal numbers become numbers.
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

QString writeWorkbook(const PreparedReport &report, const QString &file)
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

    const std::vector<float> edges = columnEdges(report);
    std::vector<double> widths(edges.size(), 0);
    lxw_error error = LXW_NO_ERROR;
    lxw_row_t row = 0;
    for (const PreparedPage &page : report.pages) {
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
            for (std::size_t c = 0; c < cells.size() && !error; ++c) {
                const QString cell = exportableText(cells[c]);
                double value = 0;
                if (cell.isEmpty())
                    continue;
                error = isNumber(cell, value)
                    ? worksheet_write_number(sheet, row, lxw_col_t(c), value, nullptr)
                    : worksheet_write_string(sheet, row, lxw_col_t(c), cell.toUtf8().constData(),
                                             cell.contains(QLatin1Char('\n')) ? wrapped : nullptr);
            }
            if (error) {
                workbook_close(book);
                return failure(error);
            }
            ++row;
        }
    }
    for (std::size_t c = 0; c < widths.size(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c),
                             std::clamp(widths[c] / kMmPerColumnUnit, 1.0, kMaxColumnUnits),
                             nullptr);
    error = workbook_close(book);
    return error ? failure(error) : QString();
}

} // namespace

void exportXlsx(const PreparedReport &report, const QString &path)
{
    ExportFile file(path);
    // The library writes a file of its own: it goes to a private folder and is then copied into
    // the export file, whose every write and commit are checked.
    const QTemporaryDir folder;
    if (!folder.isValid())
        file.fail(folder.errorString());
    const QString workbook = folder.filePath(QStringLiteral("report.xlsx"));
    const QString failure = writeWorkbook(report, workbook);
    if (!failure.isEmpty())
        file.fail(failure);
    QFile written(workbook);
    if (!written.open(QIODevice::ReadOnly))
        file.fail(written.errorString());
    while (!written.atEnd())
        file.write(written.read(1 << 16));
    file.commit();
}

} // namespace report
