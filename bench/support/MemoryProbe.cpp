/*
 * Reads this process's current and peak resident memory from the kernel's status file, and resets
 * the peak after trimming the heap, for footprintOf.
 */
#include "MemoryProbe.h"

#include <malloc.h>

#include <fstream>
#include <string>

namespace bench {

namespace {

long statusKb(const std::string &field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(field.size()));
    return 0;
}

} // namespace

long residentKb()
{
    return statusKb("VmRSS:");
}

void resetPeak()
{
    malloc_trim(0);
    // Writing 5 to clear_refs resets the kernel's VmHWM peak to the current resident size.
    std::ofstream("/proc/self/clear_refs") << "5";
}

long peakKb()
{
    return statusKb("VmHWM:");
}

} // namespace bench
