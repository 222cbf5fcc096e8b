/*
 * Shows a ScheduleGridModel it creates and owns in a table view with hidden headers and a fixed
 * row height. The constructor connects model signals so column widths and row height follow the
 * model. The resize handler pushes the widget's width back into the model. Tab in the last cell
 * can append a row, and editor commits are reported as cellEdited in (col, row) order.
 */
#include "platform/widgets/StringGridWidget.h"

#include <QHeaderView>

namespace widgets {

StringGridWidget::StringGridWidget(QWidget *parent)
    : QTableView(parent), m_grid(new ScheduleGridModel(this))
{
    setModel(m_grid);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Rows are not user-resizable; their height comes from the model's default row height.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(m_grid->defaultRowHeight());
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setTabKeyNavigation(true);
    connect(m_grid, &ScheduleGridModel::columnWidthsChanged, this,
            &StringGridWidget::applyColumnWidths);
    connect(m_grid, &ScheduleGridModel::defaultRowHeightChanged, this,
            [this](int height) { verticalHeader()->setDefaultSectionSize(height); });
    // Newly inserted columns receive their model widths as well.
    connect(m_grid, &QAbstractItemModel::columnsInserted, this,
            &StringGridWidget::applyColumnWidths);
    // Applies the initial widths, five columns at the default width for a new model.
    applyColumnWidths();
}

void StringGridWidget::applyColumnWidths()
{
    for (int col = 0; col < m_grid->columnCount(); ++col)
        setColumnWidth(col, m_grid->colWidth(col));
}

int StringGridWidget::currentCol() const
{
    // Without a current cell both getters give -1.
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

int StringGridWidget::currentRow() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void StringGridWidget::setCurrentCell(int col, int row)
{
    // Converts the class's (col, row) order to the model's (row, column).
    setCurrentIndex(m_grid->index(row, col));
}

// Tab reaches here both from the grid and from an open cell editor.
QModelIndex StringGridWidget::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const bool lastCell
        = currentRow() == m_grid->rowCount() - 1 && currentCol() == m_grid->columnCount() - 1;
    if (m_tabAddsRow && cursorAction == MoveNext && lastCell) {
        // Appends one row through the model's insertRows at the end.
        m_grid->insertRow(m_grid->rowCount());
        // The cursor lands in the new row's first editable column. With one fixed column that is
        // column 1.
        return m_grid->index(m_grid->rowCount() - 1, m_grid->fixedCols());
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

void StringGridWidget::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // The base class handles the resize first, then the model's width is kept equal to the
    // widget's.
    m_grid->setWidth(width());
}

void StringGridWidget::commitData(QWidget *editor)
{
    // The base class writes the editor's value into the model through setData first. The current
    // index is then taken as the edited cell. Changes made through setCell never pass here.
    QTableView::commitData(editor);
    const QModelIndex edited = currentIndex();
    if (edited.isValid())
        emit cellEdited(edited.column(), edited.row());
}

} // namespace widgets
