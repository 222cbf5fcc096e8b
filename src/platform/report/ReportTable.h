#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/Template.h"

#include <vector>

// A report read as a table, as spreadsheet and CSV exports write it: one column per text of the
// first data band, left to right, headed by the text above it in the band that heads the data
// (the nearest title, page header or group header before the data band with texts over the
// columns), or by the field the text prints where no heading stands above it.
namespace report {

struct TableLayout
{
    int band = -1; // the data band; -1 when the report has none with texts
    std::vector<int> objects; // the band's texts, by column
    std::vector<TableColumn> columns;
};

TableLayout tableLayout(const Template &report);

} // namespace report
