/*
 * Wraps the backjumping search in one call and builds the two assignment runs on it. Each run
 * plans the candidate lines of its classes, searches those lines under its rules, and returns the
 * plan with the result so the chosen offers can be read against the plan's lines.
 */
#include "engine/AssignmentSearch.h"

#include "engine/AssignmentBackjumper.h"

namespace engine {

AssignmentResult searchAssignment(const std::vector<AssignmentClass> &classes,
                                  const AssignmentPlan &plan, const AssignmentRules &rules,
                                  const SearchControl &control)
{
    return AssignmentBackjumper(classes, plan, rules, control).run();
}

AssignmentRun assignInstructors(const std::vector<AssignmentClass> &classes,
                                const std::vector<InstructorOffer> &instructors,
                                bool teachClassMoreThanOnceADay, const SearchControl &control)
{
    AssignmentRun run;
    run.plan = planInstructorLines(classes, instructors);
    AssignmentRules rules;
    // The setting allows repeats, so the per-day rule holds only when it is off.
    rules.oneClassOfTypePerDay = !teachClassMoreThanOnceADay;
    for (const InstructorOffer &instructor : instructors)
        rules.maxClassesPerTerm.push_back(instructor.maxClasses);
    run.result = searchAssignment(classes, run.plan, rules, control);
    return run;
}

AssignmentRun assignRooms(const std::vector<AssignmentClass> &classes,
                          const std::vector<RoomOffer> &rooms, const SearchControl &control)
{
    AssignmentRun run;
    run.plan = planRoomLines(classes, rooms);
    // Rooms get the default rules: no per-day type rule and no term limits.
    run.result = searchAssignment(classes, run.plan, AssignmentRules {}, control);
    return run;
}

} // namespace engine
