/*
 * Finds, for each plan line, the first candidate choice in line and candidate order that satisfies
 * every clash and per-term limit, by backtracking that only skips choices proven to fail. The
 * constructor removes repeated candidates, finds the clashing later lines of each line, renumbers
 * lines into independent groups, and then builds every lookup and slot in that new search order.
 * run() moves forward line by line, using a cursor per line; assign() rules the chosen offer out
 * for later lines, and each ruling is recorded on a trail that unassign() undoes. A line that runs
 * out records a dead end and jumps back to the latest line in its conflict set, merging its
 * reasons into that line's set. Results are mapped back to plan lines through m_order.
 */
#include "engine/AssignmentBackjumper.h"

#include <algorithm>
#include <bit>
#include <numeric>

namespace engine {

namespace {

// Packs two 32-bit values into one map key, high in the upper half: offer 3 and term 1 give
// 0x0000000300000001.
std::uint64_t pairKey(std::uint32_t high, std::uint32_t low)
{
    return (std::uint64_t(high) << 32) | low;
}

// Per line, its candidates as a set of offers.
class OfferSets
{
public:
    // m_words is the number of 64-bit words per line, rounded up: 70 offers give 2 words, and
    // offer 65 sets bit 1 of word 1. m_bits uses m_words in its initializer, so m_words must stay
    // declared first.
    OfferSets(const std::vector<std::vector<std::uint32_t>> &domains, std::uint32_t offerCount)
        : m_words((offerCount + 63) / 64), m_bits(domains.size() * m_words, 0)
    {
        for (std::size_t line = 0; line < domains.size(); ++line)
            for (const std::uint32_t offer : domains[line])
                m_bits[line * m_words + offer / 64] |= std::uint64_t(1) << (offer % 64);
    }

    // True when the two lines share at least one offer; only then can choices on a clashing pair
    // collide.
    bool intersect(std::uint32_t a, std::uint32_t b) const
    {
        for (std::size_t w = 0; w < m_words; ++w)
            if (m_bits[a * m_words + w] & m_bits[b * m_words + w])
                return true;
        return false;
    }

private:
    std::size_t m_words;
    std::vector<std::uint64_t> m_bits;
};

} // namespace

AssignmentBackjumper::AssignmentBackjumper(const std::vector<AssignmentClass> &classes,
                                           const AssignmentPlan &plan, const AssignmentRules &rules,
                                           const SearchControl &control)
    : m_control(control)
{
    // m_offerCount becomes one past the highest candidate index, or stays 0 when no line has
    // candidates.
    m_lineCount = static_cast<std::uint32_t>(plan.lines.size());
    for (const AssignmentLine &line : plan.lines)
        for (const std::uint32_t offer : line.candidates)
            m_offerCount = std::max(m_offerCount, offer + 1);
    m_words = (m_lineCount + 63) / 64;

    // A candidate listed twice can only repeat what its first try found.
    m_domain.resize(m_lineCount);
    // seenBy holds the last line that kept each offer, and lines are visited in order, so a repeat
    // is dropped only within one line: candidates {4,2,4} give the domain {4,2}.
    std::vector<std::uint32_t> seenBy(m_offerCount, kNone);
    for (std::uint32_t i = 0; i < m_lineCount; ++i) {
        for (const std::uint32_t offer : plan.lines[i].candidates) {
            if (seenBy[offer] != i) {
                seenBy[offer] = i;
                m_domain[i].push_back(offer);
            }
        }
    }

    // Offers past the end of rules.maxClassesPerTerm keep 0, which limitHolds treats as no limit.
    m_limit.assign(m_offerCount, 0);
    for (std::uint32_t offer = 0; offer < m_offerCount && offer < rules.maxClassesPerTerm.size();
         ++offer)
        m_limit[offer] = rules.maxClassesPerTerm[offer];

    // findClashes needs the deduplicated domains, and groupIndependentLines needs the clashes and
    // limits. Everything built after this point is indexed by the renumbered search order.
    findClashes(classes, plan, rules);
    groupIndependentLines();

    // Filled offer by offer; -1 marks a line that does not offer it.
    m_posOf.assign(std::size_t(m_lineCount) * m_offerCount, -1);
    for (std::uint32_t i = 0; i < m_lineCount; ++i)
        for (std::uint32_t pos = 0; pos < m_domain[i].size(); ++pos)
            m_posOf[std::size_t(m_domain[i][pos]) * m_lineCount + i]
                = static_cast<std::int32_t>(pos);
    // Lines are pushed in ascending order, which the upper_bound in limitHolds relies on.
    for (std::uint32_t i = 0; i < m_lineCount; ++i)
        for (const std::uint32_t offer : m_domain[i])
            if (m_limit[offer] > 0)
                m_linesWith[pairKey(offer, m_term[i])].push_back(i);

    // Each line's slots start at the running sum of domain sizes: sizes 2 and 3 give starts 0 and
    // 2 and 5 slots in all. m_open starts with every candidate open.
    m_slotStart.resize(m_lineCount);
    m_open.resize(m_lineCount);
    std::size_t slotCount = 0;
    for (std::uint32_t i = 0; i < m_lineCount; ++i) {
        m_slotStart[i] = slotCount;
        slotCount += m_domain[i].size();
        m_open[i] = static_cast<std::uint32_t>(m_domain[i].size());
    }
    m_slots.resize(slotCount);
    m_trailStart.assign(m_lineCount, 0);
    m_reasonSetStart.assign(m_lineCount, 0);
    m_offerOf.assign(m_lineCount, 0);
    m_holds.assign(m_lineCount, 0);
    // One bit set of m_words words per line, holding the earlier lines blamed for its failures.
    m_conflicts.assign(std::size_t(m_lineCount) * m_words, 0);
    m_cursor.assign(m_lineCount, 0);
    m_chosenPos.assign(m_lineCount, 0);
    findMoments();
}

void AssignmentBackjumper::findClashes(const std::vector<AssignmentClass> &classes,
                                       const AssignmentPlan &plan, const AssignmentRules &rules)
{
    ClashCoder coder;
    TextCodes types;
    std::vector<std::uint32_t> type(m_lineCount);
    m_term.resize(m_lineCount);
    m_times.reserve(m_lineCount);
    std::vector<std::vector<std::uint32_t>> linesOfTerm;
    for (std::uint32_t i = 0; i < m_lineCount; ++i) {
        const AssignmentClass &cls = classes[plan.lines[i].classIndex];
        m_times.push_back(coder.timesOf(cls));
        m_term[i] = m_times.back().term;
        type[i] = types.codeOf(cls.classType);
        // Relies on term codes being handed out 0, 1, 2, … in order of first appearance, so a new
        // term always equals linesOfTerm.size().
        if (m_term[i] == linesOfTerm.size())
            linesOfTerm.emplace_back();
        linesOfTerm[m_term[i]].push_back(i);
    }
    m_dayCodeCount = coder.dayCodeCount();

    const OfferSets offers(m_domain, m_offerCount);
    m_later.resize(m_lineCount);
    // Pairs are checked only within a term. Each group is ascending, so m_later[i] receives only
    // later lines, in ascending order. A pair clashes when the days intersect and either the times
    // overlap or, under oneClassOfTypePerDay, the types are equal; it is kept only if the two
    // lines share an offer.
    for (const auto &group : linesOfTerm) {
        for (std::size_t a = 0; a < group.size(); ++a) {
            const std::uint32_t i = group[a];
            for (std::size_t b = a + 1; b < group.size(); ++b) {
                const std::uint32_t j = group[b];
                if (!m_times[i].days.intersects(m_times[j].days))
                    continue;
                const bool clash = timesOverlap(m_times[i].startMs, m_times[i].endMs,
                                                m_times[j].startMs, m_times[j].endMs)
                    || (rules.oneClassOfTypePerDay && type[i] == type[j]);
                if (clash && offers.intersect(i, j))
                    m_later[i].push_back(j);
            }
        }
    }
}

// Lines that no chain of clashes or shared class limits ties together cannot affect each other,
// so the first assignment in line order is, group by group, the first assignment of each group in
// its own line order. Renumbers the lines so that each group's lines follow one another, groups
// in the order of their first lines.
void AssignmentBackjumper::groupIndependentLines()
{
    // Union-find with path halving. join always makes the smaller index the root, so every group's
    // root is its lowest line.
    std::vector<std::uint32_t> root(m_lineCount);
    std::iota(root.begin(), root.end(), 0u);
    const auto find = [&root](std::uint32_t line) {
        while (root[line] != line)
            line = root[line] = root[root[line]];
        return line;
    };
    const auto join = [&](std::uint32_t a, std::uint32_t b) {
        a = find(a);
        b = find(b);
        if (a != b)
            root[std::max(a, b)] = std::min(a, b);
    };
    for (std::uint32_t i = 0; i < m_lineCount; ++i)
        for (const std::uint32_t later : m_later[i])
            join(i, later);
    // Every line with a limited offer in a term is joined to the first such line, so all lines
    // counting toward one (offer, term) limit fall into one group.
    std::unordered_map<std::uint64_t, std::uint32_t> firstWith;
    for (std::uint32_t i = 0; i < m_lineCount; ++i)
        for (const std::uint32_t offer : m_domain[i])
            if (m_limit[offer] > 0)
                join(i, firstWith.try_emplace(pairKey(offer, m_term[i]), i).first->second);

    std::vector<std::uint32_t> group(m_lineCount);
    for (std::uint32_t i = 0; i < m_lineCount; ++i)
        group[i] = find(i);
    m_order.resize(m_lineCount);
    std::iota(m_order.begin(), m_order.end(), 0u);
    // A stable sort by root puts groups in the order of their lowest lines and keeps line order
    // inside each group: groups {0,2} and {1,3} give the order 0,2,1,3, so positionOf[2] is 1.
    std::stable_sort(m_order.begin(), m_order.end(),
                     [&group](std::uint32_t a, std::uint32_t b) { return group[a] < group[b]; });
    std::vector<std::uint32_t> positionOf(m_lineCount);
    for (std::uint32_t p = 0; p < m_lineCount; ++p)
        positionOf[m_order[p]] = p;

    std::vector<std::vector<std::uint32_t>> domain(m_lineCount);
    std::vector<std::vector<std::uint32_t>> later(m_lineCount);
    std::vector<std::uint32_t> term(m_lineCount);
    std::vector<ClashTimes> times(m_lineCount);
    // Moves each line's data to its new position and translates later-line indexes through
    // positionOf. m_order keeps the original line of each position for run()'s result.
    for (std::uint32_t p = 0; p < m_lineCount; ++p) {
        const std::uint32_t line = m_order[p];
        domain[p] = std::move(m_domain[line]);
        // Within a group the order of lines is kept, so the later lines stay later and ascending.
        for (const std::uint32_t j : m_later[line])
            later[p].push_back(positionOf[j]);
        term[p] = m_term[line];
        times[p] = std::move(m_times[line]);
    }
    m_domain = std::move(domain);
    m_later = std::move(later);
    m_term = std::move(term);
    m_times = std::move(times);
}

void AssignmentBackjumper::addReason(std::uint32_t line, std::uint32_t reason)
{
    // kNone, a slot ruled out for good, blames no line.
    if (reason == kNone)
        return;
    std::uint64_t *set = &m_conflicts[std::size_t(line) * m_words];
    // A reason below m_lineCount is a single line; a larger one adds every line of the stored set.
    if (reason < m_lineCount) {
        set[reason / 64] |= std::uint64_t(1) << (reason % 64);
        return;
    }
    for (const std::uint32_t holder : m_reasonSets[reason - m_lineCount])
        set[holder / 64] |= std::uint64_t(1) << (holder % 64);
}

// A line's own choice is no reason for its failure: the blame goes to the lines before it.
void AssignmentBackjumper::forgive(std::uint32_t line)
{
    m_conflicts[std::size_t(line) * m_words + line / 64] &= ~(std::uint64_t(1) << (line % 64));
}

std::uint32_t AssignmentBackjumper::latestReason(std::uint32_t line) const
{
    // Scans from the highest word down and takes the highest set bit: if word 1 is 0b100,
    // countl_zero gives 61, so the result is 64+2 = 66. An empty set gives kNone.
    const std::uint64_t *set = &m_conflicts[std::size_t(line) * m_words];
    for (std::size_t w = m_words; w-- > 0;)
        if (set[w])
            return static_cast<std::uint32_t>(w * 64 + 63 - std::countl_zero(set[w]));
    return kNone;
}

std::uint32_t AssignmentBackjumper::reasonSet(std::vector<std::uint32_t> lines)
{
    // Ids start at m_lineCount, so with 10 lines the first set is 10. unassign trims these sets
    // back to the count from when the line was assigned, so an id stays valid while its line
    // holds.
    m_reasonSets.push_back(std::move(lines));
    return static_cast<std::uint32_t>(m_lineCount + m_reasonSets.size() - 1);
}

bool AssignmentBackjumper::ruleOut(std::uint32_t line, std::uint32_t pos, std::uint32_t reason)
{
    Slot &ruled = slot(line, pos);
    // Only the first ruling of a slot records its reason, closes it and tells the moments. Every
    // call goes on the trail, so unassign can undo each count one by one. Returns false once the
    // line has no open candidate.
    if (ruled.ruledOut++ == 0) {
        ruled.reason = reason;
        --m_open[line];
        lostInMoments(line, m_domain[line][pos]);
    }
    m_trail.emplace_back(line, pos);
    return m_open[line] > 0;
}

// `line`'s choice left `emptied` without candidates: whatever ruled those out shares the blame.
void AssignmentBackjumper::blameEmptied(std::uint32_t line, std::uint32_t emptied)
{
    // Every slot of the emptied line is ruled out at this point; each slot's reason is added to
    // this line's conflicts.
    for (std::uint32_t pos = 0; pos < m_domain[emptied].size(); ++pos)
        addReason(line, slot(emptied, pos).reason);
    forgive(line);
}

// MaxClasses: once `offer` holds as many classes of the line's term as it may, no later line of
// that term may take it.
bool AssignmentBackjumper::limitHolds(std::uint32_t line, std::uint32_t offer)
{
    if (m_limit[offer] <= 0)
        return true;
    const std::uint64_t key = pairKey(offer, m_term[line]);
    // m_holds tells unassign that this line's entry must be popped from the holders.
    std::vector<std::uint32_t> &holders = m_holders[key];
    holders.push_back(line);
    m_holds[line] = 1;
    // With a limit of 2, the first holder leaves 1 < 2 and nothing is ruled out. The second fills
    // the limit, so the offer is ruled out for the term's later lines.
    if (holders.size() < std::size_t(m_limit[offer]))
        return true;
    // All current holders together fill the limit, so the reason is the set of all of them.
    const std::uint32_t reason = reasonSet(holders);
    const std::vector<std::uint32_t> &lines = m_linesWith[key];
    // Only lines after this one are ruled out; they are undecided, since lines are decided in
    // order. Their posOf is never -1, because m_linesWith lists only lines that offer this offer.
    for (auto it = std::upper_bound(lines.begin(), lines.end(), line); it != lines.end(); ++it) {
        if (!ruleOut(*it, static_cast<std::uint32_t>(posOf(*it, offer)), reason)) {
            blameEmptied(line, *it);
            return false;
        }
    }
    return true;
}

bool AssignmentBackjumper::assign(std::uint32_t line, std::uint32_t pos)
{
    // The trail and reason-set marks are taken before any ruling, so unassign undoes exactly this
    // choice's work.
    const std::uint32_t offer = m_domain[line][pos];
    m_offerOf[line] = offer;
    m_trailStart[line] = m_trail.size();
    m_reasonSetStart[line] = m_reasonSets.size();
    bool fits = true;
    // Forward checking: posOf -1 means the later line does not offer this. The first later line
    // left empty is blamed and ends the checks.
    for (const std::uint32_t later : m_later[line]) {
        const std::int32_t at = posOf(later, offer);
        if (at >= 0 && !ruleOut(later, static_cast<std::uint32_t>(at), line)) {
            blameEmptied(line, later);
            fits = false;
            break;
        }
    }
    // Short-circuit order: the limit is checked first, then the recorded dead ends, then the
    // moments; each later check runs only if the earlier ones passed.
    fits = fits && limitHolds(line, offer) && applyNogoods(line, offer);
    if (fits) {
        decideInMoments(line);
        fits = allMomentsServed(line);
    }
    // A refused choice is undone at once, so nothing it ruled out or counted stays behind.
    if (!fits)
        unassign(line);
    return fits;
}

void AssignmentBackjumper::unassign(std::uint32_t line)
{
    // Pops this line's rulings newest first; a slot reopens only when its count returns to 0.
    while (m_trail.size() > m_trailStart[line]) {
        const auto [later, pos] = m_trail.back();
        m_trail.pop_back();
        if (--slot(later, pos).ruledOut == 0)
            ++m_open[later];
    }
    m_reasonSets.resize(m_reasonSetStart[line]);
    if (m_holds[line]) {
        m_holders[pairKey(m_offerOf[line], m_term[line])].pop_back();
        m_holds[line] = 0;
    }
    undecideInMoments(line);
}

AssignmentResult AssignmentBackjumper::run()
{
    AssignmentResult result;
    const auto report = [&](std::uint32_t line) {
        // Without a progress callback, every report passes; a callback returning false cancels the
        // search.
        return !m_control.progress || m_control.progress(line, m_lineCount);
    };
    if (!report(0)) {
        result.outcome = AssignmentOutcome::Cancelled;
        return result;
    }
    // With every candidate open, classes of one moment that cannot all be matched prove that no
    // choice serves every line.
    if (!allMomentsServed(kNone)) {
        result.outcome = AssignmentOutcome::Impossible;
        return result;
    }

    std::uint32_t line = 0;
    while (line < m_lineCount) {
        bool placed = false;
        // The cursor keeps the line's place, so after a backjump the line resumes at the candidate
        // after its last choice.
        while (m_cursor[line] < m_domain[line].size()) {
            const std::uint32_t pos = m_cursor[line]++;
            // A ruled-out candidate adds its reason to the line's conflicts, because those lines
            // keep it out.
            if (slot(line, pos).ruledOut > 0) {
                addReason(line, slot(line, pos).reason);
                continue;
            }
            // A candidate excluded by a recorded dead end is skipped before a step is counted.
            if (excluded(line, m_domain[line][pos]))
                continue;
            // Only real tries count: with a budget of 1000, the 1001st try ends the search with
            // BudgetSpent.
            if (++result.steps > m_control.stepBudget) {
                result.outcome = AssignmentOutcome::BudgetSpent;
                return result;
            }
            // A progressInterval of 0 turns off the periodic reports.
            if (m_control.progressInterval && result.steps % m_control.progressInterval == 0
                && !report(line)) {
                result.outcome = AssignmentOutcome::Cancelled;
                return result;
            }
            if (assign(line, pos)) {
                m_chosenPos[line] = pos;
                placed = true;
                break;
            }
        }
        if (placed) {
            // Entering a line fresh resets its cursor and clears its conflict set.
            if (++line < m_lineCount) {
                m_cursor[line] = 0;
                std::fill_n(m_conflicts.begin() + std::size_t(line) * m_words, m_words, 0);
            }
            continue;
        }
        learn(line);
        // No earlier line is to blame, so no choice serves every line.
        const std::uint32_t back = latestReason(line);
        if (back == kNone) {
            result.outcome = AssignmentOutcome::Impossible;
            return result;
        }
        const std::size_t from = std::size_t(line) * m_words;
        const std::size_t to = std::size_t(back) * m_words;
        for (std::size_t w = 0; w < m_words; ++w)
            m_conflicts[to + w] |= m_conflicts[from + w];
        forgive(back);
        // Undoes lines from line-1 down to back, newest first, so trail pops mirror the pushes.
        // back is undone too, so it can try its next candidate.
        for (std::uint32_t undo = line; undo-- > back;)
            unassign(undo);
        line = back;
    }

    result.outcome = AssignmentOutcome::Assigned;
    // Indexes by the original plan line through m_order and stores the offer itself, not its
    // position.
    result.chosen.resize(m_lineCount);
    for (std::uint32_t i = 0; i < m_lineCount; ++i)
        result.chosen[m_order[i]] = m_domain[i][m_chosenPos[i]];
    return result;
}

} // namespace engine
