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
    QStringList cells(width);
    std::int32_t current = -1;
    for (const PreparedPage &page : report.pages) {
        for (const PageItem &item : page.items) {
            if (item.row < 0 || item.column < 0 || item.column >= width)
                continue;
            if (item.row != current) {
                if (current >= 0)
                    row(cells);
                cells = QStringList(width);
                current = item.row;
            }
            // A text that went on over a page break comes in parts, in order.
            cells[item.column] += item.text;
        }
    }
    if (current >= 0)
        row(cells);
    return true;
}

} // namespace report
