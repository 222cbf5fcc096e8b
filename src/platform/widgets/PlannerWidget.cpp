/*
 * Holds a planner's settings and items and turns mouse presses into item moves and stretches. Item
 * changes only mark the layout dirty; ensureLayout sorts items into per-position buckets and
 * assigns lanes before painting or hit testing, and all geometry goes through a PlannerPainter
 * made for the viewport. A drag lives in m_drag from press to release or cancel. The press fixes
 * the original cells, each move recomputes the target cells and repaints the old and new track,
 * and the release writes the item before emitting a signal.
 */
#include "platform/widgets/PlannerWidget.h"

#include "platform/errors/Exceptions.h"
#include "platform/widgets/PlannerLanes.h"
#include "platform/widgets/PlannerPainter.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace widgets {

namespace {

// How close to an item's top or bottom edge a press starts stretching instead of moving.
constexpr int kEdgePixels = 4;

// Earlier start comes first, and ties go to the earlier end; assignLanes needs this order by
// start.
bool startsBefore(const PlannerItem *a, const PlannerItem *b)
{
    if (a->startTime() != b->startTime())
        return a->startTime() < b->startTime();
    return a->endTime() < b->endTime();
}

} // namespace

PlannerWidget::PlannerWidget(QWidget *parent) : QAbstractScrollArea(parent)
{
    // Positions always share the viewport width, so only vertical scrolling exists.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
}

PlannerWidget::~PlannerWidget() = default;

void PlannerWidget::setPositions(int positions)
{
    // A drag's positions and cells may not exist after the change.
    cancelDrag();
    m_positions = std::max(positions, 1);
    itemsChanged();
}

void PlannerWidget::setHeaderCaptions(const QStringList &captions)
{
    m_captions = captions;
    viewport()->update();
}

void PlannerWidget::setTimeList(std::vector<int> msecsSinceMidnight)
{
    cancelDrag();
    m_times = std::move(msecsSinceMidnight);
    m_displayStart = m_activeStart = 0;
    m_displayEnd = m_activeEnd = cellCount();
    updateScrollRange();
    itemsChanged();
}

int PlannerWidget::cellToTime(int position, int cell) const
{
    // The last entry, which is the end of the last row, is accepted as a cell too.
    if (position < 0 || position >= m_positions || cell < 0 || cell >= int(m_times.size()))
        throw err::GeneralError(QStringLiteral("Invalid cell coordinates"));
    return m_times[std::size_t(cell)];
}

int PlannerWidget::timeToCell(int msecsSinceMidnight) const
{
    if (m_times.empty())
        return 0;
    // With times [0, 30, 60], both 45 and 30 give cell 1, anything below 0 gives 0, and 70 gives
    // 2, the end entry.
    const auto after = std::upper_bound(m_times.begin(), m_times.end(), msecsSinceMidnight);
    return std::clamp(int(after - m_times.begin()) - 1, 0, int(m_times.size()) - 1);
}

int PlannerWidget::itemBegin(const PlannerItem &item) const
{
    // Held to the last row, so an item starting at or after the final boundary still gets a row.
    return std::clamp(timeToCell(item.startTime()), 0, std::max(cellCount() - 1, 0));
}

int PlannerWidget::itemEnd(const PlannerItem &item) const
{
    // With times [0, 30, 60, 90], an item from 10 to 40 ends at 2 and covers rows 0 and 1; an item
    // from 0 to 0 is widened to end at 1.
    const auto atOrAfter = std::lower_bound(m_times.begin(), m_times.end(), item.endTime());
    const int begin = itemBegin(item);
    return std::clamp(int(atOrAfter - m_times.begin()), begin + 1,
                      std::max(cellCount(), begin + 1));
}

void PlannerWidget::setDisplayRange(int start, int end)
{
    cancelDrag();
    m_displayStart = std::clamp(start, 0, cellCount());
    m_displayEnd = std::clamp(end, m_displayStart, cellCount());
    updateScrollRange();
    viewport()->update();
}

void PlannerWidget::setActiveRange(int start, int end)
{
    m_activeStart = start;
    m_activeEnd = end;
    viewport()->update();
}

void PlannerWidget::setHourType(PlannerHourType type)
{
    m_hourType = type;
    viewport()->update();
}

void PlannerWidget::setRowHeight(int pixels)
{
    // The drag's press cell was found using the old row height.
    cancelDrag();
    m_rowHeight = std::max(pixels, 1);
    updateScrollRange();
    viewport()->update();
}

void PlannerWidget::setSidebarWidth(int pixels)
{
    m_sidebarWidth = std::max(pixels, 0);
    viewport()->update();
}

void PlannerWidget::setHeaderHeight(int pixels)
{
    m_headerHeight = std::max(pixels, 0);
    updateScrollRange();
    viewport()->update();
}

void PlannerWidget::setItemGap(int pixels)
{
    m_itemGap = std::max(pixels, 0);
    viewport()->update();
}

void PlannerWidget::setSelectedItem(PlannerItem *item)
{
    if (m_selected == item)
        return;
    if (m_selected)
        m_selected->m_selected = false;
    m_selected = item;
    if (m_selected)
        m_selected->m_selected = true;
    viewport()->update();
}

QString PlannerWidget::timeText(int msecsSinceMidnight) const
{
    // Example: 48600000 milliseconds is 810 minutes, giving "13:30" or "01:30 PM". Midnight gives
    // "12:00 AM", and hours past 24 wrap.
    const int minutes = msecsSinceMidnight / 60000;
    const int hour = (minutes / 60) % 24;
    const QString minute = QStringLiteral("%1").arg(minutes % 60, 2, 10, QLatin1Char('0'));
    if (m_hourType == PlannerHourType::Hours24)
        return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute);
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(hour12, 2, 10, QLatin1Char('0'))
        .arg(minute, hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

void PlannerWidget::itemsChanged()
{
    // A layout that is already out of date has asked for its repaint: filling thousands of items
    // asks once.
    if (m_layoutDirty)
        return;
    m_layoutDirty = true;
    viewport()->update();
}

void PlannerWidget::forgetItem(PlannerItem *item)
{
    // A null item stands for every item, as clear passes it.
    if (m_selected && (!item || m_selected == item))
        m_selected = nullptr;
    if (m_drag.item && (!item || m_drag.item == item))
        cancelDrag();
}

void PlannerWidget::ensureLayout() const
{
    if (!m_layoutDirty)
        return;
    // The layout cache is mutable so that const painting and hit testing can rebuild it.
    m_backgroundByPos.resize(std::size_t(m_positions));
    m_foregroundByPos.resize(std::size_t(m_positions));
    for (auto &bucket : m_backgroundByPos)
        bucket.clear();
    for (auto &bucket : m_foregroundByPos)
        bucket.clear();
    for (const auto &item : m_items.m_items) {
        // Items at a position that does not exist get no bucket, so they are neither painted nor
        // found under the mouse.
        if (item->position() < 0 || item->position() >= m_positions)
            continue;
        auto &buckets = item->background() ? m_backgroundByPos : m_foregroundByPos;
        buckets[std::size_t(item->position())].push_back(item.get());
    }
    std::vector<LaneSpan> spans;
    for (auto &bucket : m_backgroundByPos)
        std::sort(bucket.begin(), bucket.end(), startsBefore);
    for (auto &bucket : m_foregroundByPos) {
        std::sort(bucket.begin(), bucket.end(), startsBefore);
        spans.resize(bucket.size());
        // index carries each span back to its item after assignLanes. Background items get no
        // lanes and fill their position.
        for (std::size_t i = 0; i < bucket.size(); ++i)
            spans[i] = LaneSpan {bucket[i]->startTime(), bucket[i]->endTime(), 0, 1, int(i)};
        assignLanes(spans);
        for (const LaneSpan &span : spans) {
            bucket[std::size_t(span.index)]->m_lane = span.lane;
            bucket[std::size_t(span.index)]->m_lanes = span.lanes;
        }
    }
    m_layoutDirty = false;
}

PlannerPainter PlannerWidget::painterFor(const QRectF &frame, double scrollY) const
{
    return PlannerPainter(*this, frame, scrollY, m_rowHeight);
}

PlannerPainter PlannerWidget::viewportPainter() const
{
    // The scroll bar value is the scroll offset in pixels.
    return painterFor(QRectF(viewport()->rect()), verticalScrollBar()->value());
}

void PlannerWidget::updateScrollRange()
{
    // Twenty rows of 24 pixels in a viewport 300 pixels high with a 16-pixel header give a range
    // up to 196.
    const int content = (m_displayEnd - m_displayStart) * m_rowHeight;
    const int visible = std::max(viewport()->height() - m_headerHeight, 0);
    verticalScrollBar()->setRange(0, std::max(content - visible, 0));
    verticalScrollBar()->setPageStep(visible);
    verticalScrollBar()->setSingleStep(m_rowHeight);
}

void PlannerWidget::updateTrack()
{
    if (m_drag.gesture == Gesture::None)
        return;
    const QRectF track = viewportPainter().cellsRect(m_drag.toPos, m_drag.toBegin, m_drag.toEnd);
    // Only the track's area is repainted, two pixels wider all round to cover its 2-pixel pen.
    viewport()->update(track.toAlignedRect().adjusted(-2, -2, 2, 2));
}

void PlannerWidget::cancelDrag()
{
    if (m_drag.gesture == Gesture::None)
        return;
    // The old track is repainted away before the drag is forgotten.
    updateTrack();
    m_drag = Drag();
}

PlannerItem *PlannerWidget::itemAt(const QPoint &viewportPos) const
{
    ensureLayout();
    const PlannerPainter geometry = viewportPainter();
    if (viewportPos.y() < geometry.bodyTop() || viewportPos.x() < geometry.positionLeft(0)
        || viewportPos.x() >= geometry.positionLeft(m_positions))
        return nullptr;
    const std::size_t position = std::size_t(geometry.positionAt(viewportPos.x()));
    for (const auto *bucket : {&m_foregroundByPos[position], &m_backgroundByPos[position]}) {
        // Later items are painted over earlier ones, so they are found first.
        for (auto it = bucket->rbegin(); it != bucket->rend(); ++it)
            if (geometry.itemRect(**it).contains(viewportPos))
                return *it;
    }
    return nullptr;
}

void PlannerWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const PlannerPainter planner = viewportPainter();
    planner.paint(painter, QRectF(event->rect()));
    // The target of a drag is outlined over the items in the dragged item's track colour.
    if (m_drag.gesture != Gesture::None) {
        painter.setPen(QPen(toQColor(m_drag.item->trackColor()), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(planner.cellsRect(m_drag.toPos, m_drag.toBegin, m_drag.toEnd));
    }
}

void PlannerWidget::mousePressEvent(QMouseEvent *event)
{
    if (m_drag.gesture != Gesture::None)
        return;
    const QPoint pos = event->position().toPoint();
    PlannerItem *item = itemAt(pos);
    // Background items cannot be selected, dragged or right-clicked; a press on one counts as a
    // press on empty space.
    if (item && item->background())
        item = nullptr;
    // A right click leaves the selection unchanged.
    if (event->button() == Qt::RightButton) {
        if (!item)
            return;
        emit itemRightClick(item);
        // The handler may have removed the item; its menu is looked up only if it is still here.
        if (m_items.contains(item) && item->popupMenu())
            item->popupMenu()->popup(viewport()->mapToGlobal(pos));
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // A left press on empty space clears the selection.
    setSelectedItem(item);
    if (!item || cellCount() == 0)
        return;
    const PlannerPainter geometry = viewportPainter();
    const QRectF rect = geometry.itemRect(*item);
    Drag drag;
    drag.gesture = Gesture::Move;
    // Items up to 12 pixels high can only be moved. Taller ones stretch when pressed within 4
    // pixels of an edge, so pressing at 137 on an item from 100 to 140 drags its end.
    if (rect.height() > 3 * kEdgePixels) {
        if (pos.y() >= rect.bottom() - kEdgePixels)
            drag.gesture = Gesture::SizeEnd;
        else if (pos.y() <= rect.top() + kEdgePixels)
            drag.gesture = Gesture::SizeStart;
    }
    drag.item = item;
    drag.pressCell = geometry.cellAt(pos.y());
    drag.fromBegin = drag.toBegin = itemBegin(*item);
    drag.fromEnd = drag.toEnd = itemEnd(*item);
    drag.fromPos = drag.toPos = item->position();
    m_drag = drag;
    // The track is shown from the moment of the press.
    updateTrack();
}

void PlannerWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_drag.gesture == Gesture::None)
        return;
    const PlannerPainter geometry = viewportPainter();
    const QPointF pos = event->position();
    const int cell = geometry.cellAt(pos.y());
    int begin = m_drag.fromBegin;
    int end = m_drag.fromEnd;
    int position = m_drag.fromPos;
    switch (m_drag.gesture) {
    case Gesture::Move: {
        // A move keeps the length and shifts by the rows passed since the press, held inside the
        // shown rows. Rows 4 to 6 pressed at 5 and dragged to 8 become 7 to 9, or 6 to 8 when the
        // shown rows end at 8.
        const int length = end - begin;
        begin = std::clamp(begin + cell - m_drag.pressCell, m_displayStart,
                           std::max(m_displayEnd - length, m_displayStart));
        end = begin + length;
        if (!m_drag.item->fixedPos())
            position = geometry.positionAt(pos.x());
        break;
    }
    case Gesture::SizeStart:
        // The start stays at least one row above the end.
        begin = std::clamp(cell, m_displayStart, std::max(end - 1, m_displayStart));
        break;
    case Gesture::SizeEnd:
        // The end is cell + 1 because it is the boundary below the row under the mouse.
        end = std::clamp(cell + 1, begin + 1, std::max(m_displayEnd, begin + 1));
        break;
    case Gesture::None:
        return;
    }
    // No repaint or itemMoving signal while the target cells stay the same.
    if (begin == m_drag.toBegin && end == m_drag.toEnd && position == m_drag.toPos)
        return;
    // Repaint the old track, then the new one.
    updateTrack();
    m_drag.toBegin = begin;
    m_drag.toEnd = end;
    m_drag.toPos = position;
    updateTrack();
    if (m_drag.gesture == Gesture::Move)
        emit itemMoving(m_drag.item, begin, end, position);
}

void PlannerWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_drag.gesture == Gesture::None || event->button() != Qt::LeftButton)
        return;
    // Copied so its values survive cancelDrag.
    const Drag drag = m_drag;
    cancelDrag();
    // Releasing on the same cells and position changes nothing and emits nothing.
    if (drag.toBegin == drag.fromBegin && drag.toEnd == drag.fromEnd && drag.toPos == drag.fromPos)
        return;
    PlannerItem *item = drag.item;
    // toEnd is held to the shown rows, whose end is at most cellCount, the last index of the time
    // list.
    item->setStartTime(m_times[std::size_t(drag.toBegin)]);
    item->setEndTime(m_times[std::size_t(drag.toEnd)]);
    item->setPosition(drag.toPos);
    // Last statement on purpose: the handler may delete the item and every other one.
    if (drag.gesture == Gesture::Move)
        emit itemMove(item, drag.fromBegin, drag.fromEnd, drag.fromPos, drag.toBegin, drag.toEnd,
                      drag.toPos);
    else
        emit itemSize(item, drag.fromPos, drag.fromBegin, drag.fromEnd, drag.toBegin, drag.toEnd);
}

void PlannerWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_drag.gesture != Gesture::None) {
        // Escape drops the drag without changing the item or emitting a signal.
        cancelDrag();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void PlannerWidget::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The visible height has changed, so the scroll range must follow.
    updateScrollRange();
}

} // namespace widgets
