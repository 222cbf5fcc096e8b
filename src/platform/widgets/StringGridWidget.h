#pragma once

#include "platform/widgets/ScheduleGridModel.h"

#include <QTableView>

namespace widgets {

// An editable string grid over a ScheduleGridModel: fixed rows and columns are shown shaded
// and cannot be edited, column widths and the row height follow the model, and the model's
// width follows the widget's. The grid owns its model.
class StringGridWidget : public QTableView
{
    Q_OBJECT

public:
    explicit StringGridWidget(QWidget *parent = nullptr);

    ScheduleGridModel &grid() { return *m_grid; }
    const ScheduleGridModel &grid() const { return *m_grid; }

    int currentCol() const;
    int currentRow() const;
    void setCurrentCell(int col, int row);

    // With this on, Tab in the last cell adds a row and continues in its first editable cell.
    void setTabAddsRow(bool on) { m_tabAddsRow = on; }
    bool tabAddsRow() const { return m_tabAddsRow; }

signals:
    // The user finished editing the cell; programmatic changes do not report here.
    void cellEdited(int col, int row);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void resizeEvent(QResizeEvent *event) override;

protected slots:
    void commitData(QWidget *editor) override;

private:
    void applyColumnWidths();

    ScheduleGridModel *m_grid;
    bool m_tabAddsRow = false;
};

} // namespace widgets
