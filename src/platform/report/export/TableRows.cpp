#include "platform/report/export/Exports.h"

#include <algorithm>

namespace report {

namespace {

// Rows of the host's table written between two reports of progress.
constexpr std::size_t kRowsPerStep = 200;

void hostRows(const TableSource &table, const std::function<void(const QStringList &)> &row,
              const ExportProgress &progress)
{
    row(table.headings());
    const std::size_t count = table.rowCount();
    for (std::size_t i = 0; i < count; ++i) {
        if (i % kRowsPerStep == 0)
            tellProgress(progress, int(i / kRowsPerStep), int(count / kRowsPerStep + 1));
        row(table.row(i));
    }
}

} // namespace

bool tableRows(const PreparedReport &report, const std::function<void(const QStringList &)> &row,
               const ExportProgress &progress)
{
    if (report.table) {
        hostRows(*report.table, row, progress);
        return true;
    }
    if (report.columns.empty())
        return false;
    QStringList headings;
    for (const TableColumn &column : report.columns)
        headings << column.heading;
    row(headings);
    const qsizetype width = qsizetype(report.columns.size());
    QStringList groups(width); // the values of the groups the rows are in
    QStringList cells;
    std::int32_t current = -1;
    const auto finishRow = [&] {
        if (current >= 0)
            row(cells);
        current = -1;
    };
    for (int p = 0; p < report.pageCount(); ++p) {
        tellProgress(progress, p, report.pageCount());
        const PreparedPage page = report.pages[std::size_t(p)];
        for (const PageItem &item : page.items) {
            if (item.column < 0 || item.column >= width)
                continue;
            if (item.row < 0) {
                // A group's text split into its fields fills a column per field.
                const std::vector<QString> values
                    = item.cells.empty() ? std::vector<QString> {item.text} : item.cells;
                const qsizetype used = std::min(qsizetype(values.size()), width - item.column);
                // A group header reprinted on a new page, within a row that goes on over the
                // break, repeats its values and changes nothing.
                for (qsizetype v = 0; v < used; ++v) {
                    if (groups[item.column + v] != values[std::size_t(v)]) {
                        finishRow();
                        groups[item.column + v] = values[std::size_t(v)];
                    }
                }
                continue;
            }
            if (item.row != current) {
                finishRow();
                cells = groups; // the data's own columns are empty there
                current = item.row;
            }
            // A text that went on over a page break comes in parts, in order.
            cells[item.column] += item.text;
        }
    }
    finishRow();
    return true;
}

} // namespace report
