#pragma once

class DetailGrid;
class QWidget;

// The grid of the record windows: the data manager's Detail grid (current row kept with the
// data set's, card numbers masked but for their last four characters, security codes hidden)
// without its row-selection column.
DetailGrid *MakeRecordGrid(QWidget *parent);
