#pragma once

#include "platform/widgets/ColorNumber.h"

#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace widgets {

class PlannerItems;

// One bar of the planner: a span of time of day in one position (column). Times are integer
// milliseconds since midnight. Every setter repaints the planner that holds the item; an item
// that belongs to no planner (the planner's default item) only keeps its values.
class PlannerItem
{
public:
    PlannerItem();
    PlannerItem(const PlannerItem &) = delete;
    PlannerItem &operator=(const PlannerItem &) = delete;

    // A string the program uses to find the record behind the item again.
    const QString &key() const { return m_key; }
    void setKey(const QString &key);

    ColorNumber color() const { return m_color; }
    void setColor(ColorNumber color);
    ColorNumber fontColor() const { return m_fontColor; }
    void setFontColor(ColorNumber color);
    const QFont &font() const { return m_font; }
    void setFont(const QFont &font);
    ColorNumber selectColor() const { return m_selectColor; }
    void setSelectColor(ColorNumber color);
    ColorNumber selectFontColor() const { return m_selectFontColor; }
    void setSelectFontColor(ColorNumber color);
    // Colour of the outline that shows where a dragged item would land.
    ColorNumber trackColor() const { return m_trackColor; }
    void setTrackColor(ColorNumber color);

    int startTime() const { return m_start; }
    void setStartTime(int msecsSinceMidnight);
    int endTime() const { return m_end; }
    void setEndTime(int msecsSinceMidnight);
    int position() const { return m_position; }
    void setPosition(int position);

    // A fixed item may be dragged to other times but not to another position.
    bool fixedPos() const { return m_fixedPos; }
    void setFixedPos(bool fixed);
    // Background items fill their whole position behind the others and take no mouse input.
    bool background() const { return m_background; }
    void setBackground(bool background);

    // One entry per line.
    const QStringList &text() const { return m_text; }
    void setText(const QStringList &lines);
    const QString &joinedText() const { return m_joinedText; }

    bool selected() const { return m_selected; }
    // Selecting makes the item the planner's selected item; only one item is selected at a time.
    void setSelected(bool selected);

    // Shown on a right click; the planner does not own the menu.
    QMenu *popupMenu() const { return m_popupMenu; }
    void setPopupMenu(QMenu *menu) { m_popupMenu = menu; }

private:
    friend class PlannerItems;
    friend class PlannerWidget;
    friend class PlannerPainter;

    void changed();
    template<typename T> void assign(T &field, const T &value)
    {
        field = value;
        changed();
    }
    // Takes every property of `other` but its selection; used to copy the default item.
    void assignFrom(const PlannerItem &other);

    PlannerItems *m_owner = nullptr;
    QString m_key;
    ColorNumber m_color = colorWhite;
    ColorNumber m_fontColor = colorBlack;
    ColorNumber m_selectColor = 0xE1FFFF;
    ColorNumber m_selectFontColor = colorRed;
    ColorNumber m_trackColor = colorBlue;
    QFont m_font;
    int m_start = 0;
    int m_end = 0;
    int m_position = 0;
    bool m_fixedPos = false;
    bool m_background = false;
    bool m_selected = false;
    QStringList m_text;
    QString m_joinedText;
    QPointer<QMenu> m_popupMenu;

    // Filled by the planner's layout pass.
    int m_lane = 0;
    int m_lanes = 1;
};

} // namespace widgets
