#pragma once

#include "platform/widgets/ColorNumber.h"

#include <QAbstractTableModel>
#include <QString>

#include <optional>
#include <vector>

namespace widgets {

// Alignment of the text in a fixed row or column; Default leaves it to the grid (left).
enum class CellAlignment { Default, Left, Right, Center };

// The cells of a string grid: text, a brush colour per row and per cell, column widths and the
// alignment of the fixed rows and columns. The program fills many grids that nobody sees (the
// schedule grids behind the CSV export and the reports), so the model works without a view;
// StringGridWidget shows and edits one.
//
// Cells are addressed (column, row), the order in which the program's routines name them.
// Reading outside the grid gives an empty text and no colour; writing outside it throws
// err::GeneralError, since it always means a caller lost track of the grid's size.
class ScheduleGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ScheduleGridModel(QObject *parent = nullptr);

    // Growing keeps every cell; shrinking drops the cells, colours and widths beyond the edge.
    void setRowCount(int rows);
    void setColumnCount(int columns);
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;

    int fixedRows() const { return m_fixedRows; }
    void setFixedRows(int rows);
    int fixedCols() const { return m_fixedCols; }
    void setFixedCols(int columns);

    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString &text);

    std::optional<ColorNumber> rowColor(int row) const;
    void setRowColor(int row, ColorNumber color);
    std::optional<ColorNumber> cellColor(int col, int row) const;
    void setCellColor(int col, int row, ColorNumber color);
    // The colour a cell shows: its own colour, else its row's, else white.
    ColorNumber effectiveColor(int col, int row) const;

    int colWidth(int col) const;
    void setColWidth(int col, int width);
    int defaultColWidth() const { return m_defaultColWidth; }
    void setDefaultColWidth(int width);
    int defaultRowHeight() const { return m_defaultRowHeight; }
    void setDefaultRowHeight(int height);
    // The width in pixels the grid is laid out for; a shown grid keeps it equal to the widget's.
    int width() const { return m_width; }
    void setWidth(int width) { m_width = width; }

    CellAlignment fixedAlignCol(int col) const;
    void setFixedAlignCol(int col, CellAlignment alignment);
    CellAlignment fixedAlignRow(int row) const;
    void setFixedAlignRow(int row, CellAlignment alignment);

    // Empties every cell and forgets every row and cell colour; sizes stay.
    void clearCells();

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Row insertion and removal move the row colours with their rows.
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    // Column insertion, removal and moves carry the widths and fixed-row alignments along.
    bool insertColumns(int column, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeColumns(int column, int count, const QModelIndex &parent = QModelIndex()) override;
    // Puts column `from` at position `to`; the columns between shift by one towards `from`.
    void moveColumn(int from, int to);

signals:
    void columnWidthsChanged();
    void defaultRowHeightChanged(int height);

private:
    struct Cell
    {
        QString text;
        std::optional<ColorNumber> color;
    };

    bool contains(int col, int row) const;
    void requireCell(int col, int row) const;
    void requireRow(int row) const;
    void requireCol(int col) const;
    Cell &at(int col, int row) { return m_cells[std::size_t(row) * m_columns + col]; }
    const Cell &at(int col, int row) const { return m_cells[std::size_t(row) * m_columns + col]; }
    bool isFixed(int col, int row) const { return row < m_fixedRows || col < m_fixedCols; }
    void resize(int rows, int columns);

    int m_rows = 0;
    int m_columns = 0;
    int m_fixedRows = 1;
    int m_fixedCols = 1;
    int m_defaultColWidth = 64;
    int m_defaultRowHeight = 24;
    int m_width = 0;
    std::vector<Cell> m_cells;
    std::vector<std::optional<ColorNumber>> m_rowColors;
    std::vector<int> m_colWidths; // -1: the default width
    std::vector<CellAlignment> m_colAlign;
    std::vector<CellAlignment> m_rowAlign;
};

} // namespace widgets
