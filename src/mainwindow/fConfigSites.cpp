// The options dialog's site editor: the grid's keys, pointer and edits, and its pop-up menu.
#include "mainwindow/fConfig.h"

#include "platform/widgets/StringGridWidget.h"

#include <QItemSelectionModel>

#include <algorithm>

namespace {

constexpr int kNameColumn = 0;

} // namespace

void TfrmConfig::sgrdSitesKeyDown(int key)
{
    widgets::ScheduleGridModel &grid = sgrdSites->grid();
    const int current = sgrdSites->currentRow();
    // Down on the last row, with its name cell filled, adds a row and moves to it. With 3 rows and
    // the cursor on row 2, the grid grows to 4 rows and the cursor goes to row 3.
    if (key != Qt::Key_Down || current != grid.rowCount() - 1
        || grid.cell(kNameColumn, current).isEmpty())
        return;
    grid.setRowCount(grid.rowCount() + 1);
    sgrdSites->setCurrentCell(std::max(0, sgrdSites->currentCol()), grid.rowCount() - 1);
}

void TfrmConfig::sgrdSitesMouseDown(const QPoint &pos)
{
    const QModelIndex cell = sgrdSites->indexAt(pos);
    // So that the pop-up menu acts on the row under the pointer.
    if (cell.isValid() && cell.row() >= sgrdSites->grid().fixedRows())
        sgrdSites->setCurrentCell(cell.column(), cell.row());
}

void TfrmConfig::sgrdSitesAfterEdit()
{
    SitesModified = true;
}

void TfrmConfig::Delete1Click()
{
    widgets::ScheduleGridModel &grid = sgrdSites->grid();
    const int row = sgrdSites->currentRow();
    if (row < grid.fixedRows())
        return;
    for (int col = 0; col < grid.columnCount(); ++col)
        grid.setCell(col, row, QString());
    // With 2 rows or fewer the row is only blanked. Otherwise one row is removed, the topmost of
    // the current and selected rows, never a fixed row.
    if (grid.rowCount() > 2) {
        int top = row;
        const QModelIndexList selected = sgrdSites->selectionModel()->selectedIndexes();
        for (const QModelIndex &index : selected)
            top = std::min(top, index.row());
        grid.removeRows(std::max(top, grid.fixedRows()), 1);
    }
    sgrdSites->setCurrentCell(std::max(0, sgrdSites->currentCol()),
                              std::min(row, grid.rowCount() - 1));
    sgrdSites->viewport()->update();
    SitesModified = true;
}

void TfrmConfig::Insert1Click()
{
    widgets::ScheduleGridModel &grid = sgrdSites->grid();
    // Inserts a blank row above the current one, never among the fixed rows; SitesModified is left
    // as it was.
    grid.insertRows(std::max(sgrdSites->currentRow(), grid.fixedRows()), 1);
}
