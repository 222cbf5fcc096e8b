#pragma once

#include <chrono>

// Time and peak resident memory of one piece of work, measured in this process: free heap pages
// are returned to the system and the kernel's peak counter is reset before the work starts.
namespace bench {

struct Footprint
{
    double seconds = 0;
    long peakKb = 0; // peak resident memory above the level before the work
};

long residentKb();
void resetPeak();
long peakKb();

template<typename Work> Footprint footprintOf(Work &&work)
{
    resetPeak();
    const long before = residentKb();
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return {took.count(), peakKb() - before};
}

} // namespace bench
