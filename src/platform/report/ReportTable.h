#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/Template.h"

#include <vector>

// A report read as a table, as spreadsheet and CSV exports write it: one column per text of the
// first data band that can print something, left to right, headed by the text above it in the
// band that heads the data (the nearest title, page header or group header before the data band
// with texts over the columns), or by the field the text prints where no heading stands above
// it. The values its group headers print come first, so every row keeps its group: a group's
// text gives a column per field it prints ("Term: [Term]  Days: [Days]" gives Term and Days),
// headed by the words before the field, or one column when a script writes it.
namespace report {

struct TableCell
{
    int band = -1;
    int object = -1;
    int part = -1; // the object's field (counted from 0) that fills the column; -1 its whole text
};

struct TableLayout
{
    int band = -1; // the data band; -1 when the report has none with texts
    std::vector<TableCell> cells; // the texts of the group headers and the data band, by column
    std::vector<TableColumn> columns;
};

TableLayout tableLayout(const Template &report);

} // namespace report
