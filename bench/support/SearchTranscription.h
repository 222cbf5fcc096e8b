#pragma once

#include "engine/AssignmentLines.h"
#include "engine/CombinationSearch.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <vector>

// Step-by-step versions of the combination search and of the instructor and room runs, the way
// they were first written: the whole product of lines built and then filtered, candidate lines
// kept as comma text and searched by plain chronological backtracking with key lookups for every
// clash test. They are the yardstick of the benchmarks and the oracle of the differential tests.
namespace transcription {

using Clock = std::chrono::steady_clock;

// BuildClassCombinations over `classes` (the Classes rows in the "ClassType" index order).
QStringList buildClassCombinations(const std::vector<engine::CombinationSection> &classes,
                                   const QStringList &wantedTypes, bool userIsAdmin);

enum class Outcome { Assigned, Failed, TimedOut };

struct RunResult
{
    QString errorText;
    // The candidate lines as built, e.g. "C101",0,"I7","I2".
    QStringList builtLines;
    Outcome outcome = Outcome::Failed;
    // Per line (built order): class key and chosen candidate key; only when Assigned.
    std::vector<std::pair<QString, QString>> assignment;
};

// TDM.AssignInstructors without the tables. MaxClasses counts the classes the run has given the
// instructor in the class's term so far. The search stops with TimedOut at `deadline`.
RunResult assignInstructors(const std::vector<engine::AssignmentClass> &classes,
                            const std::vector<engine::InstructorOffer> &instructors,
                            bool teachClassMoreThanOnceADay, Clock::time_point deadline);

// TDM.AssignRooms without the tables.
RunResult assignRooms(const std::vector<engine::AssignmentClass> &classes,
                      const std::vector<engine::RoomOffer> &rooms, Clock::time_point deadline);

} // namespace transcription
