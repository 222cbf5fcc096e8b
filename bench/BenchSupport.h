#pragma once

#include <chrono>
#include <cstdio>
#include <utility>

#include "engine/AssignmentSearch.h"

#include <QString>

namespace bench {

// Wall-clock seconds that `work` takes, best of `repeats` runs.
template<typename Work> double secondsOf(Work &&work, int repeats = 3)
{
    double best = 1e300;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (took.count() < best)
            best = took.count();
    }
    return best;
}

// Points the settings folders (HOME, XDG_CONFIG_HOME, XDG_DATA_HOME) into `root` so a benchmark
// never touches the user's files, and picks the offscreen platform unless one is set.
void isolateEnvironment(const QString &root);

// The settings, security store and view filter of a main window on the data folder `data`:
// Sunday to Saturday, half-hour rows, the class, room and instructor in each item, an
// administrator, the view filter on `term`.
void setUpMainWindowSettings(const QString &root, const QString &data, const QString &term);

// The program's allocator settings (os::tuneAllocator), unless the environment variable
// BENCH_PLAIN_MALLOC is set, so their effect can be measured.
void tuneAllocator();

// How an assignment search ended, in a few words.
const char *outcomeText(engine::AssignmentOutcome outcome);

// Prints one line "label  ours  reference  ratio" of a side-by-side comparison.
void printRatio(const char *label, double ours, double reference);

} // namespace bench
