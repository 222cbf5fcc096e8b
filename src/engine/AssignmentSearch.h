#pragma once

#include "engine/AssignmentLines.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// The search of the instructor and room runs: give every line one of its candidates so that no
// candidate holds two clashing classes. Lines are decided in order and candidates tried in order,
// so the result is the first such choice in that order, the one a plain chronological
// backtracking finds. The search only skips choices that provably lead nowhere (see
// AssignmentBackjumper.h), which keeps the result and makes impossible cases end quickly.
namespace engine {

struct AssignmentRules
{
    // The instructor run with TeachClassMoreThanOnceADay off: a candidate also may not hold two
    // classes of one class type and term on a shared day, whatever their times.
    bool oneClassOfTypePerDay = false;
    // Per offer (the indexes the plan's candidates use): the most classes the candidate may hold in
    // one term, counting the classes this run gives it; 0 or a missing entry = no limit.
    std::vector<std::int32_t> maxClassesPerTerm;
};

struct SearchControl
{
    // The search gives up (BudgetSpent) after this many tried candidates.
    static constexpr std::uint64_t kDefaultStepBudget = 20'000'000;
    std::uint64_t stepBudget = kDefaultStepBudget;
    // `progress` is called at the start and then every `progressInterval` steps with the line the
    // search stands on and the number of lines; returning false cancels the run.
    std::uint64_t progressInterval = 4096;
    std::function<bool(std::size_t line, std::size_t lineCount)> progress;
};

enum class AssignmentOutcome {
    Assigned, // every line has a candidate
    Impossible, // proven: no choice gives every line a candidate
    BudgetSpent,
    Cancelled,
};

struct AssignmentResult
{
    AssignmentOutcome outcome = AssignmentOutcome::Impossible;
    std::vector<std::uint32_t> chosen; // per plan line, the chosen offer; only when Assigned
    std::uint64_t steps = 0;
};

AssignmentResult searchAssignment(const std::vector<AssignmentClass> &classes,
                                  const AssignmentPlan &plan, const AssignmentRules &rules,
                                  const SearchControl &control = {});

// A whole run without the tables: the candidate lines, then the search on them.
struct AssignmentRun
{
    AssignmentPlan plan;
    AssignmentResult result;
};

AssignmentRun assignInstructors(const std::vector<AssignmentClass> &classes,
                                const std::vector<InstructorOffer> &instructors,
                                bool teachClassMoreThanOnceADay, const SearchControl &control = {});

AssignmentRun assignRooms(const std::vector<AssignmentClass> &classes,
                          const std::vector<RoomOffer> &rooms, const SearchControl &control = {});

} // namespace engine
