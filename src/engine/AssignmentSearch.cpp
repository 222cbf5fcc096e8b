#include "engine/AssignmentSearch.h"

#include "engine/ClassClash.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

namespace engine {

namespace {

constexpr std::uint32_t kNoLine = UINT32_MAX;

std::uint64_t offerTermKey(std::uint32_t offer, std::uint32_t term)
{
    return (std::uint64_t(offer) << 32) | term;
}

// Per line, its candidates as a set of offers.
class OfferSets
{
public:
    OfferSets(const std::vector<std::vector<std::uint32_t>> &domains, std::uint32_t offerCount)
        : m_words((offerCount + 63) / 64), m_bits(domains.size() * m_words, 0)
    {
        for (std::size_t line = 0; line < domains.size(); ++line)
            for (const std::uint32_t offer : domains[line])
                m_bits[line * m_words + offer / 64] |= std::uint64_t(1) << (offer % 64);
    }

    bool intersect(std::uint32_t a, std::uint32_t b) const
    {
        for (std::size_t w = 0; w < m_words; ++w)
            if (m_bits[a * m_words + w] & m_bits[b * m_words + w])
                return true;
        return false;
    }

    bool within(std::uint32_t inner, std::uint32_t outer) const
    {
        for (std::size_t w = 0; w < m_words; ++w)
            if (m_bits[inner * m_words + w] & ~m_bits[outer * m_words + w])
                return false;
        return true;
    }

private:
    std::size_t m_words;
    std::vector<std::uint64_t> m_bits;
};

// Forward checking with conflict-directed backjumping over the plan's lines in their order.
// Every line keeps, per candidate, how many decided lines rule it out and the first of them (the
// reason); a line whose candidates are all ruled out makes the decision that emptied it fail, and
// an exhausted line jumps back to the latest line among the reasons it collected.
class Backjumper
{
public:
    Backjumper(const std::vector<AssignmentClass> &classes, const AssignmentPlan &plan,
               const AssignmentRules &rules, const SearchControl &control);

    AssignmentResult run();

private:
    void findClashes(const std::vector<AssignmentClass> &classes, const AssignmentPlan &plan,
                     const AssignmentRules &rules);
    bool slotOverbooked() const;
    bool assign(std::uint32_t line, std::uint32_t pos);
    void unassign(std::uint32_t line);
    bool ruleOut(std::uint32_t line, std::uint32_t pos, std::uint32_t reason);
    void blameEmptied(std::uint32_t line, std::uint32_t emptied);
    void addReason(std::uint32_t line, std::uint32_t reason);
    std::uint32_t latestReason(std::uint32_t line) const;

    const SearchControl &m_control;
    std::uint32_t m_lineCount = 0;
    std::uint32_t m_offerCount = 0;
    std::size_t m_words = 0; // 64-bit words of one set of lines

    std::vector<std::vector<std::uint32_t>> m_domain; // per line, distinct offers in order
    // offer * lines + line -> position in the line's domain, or -1. Offer by offer, so that the
    // later lines a choice rules out (in ascending order) are looked up within one stretch.
    std::vector<std::int32_t> m_posOf;
    std::vector<std::vector<std::uint32_t>>
        m_later; // per line, later clashing lines sharing an offer
    std::vector<std::uint32_t> m_term;
    std::vector<ClashTimes> m_times;
    std::uint32_t m_dayCodeCount = 0;
    std::vector<std::int32_t> m_limit; // per offer
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> m_linesWith; // limited offers
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> m_holders;

    // Per line and position in its domain: how many decided lines rule the candidate out, and the
    // first of them. One array for all lines, each line's stretch from m_slotStart.
    struct Slot
    {
        std::uint32_t ruledOut = 0;
        std::uint32_t reason = kNoLine;
    };
    Slot &slot(std::uint32_t line, std::uint32_t pos) { return m_slots[m_slotStart[line] + pos]; }
    std::vector<Slot> m_slots;
    std::vector<std::size_t> m_slotStart;
    std::vector<std::uint32_t> m_open; // candidates not ruled out, per line
    // A reason below m_lineCount is that line; above it, the set m_reasonSets[reason - lineCount].
    std::vector<std::vector<std::uint32_t>> m_reasonSets;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_trail;
    std::vector<std::size_t> m_trailStart;
    std::vector<std::size_t> m_reasonSetStart;
    std::vector<std::uint32_t> m_offerOf; // per decided line
    std::vector<char> m_holds; // per decided line: counted among its offer's holders
    std::vector<std::uint64_t> m_conflicts; // per line, a set of earlier lines
    std::vector<std::uint32_t> m_cursor;
    std::vector<std::uint32_t> m_chosenPos;
};

Backjumper::Backjumper(const std::vector<AssignmentClass> &classes, const AssignmentPlan &plan,
                       const AssignmentRules &rules, const SearchControl &control)
    : m_control(control)
{
    m_lineCount = static_cast<std::uint32_t>(plan.lines.size());
    for (const AssignmentLine &line : plan.lines)
        for (const std::uint32_t offer : line.candidates)
            m_offerCount = std::max(m_offerCount, offer + 1);
    m_words = (m_lineCount + 63) / 64;

    // A candidate listed twice can only repeat what its first try found.
    m_posOf.assign(std::size_t(m_lineCount) * m_offerCount, -1);
    m_domain.resize(m_lineCount);
    for (std::uint32_t i = 0; i < m_lineCount; ++i) {
        for (const std::uint32_t offer : plan.lines[i].candidates) {
            std::int32_t &pos = m_posOf[std::size_t(offer) * m_lineCount + i];
            if (pos < 0) {
                pos = static_cast<std::int32_t>(m_domain[i].size());
                m_domain[i].push_back(offer);
            }
        }
    }

    m_limit.assign(m_offerCount, 0);
    for (std::uint32_t offer = 0; offer < m_offerCount && offer < rules.maxClassesPerTerm.size();
         ++offer)
        m_limit[offer] = rules.maxClassesPerTerm[offer];

    findClashes(classes, plan, rules);

    for (std::uint32_t i = 0; i < m_lineCount; ++i)
        for (const std::uint32_t offer : m_domain[i])
            if (m_limit[offer] > 0)
                m_linesWith[offerTermKey(offer, m_term[i])].push_back(i);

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
    m_conflicts.assign(std::size_t(m_lineCount) * m_words, 0);
    m_cursor.assign(m_lineCount, 0);
    m_chosenPos.assign(m_lineCount, 0);
}

void Backjumper::findClashes(const std::vector<AssignmentClass> &classes,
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
        if (m_term[i] == linesOfTerm.size())
            linesOfTerm.emplace_back();
        linesOfTerm[m_term[i]].push_back(i);
    }
    m_dayCodeCount = coder.dayCodeCount();

    const OfferSets offers(m_domain, m_offerCount);
    m_later.resize(m_lineCount);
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
                if (!clash)
                    continue;
                if (offers.intersect(i, j))
                    m_later[i].push_back(j);
            }
        }
    }
}

// Classes of one term that all run at one moment of one day clash pairwise, so any k of them
// whose candidates all lie within k-1 offers cannot all be served. Checked once before searching
// (taking each class's candidates in turn as the bound), it proves an over-booked slot at once
// where backtracking would try every order of the lines before it.
bool Backjumper::slotOverbooked() const
{
    std::vector<std::vector<std::uint32_t>> linesOfTerm;
    for (std::uint32_t i = 0; i < m_lineCount; ++i) {
        if (m_term[i] >= linesOfTerm.size())
            linesOfTerm.resize(m_term[i] + 1);
        linesOfTerm[m_term[i]].push_back(i);
    }
    const OfferSets offers(m_domain, m_offerCount);
    std::vector<std::uint32_t> offerCount(m_lineCount);
    for (std::uint32_t i = 0; i < m_lineCount; ++i)
        offerCount[i] = static_cast<std::uint32_t>(m_domain[i].size());

    std::vector<std::uint32_t> clique;
    for (const auto &group : linesOfTerm) {
        std::vector<std::int32_t> moments;
        for (const std::uint32_t i : group)
            moments.push_back(m_times[i].startMs);
        std::sort(moments.begin(), moments.end());
        moments.erase(std::unique(moments.begin(), moments.end()), moments.end());
        for (std::uint32_t day = 0; day < m_dayCodeCount; ++day) {
            for (const std::int32_t moment : moments) {
                clique.clear();
                for (const std::uint32_t i : group) {
                    const ClashTimes &t = m_times[i];
                    if (t.startMs <= moment && moment < t.endMs && t.days.contains(day))
                        clique.push_back(i);
                }
                for (const std::uint32_t bound : clique) {
                    if (offerCount[bound] >= clique.size())
                        continue;
                    const auto inside
                        = std::count_if(clique.begin(), clique.end(),
                                        [&](std::uint32_t i) { return offers.within(i, bound); });
                    if (std::size_t(inside) > offerCount[bound])
                        return true;
                }
            }
        }
    }
    return false;
}

void Backjumper::addReason(std::uint32_t line, std::uint32_t reason)
{
    std::uint64_t *set = &m_conflicts[std::size_t(line) * m_words];
    if (reason < m_lineCount) {
        set[reason / 64] |= std::uint64_t(1) << (reason % 64);
        return;
    }
    for (const std::uint32_t holder : m_reasonSets[reason - m_lineCount])
        set[holder / 64] |= std::uint64_t(1) << (holder % 64);
}

std::uint32_t Backjumper::latestReason(std::uint32_t line) const
{
    const std::uint64_t *set = &m_conflicts[std::size_t(line) * m_words];
    for (std::size_t w = m_words; w-- > 0;)
        if (set[w])
            return static_cast<std::uint32_t>(w * 64 + 63 - std::countl_zero(set[w]));
    return kNoLine;
}

bool Backjumper::ruleOut(std::uint32_t line, std::uint32_t pos, std::uint32_t reason)
{
    Slot &ruled = slot(line, pos);
    if (ruled.ruledOut++ == 0) {
        ruled.reason = reason;
        --m_open[line];
    }
    m_trail.emplace_back(line, pos);
    return m_open[line] > 0;
}

// `line`'s choice left `emptied` without candidates: whatever ruled those out shares the blame.
void Backjumper::blameEmptied(std::uint32_t line, std::uint32_t emptied)
{
    for (std::uint32_t pos = 0; pos < m_domain[emptied].size(); ++pos)
        addReason(line, slot(emptied, pos).reason);
    std::uint64_t *set = &m_conflicts[std::size_t(line) * m_words];
    set[line / 64] &= ~(std::uint64_t(1) << (line % 64));
}

bool Backjumper::assign(std::uint32_t line, std::uint32_t pos)
{
    const std::uint32_t offer = m_domain[line][pos];
    m_offerOf[line] = offer;
    m_trailStart[line] = m_trail.size();
    m_reasonSetStart[line] = m_reasonSets.size();
    for (const std::uint32_t later : m_later[line]) {
        const std::int32_t at = m_posOf[std::size_t(offer) * m_lineCount + later];
        if (at >= 0 && !ruleOut(later, static_cast<std::uint32_t>(at), line)) {
            blameEmptied(line, later);
            unassign(line);
            return false;
        }
    }
    if (m_limit[offer] > 0) {
        const std::uint64_t key = offerTermKey(offer, m_term[line]);
        std::vector<std::uint32_t> &holders = m_holders[key];
        holders.push_back(line);
        m_holds[line] = 1;
        if (holders.size() >= std::size_t(m_limit[offer])) {
            m_reasonSets.push_back(holders);
            const auto reason = static_cast<std::uint32_t>(m_lineCount + m_reasonSets.size() - 1);
            const std::vector<std::uint32_t> &lines = m_linesWith[key];
            for (auto it = std::upper_bound(lines.begin(), lines.end(), line); it != lines.end();
                 ++it) {
                const auto at
                    = static_cast<std::uint32_t>(m_posOf[std::size_t(offer) * m_lineCount + *it]);
                if (!ruleOut(*it, at, reason)) {
                    blameEmptied(line, *it);
                    unassign(line);
                    return false;
                }
            }
        }
    }
    return true;
}

void Backjumper::unassign(std::uint32_t line)
{
    while (m_trail.size() > m_trailStart[line]) {
        const auto [later, pos] = m_trail.back();
        m_trail.pop_back();
        if (--slot(later, pos).ruledOut == 0)
            ++m_open[later];
    }
    m_reasonSets.resize(m_reasonSetStart[line]);
    if (m_holds[line]) {
        m_holders[offerTermKey(m_offerOf[line], m_term[line])].pop_back();
        m_holds[line] = 0;
    }
}

AssignmentResult Backjumper::run()
{
    AssignmentResult result;
    const auto report = [&](std::uint32_t line) {
        return !m_control.progress || m_control.progress(line, m_lineCount);
    };
    if (!report(0)) {
        result.outcome = AssignmentOutcome::Cancelled;
        return result;
    }
    if (slotOverbooked()) {
        result.outcome = AssignmentOutcome::Impossible;
        return result;
    }

    std::uint32_t line = 0;
    while (line < m_lineCount) {
        bool placed = false;
        while (m_cursor[line] < m_domain[line].size()) {
            const std::uint32_t pos = m_cursor[line]++;
            if (slot(line, pos).ruledOut > 0) {
                addReason(line, slot(line, pos).reason);
                continue;
            }
            if (++result.steps > m_control.stepBudget) {
                result.outcome = AssignmentOutcome::BudgetSpent;
                return result;
            }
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
            if (++line < m_lineCount) {
                m_cursor[line] = 0;
                std::fill_n(m_conflicts.begin() + std::size_t(line) * m_words, m_words, 0);
            }
            continue;
        }
        const std::uint32_t back = latestReason(line);
        if (back == kNoLine) {
            result.outcome = AssignmentOutcome::Impossible;
            return result;
        }
        const std::size_t from = std::size_t(line) * m_words;
        const std::size_t to = std::size_t(back) * m_words;
        for (std::size_t w = 0; w < m_words; ++w)
            m_conflicts[to + w] |= m_conflicts[from + w];
        m_conflicts[to + back / 64] &= ~(std::uint64_t(1) << (back % 64));
        for (std::uint32_t undo = line; undo-- > back;)
            unassign(undo);
        line = back;
    }

    result.outcome = AssignmentOutcome::Assigned;
    result.chosen.resize(m_lineCount);
    for (std::uint32_t i = 0; i < m_lineCount; ++i)
        result.chosen[i] = m_domain[i][m_chosenPos[i]];
    return result;
}

} // namespace

AssignmentResult searchAssignment(const std::vector<AssignmentClass> &classes,
                                  const AssignmentPlan &plan, const AssignmentRules &rules,
                                  const SearchControl &control)
{
    return Backjumper(classes, plan, rules, control).run();
}

AssignmentRun assignInstructors(const std::vector<AssignmentClass> &classes,
                                const std::vector<InstructorOffer> &instructors,
                                bool teachClassMoreThanOnceADay, const SearchControl &control)
{
    AssignmentRun run;
    run.plan = planInstructorLines(classes, instructors);
    AssignmentRules rules;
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
    run.result = searchAssignment(classes, run.plan, AssignmentRules {}, control);
    return run;
}

} // namespace engine
