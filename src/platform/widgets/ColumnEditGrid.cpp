/*
 * Keeps the column operations on the grid's model and turns a left press on a title cell into a
 * held column, m_dragColumn, that the release drops onto another column. The data rows below the
 * title row become comma-separated lines, written through QSaveFile so a failed save leaves an
 * existing file as it was.
 */
#include "platform/widgets/ColumnEditGrid.h"

#include "platform/errors/Exceptions.h"

#include <QItemSelection>
#include <QMouseEvent>
#include <QSaveFile>

#include <algorithm>

namespace widgets {

namespace {

// e.g. a"b,c becomes "a""b,c"; text without a comma, quote or line break is returned as it is.
QString commaField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

ColumnEditGrid::ColumnEditGrid(QWidget *parent) : StringGridWidget(parent)
{
    grid().setFixedRows(1);
    grid().setFixedCols(0);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
}

int ColumnEditGrid::focusedColumn() const
{
    // A negative current column, as when no cell is current, gives 0.
    return std::max(currentCol(), 0);
}

void ColumnEditGrid::insertColumn(int col)
{
    // e.g. col 9 with 5 columns appends at 5; a negative col inserts at the front.
    grid().insertColumns(std::clamp(col, 0, grid().columnCount()), 1);
}

void ColumnEditGrid::deleteColumn(int col)
{
    grid().removeColumns(col, 1);
}

void ColumnEditGrid::moveColumn(int from, int to)
{
    grid().moveColumn(from, to);
    selectColumn(to);
}

void ColumnEditGrid::selectColumn(int col)
{
    const ScheduleGridModel &g = grid();
    if (col < 0 || col >= g.columnCount() || g.rowCount() <= g.fixedRows())
        return;
    setCurrentIndex(g.index(g.fixedRows(), col));
    selectionModel()->select(
        QItemSelection(g.index(g.fixedRows(), col), g.index(g.rowCount() - 1, col)),
        QItemSelectionModel::ClearAndSelect);
}

QStringList ColumnEditGrid::commaLines() const
{
    const ScheduleGridModel &g = grid();
    QStringList lines;
    QStringList cells;
    for (int row = g.fixedRows(); row < g.rowCount(); ++row) {
        cells.clear();
        bool empty = true;
        for (int col = 0; col < g.columnCount(); ++col) {
            cells << commaField(g.cell(col, row));
            // An empty cell is never quoted, so `empty` holds only when every cell text is empty.
            empty = empty && cells.last().isEmpty();
        }
        lines << (empty ? QString() : cells.join(QLatin1Char(',')));
    }
    return lines;
}

void ColumnEditGrid::saveToFile(const QString &path) const
{
    QSaveFile file(path);
    QByteArray text;
    for (const QString &line : commaLines())
        text += line.toUtf8() + '\n';
    // Any failing step throws; without commit() the target file is not replaced.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw err::FileCreateError(
            QStringLiteral("Cannot create file \"%1\": %2").arg(path, file.errorString()));
}

int ColumnEditGrid::titleColumnAt(const QPoint &pos) const
{
    const QModelIndex at = indexAt(pos);
    return at.isValid() && at.row() < grid().fixedRows() ? at.column() : -1;
}

void ColumnEditGrid::mousePressEvent(QMouseEvent *event)
{
    // Only a left press on a title cell starts a drag; any other press is the grid's own.
    const int col = event->button() == Qt::LeftButton ? titleColumnAt(event->pos()) : -1;
    if (col < 0) {
        StringGridWidget::mousePressEvent(event);
        return;
    }
    m_dragColumn = col;
    selectColumn(col);
}

void ColumnEditGrid::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragColumn < 0)
        StringGridWidget::mouseMoveEvent(event);
    else
        setCursor(Qt::ClosedHandCursor);
}

void ColumnEditGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragColumn < 0) {
        StringGridWidget::mouseReleaseEvent(event);
        return;
    }
    // Cleared first so the next release goes to the grid again; a drop off the cells or on the
    // same column moves nothing.
    const int from = m_dragColumn;
    m_dragColumn = -1;
    unsetCursor();
    const QModelIndex target = indexAt(event->pos());
    if (target.isValid() && target.column() != from)
        moveColumn(from, target.column());
}

} // namespace widgets
