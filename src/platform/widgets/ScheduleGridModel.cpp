/*
 * Holds a string grid as one row-major vector of cells, index row * columns + col, beside per-row
 * vectors (colour, alignment) and per-column vectors (width, alignment). Every resize, insert,
 * remove and move keeps those vectors sized to the current row and column counts. Writers validate
 * their indices with the require* helpers and throw on a miss, while readers return defaults. Each
 * change emits the matching Qt model signals. Column changes also emit columnWidthsChanged so a
 * view can reapply widths. Fixed rows and columns change only background, alignment and
 * editability.
 */
#include "platform/widgets/ScheduleGridModel.h"

#include "platform/errors/Exceptions.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>

namespace widgets {

namespace {

Qt::Alignment toQtAlignment(CellAlignment alignment)
{
    // Left and Default both fall through to left-aligned, vertically centred text.
    switch (alignment) {
    case CellAlignment::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case CellAlignment::Center:
        return Qt::AlignCenter;
    case CellAlignment::Left:
    case CellAlignment::Default:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

} // namespace

ScheduleGridModel::ScheduleGridModel(QObject *parent) : QAbstractTableModel(parent)
{
    // A new grid has the size of a freshly placed one: five by five with one fixed row and column.
    resize(5, 5);
}

void ScheduleGridModel::resize(int rows, int columns)
{
    // Copies the overlapping top-left block into a fresh vector. For example, going from 5x5 to
    // 3x7, old cell (4, 2) at index 14 lands at 2 * 7 + 4 = 18.
    std::vector<Cell> cells(std::size_t(rows) * columns);
    for (int r = 0; r < std::min(rows, m_rows); ++r)
        for (int c = 0; c < std::min(columns, m_columns); ++c)
            cells[std::size_t(r) * columns + c] = std::move(at(c, r));
    m_cells = std::move(cells);
    m_rows = rows;
    m_columns = columns;
    // Existing row colours, widths and alignments keep their places. New rows get no colour, and
    // new columns get width -1 (the default). No model signals are sent here, so callers wrap it.
    m_rowColors.resize(rows);
    m_rowAlign.resize(rows, CellAlignment::Default);
    m_colWidths.resize(columns, -1);
    m_colAlign.resize(columns, CellAlignment::Default);
}

void ScheduleGridModel::setRowCount(int rows)
{
    // Negative counts clamp to 0, and an unchanged count does nothing. Growing from 5 to 8
    // announces rows 5 to 7 as inserted.
    rows = std::max(rows, 0);
    if (rows > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, rows - 1);
        resize(rows, m_columns);
        endInsertRows();
    } else if (rows < m_rows) {
        beginRemoveRows(QModelIndex(), rows, m_rows - 1);
        resize(rows, m_columns);
        endRemoveRows();
    }
}

void ScheduleGridModel::setColumnCount(int columns)
{
    columns = std::max(columns, 0);
    if (columns > m_columns) {
        beginInsertColumns(QModelIndex(), m_columns, columns - 1);
        resize(m_rows, columns);
        endInsertColumns();
    } else if (columns < m_columns) {
        beginRemoveColumns(QModelIndex(), columns, m_columns - 1);
        resize(m_rows, columns);
        endRemoveColumns();
    } else {
        // Returns early so that an unchanged count emits no columnWidthsChanged.
        return;
    }
    emit columnWidthsChanged();
}

int ScheduleGridModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: no index has children.
    return parent.isValid() ? 0 : m_rows;
}

int ScheduleGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

void ScheduleGridModel::setFixedRows(int rows)
{
    // Resets the whole model because the fixed band decides flags and background for every cell it
    // covers. The same applies to setFixedCols.
    beginResetModel();
    m_fixedRows = std::max(rows, 0);
    endResetModel();
}

void ScheduleGridModel::setFixedCols(int columns)
{
    beginResetModel();
    m_fixedCols = std::max(columns, 0);
    endResetModel();
}

bool ScheduleGridModel::contains(int col, int row) const
{
    return col >= 0 && col < m_columns && row >= 0 && row < m_rows;
}

void ScheduleGridModel::requireCell(int col, int row) const
{
    if (!contains(col, row))
        throw err::GeneralError(
            QStringLiteral("Grid index out of range: cell (%1, %2)").arg(col).arg(row));
}

void ScheduleGridModel::requireRow(int row) const
{
    if (row < 0 || row >= m_rows)
        throw err::GeneralError(QStringLiteral("Grid index out of range: row %1").arg(row));
}

void ScheduleGridModel::requireCol(int col) const
{
    if (col < 0 || col >= m_columns)
        throw err::GeneralError(QStringLiteral("Grid index out of range: column %1").arg(col));
}

QString ScheduleGridModel::cell(int col, int row) const
{
    // Reading outside the grid gives an empty string instead of throwing.
    return contains(col, row) ? at(col, row).text : QString();
}

void ScheduleGridModel::setCell(int col, int row, const QString &text)
{
    requireCell(col, row);
    at(col, row).text = text;
    // Qt's index takes (row, column), the reverse of this class's (col, row) order.
    const QModelIndex changed = index(row, col);
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
}

std::optional<ColorNumber> ScheduleGridModel::rowColor(int row) const
{
    return row >= 0 && row < m_rows ? m_rowColors[row] : std::nullopt;
}

void ScheduleGridModel::setRowColor(int row, ColorNumber color)
{
    requireRow(row);
    m_rowColors[row] = color;
    // A grid without columns has no valid index range to report, so no signal is sent.
    if (m_columns > 0)
        emit dataChanged(index(row, 0), index(row, m_columns - 1), {Qt::BackgroundRole});
}

std::optional<ColorNumber> ScheduleGridModel::cellColor(int col, int row) const
{
    return contains(col, row) ? at(col, row).color : std::nullopt;
}

void ScheduleGridModel::setCellColor(int col, int row, ColorNumber color)
{
    requireCell(col, row);
    at(col, row).color = color;
    const QModelIndex changed = index(row, col);
    emit dataChanged(changed, changed, {Qt::BackgroundRole});
}

ColorNumber ScheduleGridModel::effectiveColor(int col, int row) const
{
    // Example: a cell with no colour of its own in a row coloured C shows C, and with neither it
    // shows white.
    if (const auto own = cellColor(col, row))
        return *own;
    return rowColor(row).value_or(colorWhite);
}

int ScheduleGridModel::colWidth(int col) const
{
    // An out-of-range column or a width still at -1 gives the default width.
    if (col < 0 || col >= m_columns || m_colWidths[col] < 0)
        return m_defaultColWidth;
    return m_colWidths[col];
}

void ScheduleGridModel::setColWidth(int col, int width)
{
    requireCol(col);
    // Negative widths clamp to 0, not to -1, so this cannot return a column to the default.
    m_colWidths[col] = std::max(width, 0);
    emit columnWidthsChanged();
}

void ScheduleGridModel::setDefaultColWidth(int width)
{
    m_defaultColWidth = std::max(width, 0);
    // Columns still at -1 follow the default, so views must reapply widths.
    emit columnWidthsChanged();
}

void ScheduleGridModel::setDefaultRowHeight(int height)
{
    m_defaultRowHeight = std::max(height, 0);
    emit defaultRowHeightChanged(m_defaultRowHeight);
}

CellAlignment ScheduleGridModel::fixedAlignCol(int col) const
{
    return col >= 0 && col < m_columns ? m_colAlign[col] : CellAlignment::Default;
}

void ScheduleGridModel::setFixedAlignCol(int col, CellAlignment alignment)
{
    requireCol(col);
    m_colAlign[col] = alignment;
    if (m_rows > 0)
        emit dataChanged(index(0, col), index(m_rows - 1, col), {Qt::TextAlignmentRole});
}

CellAlignment ScheduleGridModel::fixedAlignRow(int row) const
{
    return row >= 0 && row < m_rows ? m_rowAlign[row] : CellAlignment::Default;
}

void ScheduleGridModel::setFixedAlignRow(int row, CellAlignment alignment)
{
    requireRow(row);
    m_rowAlign[row] = alignment;
    if (m_columns > 0)
        emit dataChanged(index(row, 0), index(row, m_columns - 1), {Qt::TextAlignmentRole});
}

void ScheduleGridModel::clearCells()
{
    // Only text, cell colours and row colours are cleared. Column widths and all alignments stay.
    for (Cell &cell : m_cells)
        cell = Cell();
    std::fill(m_rowColors.begin(), m_rowColors.end(), std::nullopt);
    if (m_rows > 0 && m_columns > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
}

QVariant ScheduleGridModel::data(const QModelIndex &index, int role) const
{
    const int col = index.column();
    const int row = index.row();
    if (!index.isValid() || !contains(col, row))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return at(col, row).text;
    case Qt::BackgroundRole:
        // A fixed cell with neither its own nor a row colour takes the application palette's
        // button colour. Other cells fall back through effectiveColor to white.
        if (isFixed(col, row) && !cellColor(col, row) && !rowColor(row))
            return QGuiApplication::palette().button().color();
        return toQColor(effectiveColor(col, row));
    case Qt::TextAlignmentRole:
        // A fixed row's alignment wins over a fixed column's, so the corner cells follow their
        // row.
        if (row < m_fixedRows)
            return QVariant::fromValue(toQtAlignment(fixedAlignRow(row)));
        if (col < m_fixedCols)
            return QVariant::fromValue(toQtAlignment(fixedAlignCol(col)));
        return QVariant::fromValue(toQtAlignment(CellAlignment::Default));
    default:
        return {};
    }
}

bool ScheduleGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the edit role is written, and it goes through setCell so the change is reported like
    // any other.
    if (role != Qt::EditRole || !index.isValid() || !contains(index.column(), index.row()))
        return false;
    setCell(index.column(), index.row(), value.toString());
    return true;
}

Qt::ItemFlags ScheduleGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Fixed cells can be neither selected nor edited.
    if (isFixed(index.column(), index.row()))
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool ScheduleGridModel::insertRows(int row, int count, const QModelIndex &parent)
{
    // row may equal m_rows, which appends.
    if (parent.isValid() || count <= 0 || row < 0 || row > m_rows)
        return false;
    beginInsertRows(parent, row, row + count - 1);
    std::vector<Cell> cells(std::size_t(m_rows + count) * m_columns);
    for (int r = 0; r < m_rows; ++r) {
        // Rows before the insertion point keep their place, and the rest move down by count.
        // Inserting 2 at row 1 in a 5-row grid sends old rows 1 to 4 to rows 3 to 6.
        const int to = r < row ? r : r + count;
        for (int c = 0; c < m_columns; ++c)
            cells[std::size_t(to) * m_columns + c] = std::move(at(c, r));
    }
    m_cells = std::move(cells);
    m_rows += count;
    // New rows get no colour and the default alignment at the same positions.
    m_rowColors.insert(m_rowColors.begin() + row, count, std::nullopt);
    m_rowAlign.insert(m_rowAlign.begin() + row, count, CellAlignment::Default);
    endInsertRows();
    return true;
}

bool ScheduleGridModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || count <= 0 || row < 0 || row + count > m_rows)
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    // In row-major storage the removed rows form one contiguous block, so a single erase drops
    // them.
    const auto first = m_cells.begin() + std::ptrdiff_t(row) * m_columns;
    m_cells.erase(first, first + std::ptrdiff_t(count) * m_columns);
    m_rows -= count;
    m_rowColors.erase(m_rowColors.begin() + row, m_rowColors.begin() + row + count);
    m_rowAlign.erase(m_rowAlign.begin() + row, m_rowAlign.begin() + row + count);
    endRemoveRows();
    return true;
}

bool ScheduleGridModel::insertColumns(int column, int count, const QModelIndex &parent)
{
    if (parent.isValid() || count <= 0 || column < 0 || column > m_columns)
        return false;
    beginInsertColumns(parent, column, column + count - 1);
    const int columns = m_columns + count;
    // Columns are not contiguous in row-major storage, so the whole vector is rebuilt. Inserting 1
    // at column 1 of 3 maps old columns 0, 1, 2 to 0, 2, 3.
    std::vector<Cell> cells(std::size_t(m_rows) * columns);
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < m_columns; ++c)
            cells[std::size_t(r) * columns + (c < column ? c : c + count)] = std::move(at(c, r));
    m_cells = std::move(cells);
    m_columns = columns;
    m_colWidths.insert(m_colWidths.begin() + column, count, -1);
    m_colAlign.insert(m_colAlign.begin() + column, count, CellAlignment::Default);
    endInsertColumns();
    // Sent after the insertion ends, so the view already has the new columns when it applies
    // widths.
    emit columnWidthsChanged();
    return true;
}

bool ScheduleGridModel::removeColumns(int column, int count, const QModelIndex &parent)
{
    if (parent.isValid() || count <= 0 || column < 0 || column + count > m_columns)
        return false;
    beginRemoveColumns(parent, column, column + count - 1);
    const int columns = m_columns - count;
    std::vector<Cell> cells(std::size_t(m_rows) * columns);
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < m_columns; ++c)
            if (c < column || c >= column + count)
                cells[std::size_t(r) * columns + (c < column ? c : c - count)]
                    = std::move(at(c, r));
    m_cells = std::move(cells);
    m_columns = columns;
    m_colWidths.erase(m_colWidths.begin() + column, m_colWidths.begin() + column + count);
    m_colAlign.erase(m_colAlign.begin() + column, m_colAlign.begin() + column + count);
    endRemoveColumns();
    emit columnWidthsChanged();
    return true;
}

void ScheduleGridModel::moveColumn(int from, int to)
{
    // Both ends are validated, so an out-of-range from or to throws before anything moves.
    requireCol(from);
    requireCol(to);
    if (from == to)
        return;
    const int first = std::min(from, to);
    const int last = std::max(from, to);
    // Within [first, last] the moved column goes to the other end and the rest shift by one.
    auto shift = [&](auto begin) {
        // From 1 to 3 turns columns 0 1 2 3 into 0 2 3 1. From 3 to 1 turns them into 0 3 1 2.
        if (from < to)
            std::rotate(begin + first, begin + first + 1, begin + last + 1);
        else
            std::rotate(begin + first, begin + last, begin + last + 1);
    };
    for (int r = 0; r < m_rows; ++r)
        shift(m_cells.begin() + std::ptrdiff_t(r) * m_columns);
    shift(m_colWidths.begin());
    shift(m_colAlign.begin());
    if (m_rows > 0)
        emit dataChanged(index(0, first), index(m_rows - 1, last));
    emit columnWidthsChanged();
}

} // namespace widgets
