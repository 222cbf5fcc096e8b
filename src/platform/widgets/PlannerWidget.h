#pragma once

#include "platform/widgets/PlannerItem.h"
#include "platform/widgets/PlannerItems.h"

#include <QAbstractScrollArea>
#include <QStringList>

#include <vector>

class QPagedPaintDevice;

namespace widgets {

class PlannerPainter;

enum class PlannerHourType {
    Hours24, // 13:30
    AmPm, // 01:30 with PM under it
};

// A week planner: one column (position) per day under a header of captions, one row (cell)
// per entry of a list of times of day, and items laid out in them; items that overlap share
// their position side by side.
//
// The time list holds the start of every row and then the end of the last row, so a list of
// n + 1 times gives n rows; cell k stands for the time of entry k, and the last entry is the cell
// index where an item that runs to the end of the last row ends. An item covers the cells from
// the one holding its start time up to the first cell at or after its end time.
//
// Items can be dragged to other cells (and to another position unless fixed) and stretched at
// their top or bottom edge, snapping to whole rows. When the mouse is released the item takes
// its new times and position first, and then the planner reports the change; nothing of the
// gesture is left in the planner by then, so a handler may put the item back, remove it or
// rebuild every item.
class PlannerWidget : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit PlannerWidget(QWidget *parent = nullptr);
    ~PlannerWidget() override;

    PlannerItems &items() { return m_items; }
    const PlannerItems &items() const { return m_items; }
    // Every item that items().add() makes starts as a copy of this one.
    PlannerItem &defaultItem() { return m_defaultItem; }

    int positions() const { return m_positions; }
    void setPositions(int positions);
    // Caption 0 stands over the time side bar, caption k + 1 over position k.
    const QStringList &headerCaptions() const { return m_captions; }
    void setHeaderCaptions(const QStringList &captions);

    // Times of day in milliseconds since midnight, ascending. Resets the shown and active
    // ranges to the whole list.
    void setTimeList(std::vector<int> msecsSinceMidnight);
    const std::vector<int> &timeList() const { return m_times; }
    int cellCount() const { return m_times.empty() ? 0 : int(m_times.size()) - 1; }
    // The time of day of a cell. Throws err::GeneralError "Invalid cell coordinates" unless
    // the position exists and the cell is an entry of the time list.
    int cellToTime(int position, int cell) const;
    // The cell of a time: its entry when the time is in the list, else the row it falls in.
    int timeToCell(int msecsSinceMidnight) const;
    int itemBegin(const PlannerItem &item) const;
    int itemEnd(const PlannerItem &item) const;

    // Cells from `start` up to `end` are shown; `end` is the boundary below the last row.
    void setDisplayRange(int start, int end);
    int displayStart() const { return m_displayStart; }
    int displayEnd() const { return m_displayEnd; }
    // Rows outside the active range are shaded.
    void setActiveRange(int start, int end);
    int activeStart() const { return m_activeStart; }
    int activeEnd() const { return m_activeEnd; }

    PlannerHourType hourType() const { return m_hourType; }
    void setHourType(PlannerHourType type);
    int rowHeight() const { return m_rowHeight; }
    void setRowHeight(int pixels);
    int sidebarWidth() const { return m_sidebarWidth; }
    void setSidebarWidth(int pixels);
    int headerHeight() const { return m_headerHeight; }
    void setHeaderHeight(int pixels);
    // Room kept free at the right of every position, so that the cells stay reachable.
    int itemGap() const { return m_itemGap; }
    void setItemGap(int pixels);

    PlannerItem *selectedItem() const { return m_selected; }
    // Selects `item` alone; nullptr clears the selection.
    void setSelectedItem(PlannerItem *item);
    // The item under a point of the viewport; foreground items win over background ones.
    PlannerItem *itemAt(const QPoint &viewportPos) const;
    // The side-bar text of a time of day, such as "08:50" or "08:50 AM".
    QString timeText(int msecsSinceMidnight) const;

    // Plain text written above the table of the HTML page.
    void setHtmlPrefix(const QString &text) { m_htmlPrefix = text; }
    const QString &htmlPrefix() const { return m_htmlPrefix; }
    // The shown rows of every position as one HTML page.
    QString toHtml() const;
    // Throws err::FileCreateError when the file cannot be written.
    void saveToHtml(const QString &fileName) const;

    // Lines printed above the planner.
    void setPrintHeader(const QStringList &lines) { m_printHeader = lines; }
    const QStringList &printHeader() const { return m_printHeader; }
    // The print header and every shown row of every position, filling `target`: drawn at the
    // largest scale at which the planner's own layout fits, then widened or given taller rows
    // to take up the rest, so text keeps its proportions and the week uses the whole page.
    void renderPage(QPainter &painter, const QRectF &target) const;
    // One page with renderPage; the device's page layout decides size and orientation.
    void print(QPagedPaintDevice &device) const;

signals:
    void itemMove(widgets::PlannerItem *item, int fromBegin, int fromEnd, int fromPos, int toBegin,
                  int toEnd, int toPos);
    void itemSize(widgets::PlannerItem *item, int position, int fromBegin, int fromEnd, int toBegin,
                  int toEnd);
    // While an item is dragged, each time the cells it would land on change.
    void itemMoving(widgets::PlannerItem *item, int toBegin, int toEnd, int toPos);
    void itemRightClick(widgets::PlannerItem *item);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class PlannerItem;
    friend class PlannerItems;
    friend class PlannerPainter;
    friend class PlannerHtml;

    enum class Gesture { None, Move, SizeStart, SizeEnd };
    struct Drag
    {
        Gesture gesture = Gesture::None;
        PlannerItem *item = nullptr;
        int pressCell = 0;
        int fromBegin = 0;
        int fromEnd = 0;
        int fromPos = 0;
        int toBegin = 0;
        int toEnd = 0;
        int toPos = 0;
    };

    void itemsChanged();
    // Drops every reference to `item` (to every item when null) before it goes.
    void forgetItem(PlannerItem *item);
    // Lanes of the foreground items and each position's items sorted by start; rebuilt only
    // after a change.
    void ensureLayout() const;
    PlannerPainter painterFor(const QRectF &frame, double scrollY) const;
    PlannerPainter viewportPainter() const;
    void updateScrollRange();
    void updateTrack();
    void cancelDrag();

    PlannerItems m_items {*this};
    PlannerItem m_defaultItem;
    int m_positions = 1;
    QStringList m_captions;
    std::vector<int> m_times;
    int m_displayStart = 0;
    int m_displayEnd = 0;
    int m_activeStart = 0;
    int m_activeEnd = 0;
    PlannerHourType m_hourType = PlannerHourType::Hours24;
    int m_rowHeight = 24;
    int m_sidebarWidth = 60;
    int m_headerHeight = 16;
    int m_itemGap = 11;
    PlannerItem *m_selected = nullptr;
    QString m_htmlPrefix;
    QStringList m_printHeader;
    Drag m_drag;

    mutable bool m_layoutDirty = true;
    // Per position: background items, then foreground items, each sorted by start time.
    mutable std::vector<std::vector<PlannerItem *>> m_backgroundByPos;
    mutable std::vector<std::vector<PlannerItem *>> m_foregroundByPos;
};

} // namespace widgets
