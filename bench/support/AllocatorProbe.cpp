#include "AllocatorProbe.h"

#include <malloc.h>

#include <cstdlib>
#include <vector>

namespace bench {

namespace {

constexpr std::size_t kMegabyte = std::size_t(1) << 20;
// Below the C library's own threshold for blocks of a mapping of their own, so they come from
// the heap under any set-up; the bound keeps a heap that never grows from being walked for long.
constexpr std::size_t kStep = std::size_t(64) << 10;
constexpr int kMaxSteps = 8192;

double mb(std::size_t bytes)
{
    return double(bytes) / double(kMegabyte);
}

} // namespace

AllocatorBehaviour probeAllocator()
{
    AllocatorBehaviour seen;
    // The heap first hands out what it already holds, then grows once.
    const std::size_t heapBefore = mallinfo2().arena;
    std::vector<void *> blocks;
    blocks.reserve(kMaxSteps);
    while (blocks.size() < std::size_t(kMaxSteps) && mallinfo2().arena == heapBefore)
        blocks.push_back(std::malloc(kStep));
    seen.growthMb = mb(mallinfo2().arena - heapBefore);
    for (void *block : blocks)
        std::free(block);
    seen.keptMb = mb(mallinfo2().keepcost);
    return seen;
}

} // namespace bench
