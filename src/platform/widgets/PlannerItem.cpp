/*
 * Stores one planner bar's properties. Most setters go through assign, which stores the value and
 * calls changed(); changed() calls the owning planner's itemsChanged only when the item belongs to
 * a PlannerItems. setKey, setFixedPos and setPopupMenu store their value without notifying. With
 * an owner, selection goes through the planner, and without one the flag is just stored.
 */
#include "platform/widgets/PlannerItem.h"

#include "platform/widgets/PlannerItems.h"
#include "platform/widgets/PlannerWidget.h"

namespace widgets {

PlannerItem::PlannerItem() = default;

void PlannerItem::changed()
{
    if (m_owner)
        m_owner->m_planner.itemsChanged();
}

// Copies neither m_owner, m_selected nor the layout's m_lane and m_lanes, and calls no changed(),
// so the copy does not by itself repaint.
void PlannerItem::assignFrom(const PlannerItem &other)
{
    m_key = other.m_key;
    m_color = other.m_color;
    m_fontColor = other.m_fontColor;
    m_selectColor = other.m_selectColor;
    m_selectFontColor = other.m_selectFontColor;
    m_trackColor = other.m_trackColor;
    m_font = other.m_font;
    m_start = other.m_start;
    m_end = other.m_end;
    m_position = other.m_position;
    m_fixedPos = other.m_fixedPos;
    m_background = other.m_background;
    m_text = other.m_text;
    m_joinedText = other.m_joinedText;
    m_popupMenu = other.m_popupMenu;
}

void PlannerItem::setKey(const QString &key)
{
    m_key = key;
}

void PlannerItem::setColor(ColorNumber color)
{
    assign(m_color, color);
}

void PlannerItem::setFontColor(ColorNumber color)
{
    assign(m_fontColor, color);
}

void PlannerItem::setFont(const QFont &font)
{
    assign(m_font, font);
}

void PlannerItem::setSelectColor(ColorNumber color)
{
    assign(m_selectColor, color);
}

void PlannerItem::setSelectFontColor(ColorNumber color)
{
    assign(m_selectFontColor, color);
}

void PlannerItem::setTrackColor(ColorNumber color)
{
    assign(m_trackColor, color);
}

void PlannerItem::setStartTime(int msecsSinceMidnight)
{
    assign(m_start, msecsSinceMidnight);
}

void PlannerItem::setEndTime(int msecsSinceMidnight)
{
    assign(m_end, msecsSinceMidnight);
}

void PlannerItem::setPosition(int position)
{
    assign(m_position, position);
}

void PlannerItem::setFixedPos(bool fixed)
{
    m_fixedPos = fixed;
}

void PlannerItem::setBackground(bool background)
{
    assign(m_background, background);
}

void PlannerItem::setText(const QStringList &lines)
{
    m_text = lines;
    // Kept alongside the lines for callers that want one string. Example: {"a", "b"} becomes
    // "a\nb".
    m_joinedText = lines.join(QLatin1Char('\n'));
    changed();
}

void PlannerItem::setSelected(bool selected)
{
    if (!m_owner) {
        m_selected = selected;
        return;
    }
    PlannerWidget &planner = m_owner->m_planner;
    // With an owner, m_selected is left to the planner's setSelectedItem, which keeps to one
    // selected item.
    if (selected)
        planner.setSelectedItem(this);
    else if (planner.selectedItem() == this)
        planner.setSelectedItem(nullptr);
}

} // namespace widgets
