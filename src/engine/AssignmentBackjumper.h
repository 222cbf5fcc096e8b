#pragma once

#include "engine/AssignmentSearch.h"
#include "engine/ClassClash.h"

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

// The search behind searchAssignment: lines decided in order, candidates tried in order, so that
// the first complete choice in that order is found, as plain chronological backtracking finds it.
// What it adds only skips choices that provably lead nowhere:
// - forward checking: a choice rules its candidate out for every later line it clashes with, and
//   a choice that leaves a later line without candidates is refused at once;
// - matching per moment: the undecided classes running at one moment of one day need distinct
//   candidates, so a choice after which they cannot all be matched is refused too;
// - conflict-directed backjumping: a line that runs out steps back to the latest line among those
//   that ruled its candidates out (the reasons), not merely to the previous one;
// - recorded dead ends: the choices of a line's reasons that left it without candidates are kept,
//   so the same choices are refused at once when the search meets them again;
// - independent groups: lines that no chain of clashes or class limits ties together are searched
//   group after group, so that a dead end in one group never undoes the choices of another.
namespace engine {

class AssignmentBackjumper
{
public:
    AssignmentBackjumper(const std::vector<AssignmentClass> &classes, const AssignmentPlan &plan,
                         const AssignmentRules &rules, const SearchControl &control);

    AssignmentResult run();

private:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    // Per line and position in its domain: how many decided lines rule the candidate out, and the
    // first of them (kNone for a candidate a recorded dead end rules out for good).
    struct Slot
    {
        std::uint32_t ruledOut = 0;
        std::uint32_t reason = kNone;
    };

    // A recorded dead end: these lines' choices together leave a later line without candidates.
    struct Nogood
    {
        std::size_t start = 0; // into m_nogoodChoices
        std::uint32_t size = 0;
    };

    // The lines of one term that run at one moment of one day: they clash pairwise. The matching
    // pairs each undecided line with an open candidate, no candidate twice.
    struct Moment
    {
        std::vector<std::uint32_t> lines; // ascending
        std::vector<std::uint32_t> match; // per line of the moment: an offer or kNone
        std::vector<std::uint32_t> holder; // per offer: an index into `lines` or kNone
        std::vector<std::uint32_t> unmatched; // indexes into `lines` that may lack a match
        bool queued = false;
    };

    // Set-up (AssignmentBackjumper.cpp).
    void findClashes(const std::vector<AssignmentClass> &classes, const AssignmentPlan &plan,
                     const AssignmentRules &rules);
    void groupIndependentLines();

    // The search (AssignmentBackjumper.cpp).
    Slot &slot(std::uint32_t line, std::uint32_t pos) { return m_slots[m_slotStart[line] + pos]; }
    std::int32_t posOf(std::uint32_t line, std::uint32_t offer) const
    {
        return m_posOf[std::size_t(offer) * m_lineCount + line];
    }
    bool assign(std::uint32_t line, std::uint32_t pos);
    void unassign(std::uint32_t line);
    bool ruleOut(std::uint32_t line, std::uint32_t pos, std::uint32_t reason);
    std::uint32_t reasonSet(std::vector<std::uint32_t> lines);
    void blameEmptied(std::uint32_t line, std::uint32_t emptied);
    void addReason(std::uint32_t line, std::uint32_t reason);
    void forgive(std::uint32_t line);
    std::uint32_t latestReason(std::uint32_t line) const;
    bool limitHolds(std::uint32_t line, std::uint32_t offer);

    // Recorded dead ends (AssignmentNogoods.cpp).
    void learn(std::uint32_t line);
    bool applyNogoods(std::uint32_t line, std::uint32_t offer);
    bool excluded(std::uint32_t line, std::uint32_t offer);

    // Matching per moment (AssignmentMoments.cpp).
    void findMoments();
    void addMoment(const std::vector<std::uint32_t> &lines);
    bool allMomentsServed(std::uint32_t blamed);
    void decideInMoments(std::uint32_t line);
    void undecideInMoments(std::uint32_t line);
    void lostInMoments(std::uint32_t line, std::uint32_t offer);
    bool augment(Moment &moment, std::uint32_t index);

    const SearchControl &m_control;
    std::uint32_t m_lineCount = 0;
    std::uint32_t m_offerCount = 0;
    std::size_t m_words = 0; // 64-bit words of one set of lines

    // Per line, in search order (m_order maps it back to the plan's line).
    std::vector<std::uint32_t> m_order;
    std::vector<std::vector<std::uint32_t>> m_domain; // distinct offers in candidate order
    std::vector<std::vector<std::uint32_t>> m_later; // later clashing lines sharing an offer
    std::vector<std::uint32_t> m_term;
    std::vector<ClashTimes> m_times;
    std::uint32_t m_dayCodeCount = 0;
    // offer * lines + line -> position in the line's domain, or -1. Offer by offer, so that the
    // later lines a choice rules out (in ascending order) are looked up within one stretch.
    std::vector<std::int32_t> m_posOf;

    std::vector<std::int32_t> m_limit; // per offer, classes per term; 0 = none
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> m_linesWith; // limited offers
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> m_holders;

    std::vector<Slot> m_slots; // all lines' slots, each line's stretch from m_slotStart
    std::vector<std::size_t> m_slotStart;
    std::vector<std::uint32_t> m_open; // candidates not ruled out, per line
    // A reason below m_lineCount is that line; above it, the set m_reasonSets[reason - lineCount].
    std::vector<std::vector<std::uint32_t>> m_reasonSets;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_trail; // ruled-out (line, pos)
    std::vector<std::size_t> m_trailStart; // per decided line
    std::vector<std::size_t> m_reasonSetStart; // per decided line
    std::vector<std::uint32_t> m_offerOf; // per decided line
    std::vector<char> m_holds; // per decided line: counted among its offer's holders
    std::vector<std::uint64_t> m_conflicts; // per line, a set of earlier lines
    std::vector<std::uint32_t> m_cursor;
    std::vector<std::uint32_t> m_chosenPos;

    // Recorded dead ends, each kept under its latest line and that line's offer (checked when the
    // line tries the offer) and under its second-latest line and offer (to rule the latest line's
    // offer out as soon as the rest hold).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_nogoodChoices; // (line, offer)
    std::vector<Nogood> m_nogoods;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> m_nogoodsOfLatest;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> m_nogoodsOfWatch;
    std::vector<std::uint32_t> m_scratch;

    std::vector<Moment> m_moments;
    // Per line, its moments and its index in each.
    std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> m_momentsOf;
    std::vector<std::uint32_t> m_queue; // moments with lines that may lack a match
    std::vector<char> m_decided; // per line
    std::vector<std::uint32_t> m_visited; // per offer, the stamp of the search that saw it
    std::vector<std::uint32_t> m_reached; // lines a failed search for a match reached
    std::uint32_t m_stamp = 0;
};

} // namespace engine
