#pragma once

#include "platform/widgets/PlannerItem.h"

#include <memory>
#include <vector>

namespace widgets {

class PlannerWidget;

// The items of one planner, in the order they were added. Pointers to items stay valid until
// the item is removed or the list cleared; a handler must not keep one across a rebuild.
class PlannerItems
{
public:
    explicit PlannerItems(PlannerWidget &planner) : m_planner(planner) { }
    PlannerItems(const PlannerItems &) = delete;
    PlannerItems &operator=(const PlannerItems &) = delete;

    // A new item with the values of the planner's default item.
    PlannerItem *add();
    void remove(PlannerItem *item);
    void clear();

    int count() const { return int(m_items.size()); }
    PlannerItem *at(int index) const { return m_items.at(std::size_t(index)).get(); }
    bool contains(const PlannerItem *item) const;

private:
    friend class PlannerItem;
    friend class PlannerWidget;

    PlannerWidget &m_planner;
    std::vector<std::unique_ptr<PlannerItem>> m_items;
};

} // namespace widgets
