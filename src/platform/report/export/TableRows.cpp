#include "platform/report/export/Exports.h"

namespace report {

bool tableRows(const PreparedReport &report, const std::function<void(const QStringList &)> &row)
{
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
    for (const PreparedPage &page : report.pages) {
        for (const PageItem &item : page.items) {
            if (item.column < 0 || item.column >= width)
                continue;
            if (item.row < 0) {
                // A group header reprinted on a new page, within a row that goes on over the
                // break, repeats its value and changes nothing.
                if (groups[item.column] != item.text) {
                    finishRow();
                    groups[item.column] = item.text;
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
