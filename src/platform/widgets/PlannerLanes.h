#pragma once

#include <vector>

namespace widgets {

// A span [begin, end) to be laid out side by side with the spans it overlaps.
struct LaneSpan
{
    int begin = 0;
    int end = 0;
    int lane = 0; // result: 0-based lane
    int lanes = 1; // result: lanes of the group of spans that overlap one another, directly or
                   // through others
    int index = 0; // the caller's own reference, left as it is
};

// Gives each span the lowest lane free at its begin. `spans` must be sorted by begin. A span
// that begins where another ends does not overlap it. O(n log n).
void assignLanes(std::vector<LaneSpan> &spans);

} // namespace widgets
