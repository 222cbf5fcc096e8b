#pragma once

#include <chrono>
#include <cstdio>
#include <utility>

#include "engine/AssignmentSearch.h"

#include <QString>
#include <QStringList>

namespace db {
class Database;
class Query;
} // namespace db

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

// Connects `database` to the new data folder `folder` and makes the program's tables there.
void createDataTables(db::Database &database, const QString &folder);

// Opens `query` and reads every field of every row as text; the characters read.
int readAllFields(db::Query &query);

// The reports window's set-up: the named templates of the source tree copied into the program
// folder's "Reports/", a grid of Monday to Friday whose cells show the class, and a default
// printer. Call it after setUpMainWindowSettings.
void setUpReports(const QStringList &templates);

// The program's allocator settings (os::tuneAllocator), unless the environment variable
// BENCH_PLAIN_MALLOC is set, so their effect can be measured; prints whether the allocator
// behaves as they say. Call it first thing in main().
void tuneAllocator();

// How an assignment search ended, in a few words.
const char *outcomeText(engine::AssignmentOutcome outcome);

// Prints one line "label  ours  reference  ratio" of a side-by-side comparison.
void printRatio(const char *label, double ours, double reference);

} // namespace bench
