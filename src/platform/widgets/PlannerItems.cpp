/*
 * Owns a planner's items and keeps the planner informed. add, remove and clear each end with
 * itemsChanged, so the layout is rebuilt before the next paint. remove and clear first call
 * forgetItem, so no selection or drag is left pointing at a destroyed item.
 */
#include "platform/widgets/PlannerItems.h"

#include "platform/widgets/PlannerWidget.h"

#include <algorithm>

namespace widgets {

PlannerItem *PlannerItems::add()
{
    auto item = std::make_unique<PlannerItem>();
    item->assignFrom(m_planner.defaultItem());
    item->m_owner = this;
    m_items.push_back(std::move(item));
    m_planner.itemsChanged();
    return m_items.back().get();
}

void PlannerItems::remove(PlannerItem *item)
{
    const auto found = std::find_if(m_items.begin(), m_items.end(),
                                    [item](const auto &own) { return own.get() == item; });
    if (found == m_items.end())
        return;
    m_planner.forgetItem(item);
    m_items.erase(found);
    m_planner.itemsChanged();
}

void PlannerItems::clear()
{
    // A null item drops the references to every item at once.
    m_planner.forgetItem(nullptr);
    m_items.clear();
    m_planner.itemsChanged();
}

bool PlannerItems::contains(const PlannerItem *item) const
{
    return std::any_of(m_items.begin(), m_items.end(),
                       [item](const auto &own) { return own.get() == item; });
}

} // namespace widgets
