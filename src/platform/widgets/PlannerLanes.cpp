/*
 * Lays out overlapping spans in lanes with two min-heaps: one holds the busy lanes keyed by the
 * end of their span, the other holds freed lanes, so the lowest free lane is reused first.
 */
#include "platform/widgets/PlannerLanes.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <utility>

namespace widgets {

void assignLanes(std::vector<LaneSpan> &spans)
{
    using Busy = std::pair<int, int>; // end, lane
    std::priority_queue<Busy, std::vector<Busy>, std::greater<>> busy;
    std::priority_queue<int, std::vector<int>, std::greater<>> freeLanes;
    std::size_t groupStart = 0;
    int lanesUsed = 0;
    const auto closeGroup = [&](std::size_t groupEnd) {
        for (std::size_t i = groupStart; i < groupEnd; ++i)
            spans[i].lanes = std::max(lanesUsed, 1);
    };
    for (std::size_t i = 0; i < spans.size(); ++i) {
        LaneSpan &span = spans[i];
        // Touching spans do not overlap. For [0,10), [5,15), [10,20), the third span takes the
        // lane 0 that the first frees, and all three get 2 lanes.
        while (!busy.empty() && busy.top().first <= span.begin) {
            freeLanes.push(busy.top().second);
            busy.pop();
        }
        // When nothing is busy, no later span can overlap the earlier ones, so their group closes
        // and lane numbering restarts at 0.
        if (busy.empty()) {
            closeGroup(i);
            groupStart = i;
            lanesUsed = 0;
            freeLanes = {};
        }
        if (freeLanes.empty()) {
            span.lane = lanesUsed++;
        } else {
            span.lane = freeLanes.top();
            freeLanes.pop();
        }
        busy.emplace(std::max(span.end, span.begin), span.lane);
    }
    closeGroup(spans.size());
}

} // namespace widgets
