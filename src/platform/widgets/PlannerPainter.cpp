/*
 * Maps a planner's cells, times and positions to coordinates inside one frame and paints the
 * planner there. Rows start below the header, are shifted up by the scroll offset and are counted
 * from the first shown cell. Positions share the width right of the side bar equally. paint clips
 * the body, draws the rows, then the items, then the header on top.
 */
#include "platform/widgets/PlannerPainter.h"

#include "platform/widgets/PlannerWidget.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace widgets {

namespace {

constexpr int kSidebarFontPixels = 10;
const QColor kGridLine(0xD0, 0xD0, 0xD0);

} // namespace

PlannerPainter::PlannerPainter(const PlannerWidget &planner, const QRectF &frame, double scrollY,
                               double rowHeight)
    : m_planner(planner), m_frame(frame), m_scrollY(scrollY), m_rowHeight(rowHeight)
{
}

double PlannerPainter::bodyTop() const
{
    return m_frame.top() + m_planner.m_headerHeight;
}

double PlannerPainter::positionWidth() const
{
    const double width = m_frame.width() - m_planner.m_sidebarWidth;
    // A frame narrower than the side bar gives zero width instead of a negative one.
    return m_planner.m_positions > 0 ? std::max(width, 0.0) / m_planner.m_positions : 0.0;
}

double PlannerPainter::positionLeft(int position) const
{
    return m_frame.left() + m_planner.m_sidebarWidth + position * positionWidth();
}

double PlannerPainter::cellTop(int cell) const
{
    // For example, with the first shown cell 4, rows of 24 pixels and no scroll, cell 6 starts 48
    // pixels below the body top.
    return bodyTop() - m_scrollY + double(cell - m_planner.m_displayStart) * m_rowHeight;
}

double PlannerPainter::timeY(int msecsSinceMidnight) const
{
    const std::vector<int> &times = m_planner.m_times;
    const int cells = m_planner.cellCount();
    if (cells == 0)
        return bodyTop();
    // Clamping to the last row keeps times[cell + 1] inside the list and puts the final boundary
    // time at the bottom of the last row.
    const int cell = std::clamp(m_planner.timeToCell(msecsSinceMidnight), 0, cells - 1);
    const double span = times[cell + 1] - times[cell];
    // The time is placed proportionally inside its row: between times 0 and 1800000, the time
    // 900000 lies half a row down.
    const double fraction
        = span > 0 ? std::clamp((msecsSinceMidnight - times[cell]) / span, 0.0, 1.0) : 0.0;
    return cellTop(cell) + fraction * m_rowHeight;
}

int PlannerPainter::cellAt(double y) const
{
    // Dividing by at least 1 avoids a division by zero; the result is held to the shown rows.
    const int offset
        = int(std::floor((y - cellTop(m_planner.m_displayStart)) / std::max(m_rowHeight, 1.0)));
    return std::clamp(m_planner.m_displayStart + offset, m_planner.m_displayStart,
                      std::max(m_planner.m_displayEnd - 1, m_planner.m_displayStart));
}

int PlannerPainter::positionAt(double x) const
{
    const double width = positionWidth();
    if (width <= 0)
        return 0;
    const int position = int(std::floor((x - positionLeft(0)) / width));
    return std::clamp(position, 0, std::max(m_planner.m_positions - 1, 0));
}

QRectF PlannerPainter::itemRect(const PlannerItem &item) const
{
    const double top = timeY(item.startTime());
    // At least 3 pixels high, so an item of no length stays visible and clickable.
    const double bottom = std::max(timeY(item.endTime()), top + 3);
    const double left = positionLeft(item.position());
    // Background items fill the whole position, ignoring lanes and the gap.
    if (item.background())
        return QRectF(left, top, positionWidth(), bottom - top);
    // Lanes split the width left over after the gap: 100 pixels with a gap of 11 leave 89, so two
    // lanes are 44.5 wide and lane 1 starts 44.5 from the left.
    const double usable = std::max(positionWidth() - m_planner.m_itemGap, 4.0);
    const double laneWidth = usable / item.m_lanes;
    return QRectF(left + item.m_lane * laneWidth, top, laneWidth, bottom - top);
}

QRectF PlannerPainter::cellsRect(int position, int begin, int end) const
{
    const double usable = std::max(positionWidth() - m_planner.m_itemGap, 4.0);
    // The rectangle a dragged item would land on, from the top of row begin to the top of row end.
    return QRectF(positionLeft(position), cellTop(begin), usable, cellTop(end) - cellTop(begin));
}

void PlannerPainter::paint(QPainter &painter, const QRectF &exposed) const
{
    m_planner.ensureLayout();
    painter.save();
    // The body is clipped so that rows scrolled upward stay out of the header, which is drawn
    // unclipped after the restore.
    painter.setClipRect(
        QRectF(m_frame.left(), bodyTop(), m_frame.width(), m_frame.bottom() - bodyTop())
            .intersected(exposed));
    paintBody(painter, exposed);
    paintItems(painter, exposed);
    painter.restore();
    paintHeader(painter);
}

void PlannerPainter::paintBody(QPainter &painter, const QRectF &exposed) const
{
    const QPalette palette = QGuiApplication::palette();
    const double right = positionLeft(m_planner.m_positions);
    const double sidebarLeft = m_frame.left();
    const double cellsLeft = positionLeft(0);
    const double bodyBottom = std::min(cellTop(m_planner.m_displayEnd), m_frame.bottom());
    painter.fillRect(
        QRectF(sidebarLeft, bodyTop(), m_planner.m_sidebarWidth, m_frame.bottom() - bodyTop()),
        palette.button());

    QFont sidebarFont(QStringLiteral("Arial"));
    sidebarFont.setPixelSize(kSidebarFontPixels);
    painter.setFont(sidebarFont);
    const double rowHeight = m_rowHeight;
    // Only rows from the one under the exposed top down to the exposed bottom are drawn.
    const int first = std::max(cellAt(exposed.top()), m_planner.m_displayStart);
    for (int cell = first; cell < m_planner.m_displayEnd; ++cell) {
        const double top = cellTop(cell);
        if (top > exposed.bottom())
            break;
        const bool active = cell >= m_planner.m_activeStart && cell < m_planner.m_activeEnd;
        painter.fillRect(QRectF(cellsLeft, top, right - cellsLeft, rowHeight),
                         toQColor(active ? colorWhite : colorSilver));
        painter.setPen(kGridLine);
        painter.drawLine(QPointF(cellsLeft, top + rowHeight), QPointF(right, top + rowHeight));
        painter.setPen(palette.buttonText().color());
        painter.drawLine(QPointF(sidebarLeft, top + rowHeight),
                         QPointF(cellsLeft, top + rowHeight));
        const QString text = m_planner.timeText(m_planner.m_times[cell]);
        const QRectF label(sidebarLeft, top + 1, m_planner.m_sidebarWidth - 4, rowHeight - 2);
        // The AM or PM part goes under the time.
        painter.drawText(label, Qt::AlignRight | Qt::AlignTop, text.left(5));
        // "08:50 AM" draws "08:50" and then "AM" one line lower; a five-character 24-hour text has
        // no second line.
        if (text.size() > 6)
            painter.drawText(label.adjusted(0, kSidebarFontPixels + 1, 0, 0),
                             Qt::AlignRight | Qt::AlignTop, text.mid(6));
    }
    painter.setPen(kGridLine);
    for (int position = 0; position <= m_planner.m_positions; ++position) {
        const double x = positionLeft(position);
        painter.drawLine(QPointF(x, bodyTop()), QPointF(x, bodyBottom));
    }
}

void PlannerPainter::paintItems(QPainter &painter, const QRectF &exposed) const
{
    for (int position = 0; position < m_planner.m_positions; ++position) {
        // Background items are painted before the foreground ones of the same position, so the
        // foreground lies on top.
        for (const auto *bucket :
             {&m_planner.m_backgroundByPos[position], &m_planner.m_foregroundByPos[position]}) {
            for (const PlannerItem *item : *bucket) {
                const QRectF rect = itemRect(*item);
                // Buckets are sorted by start time, so once one item starts below the exposed
                // area, every later one does too.
                if (rect.top() > exposed.bottom())
                    break;
                if (rect.intersects(exposed))
                    paintItem(painter, *item, rect);
            }
        }
    }
}

void PlannerPainter::paintItem(QPainter &painter, const PlannerItem &item, const QRectF &rect) const
{
    const bool selected = item.selected();
    const QColor fill = toQColor(selected ? item.selectColor() : item.color());
    // Foreground boxes lose a pixel at the right and bottom so their darker outline stays within
    // the item. Background items are outlined in their fill colour, so no border shows.
    const QRectF box = item.background() ? rect : rect.adjusted(0, 0, -1, -1);
    painter.fillRect(box, fill);
    painter.setPen(item.background() ? fill : fill.darker(160));
    painter.drawRect(box);
    if (item.joinedText().isEmpty())
        return;
    // In the pixels of the screen, so that on paper the text keeps its size beside the cells.
    QFont font = item.font();
    // A font set in points has no pixel size; QFontInfo supplies the one it gets on screen.
    if (font.pixelSize() <= 0)
        font.setPixelSize(QFontInfo(font).pixelSize());
    painter.setFont(font);
    painter.setPen(toQColor(selected ? item.selectFontColor() : item.fontColor()));
    painter.drawText(box.adjusted(3, 1, -2, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     item.joinedText());
}

void PlannerPainter::paintHeader(QPainter &painter) const
{
    const QPalette palette = QGuiApplication::palette();
    const QRectF header(m_frame.left(), m_frame.top(), m_frame.width(), m_planner.m_headerHeight);
    painter.fillRect(header, palette.button());
    painter.setPen(palette.buttonText().color());
    painter.drawLine(header.bottomLeft(), header.bottomRight());
    const QStringList &captions = m_planner.m_captions;
    // Captions are drawn only up to one per position plus one for the side bar.
    for (int i = 0; i < captions.size() && i <= m_planner.m_positions; ++i) {
        const double left = i == 0 ? m_frame.left() : positionLeft(i - 1);
        const double right = i == 0 ? positionLeft(0) : positionLeft(i);
        painter.drawText(QRectF(left, header.top(), right - left, header.height()), Qt::AlignCenter,
                         captions[i]);
    }
}

} // namespace widgets
