#pragma once

#include "platform/widgets/StringGridWidget.h"

#include <QString>
#include <QStringList>

namespace widgets {

// A string grid whose columns the user rearranges: one fixed title row, no fixed column, columns
// inserted, deleted and moved (by dragging a title cell onto another column). A press on a title
// cell selects that column's data cells. The data rows are saved as comma-separated lines.
class ColumnEditGrid : public StringGridWidget
{
    Q_OBJECT

public:
    explicit ColumnEditGrid(QWidget *parent = nullptr);

    // The column of the focused cell, 0 when no cell has the focus.
    int focusedColumn() const;
    void insertColumn(int col);
    void deleteColumn(int col);
    void moveColumn(int from, int to);
    // Selects the data cells of `col`.
    void selectColumn(int col);

    // One line per data row, the cells joined by ","; a cell holding a comma, a double quote or
    // a line break is enclosed in double quotes with its inner quotes doubled. A row whose cells
    // are all empty gives an empty line, so line n of the text is always data row n.
    QStringList commaLines() const;
    // Writes commaLines() to `path` as UTF-8; throws err::FileCreateError when it cannot.
    void saveToFile(const QString &path) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int titleColumnAt(const QPoint &pos) const;

    int m_dragColumn = -1;
};

} // namespace widgets
