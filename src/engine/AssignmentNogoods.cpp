// The dead ends the assignment search records, and their use.
#include "engine/AssignmentBackjumper.h"

#include <bit>

namespace engine {

namespace {

// Enough for the dead ends of a long search without letting them take the machine's memory:
// beyond this many recorded choices the search goes on without recording more.
constexpr std::size_t kMaxNogoodChoices = 8'000'000;
// Each line's offer keeps only its latest dead ends, so that checking them stays cheap however
// long the search runs; an older one forgotten only means it may be met once more.
constexpr std::size_t kNogoodsPerChoice = 32;

void keep(std::vector<std::uint32_t> &ids, std::uint32_t id)
{
    if (ids.size() == kNogoodsPerChoice)
        ids.erase(ids.begin());
    ids.push_back(id);
}

std::uint64_t choiceKey(std::uint32_t line, std::uint32_t offer)
{
    return (std::uint64_t(line) << 32) | offer;
}

} // namespace

// `line` ran out of candidates: the choices of the lines in its conflict set leave it none,
// whatever any other line chooses. Kept, so that these choices are never searched again.
void AssignmentBackjumper::learn(std::uint32_t line)
{
    m_scratch.clear();
    const std::uint64_t *set = &m_conflicts[std::size_t(line) * m_words];
    for (std::size_t w = 0; w < m_words; ++w)
        for (std::uint64_t bits = set[w]; bits; bits &= bits - 1)
            m_scratch.push_back(static_cast<std::uint32_t>(w * 64 + std::countr_zero(bits)));
    if (m_scratch.empty() || m_nogoodChoices.size() + m_scratch.size() > kMaxNogoodChoices)
        return;
    if (m_scratch.size() == 1) {
        // One line's choice alone: that candidate is out for good. The line stands on it now,
        // so nothing else rules it out.
        const std::uint32_t only = m_scratch.front();
        Slot &banned = slot(only, m_chosenPos[only]);
        banned.ruledOut = 1;
        banned.reason = kNone;
        --m_open[only];
        return;
    }
    const auto id = static_cast<std::uint32_t>(m_nogoods.size());
    m_nogoods.push_back({m_nogoodChoices.size(), static_cast<std::uint32_t>(m_scratch.size())});
    for (const std::uint32_t earlier : m_scratch)
        m_nogoodChoices.emplace_back(earlier, m_offerOf[earlier]);
    const std::uint32_t latest = m_scratch.back();
    const std::uint32_t watch = m_scratch[m_scratch.size() - 2];
    keep(m_nogoodsOfLatest[choiceKey(latest, m_offerOf[latest])], id);
    keep(m_nogoodsOfWatch[choiceKey(watch, m_offerOf[watch])], id);
}

// `line` has chosen `offer`: every dead end whose second-latest choice this is and whose earlier
// choices all hold rules its latest line's choice out. False when that leaves a line without
// candidates.
bool AssignmentBackjumper::applyNogoods(std::uint32_t line, std::uint32_t offer)
{
    const auto found = m_nogoodsOfWatch.find(choiceKey(line, offer));
    if (found == m_nogoodsOfWatch.end())
        return true;
    for (const std::uint32_t id : found->second) {
        const Nogood nogood = m_nogoods[id];
        const auto *choices = &m_nogoodChoices[nogood.start];
        // The latest choices are the likeliest to have changed since the dead end.
        bool holds = true;
        for (std::uint32_t k = nogood.size - 2; k-- > 0 && holds;)
            holds = m_offerOf[choices[k].first] == choices[k].second;
        if (!holds)
            continue;
        const auto [target, targetOffer] = choices[nogood.size - 1];
        const std::uint32_t at = static_cast<std::uint32_t>(posOf(target, targetOffer));
        if (slot(target, at).ruledOut > 0)
            continue;
        std::uint32_t reason = line;
        if (nogood.size > 2) {
            std::vector<std::uint32_t> lines;
            lines.reserve(nogood.size - 1);
            for (std::uint32_t k = 0; k + 1 < nogood.size; ++k)
                lines.push_back(choices[k].first);
            reason = reasonSet(std::move(lines));
        }
        if (!ruleOut(target, at, reason)) {
            blameEmptied(line, target);
            return false;
        }
    }
    return true;
}

// True when a recorded dead end rules `offer` out for `line` given the earlier lines' choices
// (for one whose second-latest line chose before the search last stepped back past it); those
// lines join the line's conflict set.
bool AssignmentBackjumper::excluded(std::uint32_t line, std::uint32_t offer)
{
    const auto found = m_nogoodsOfLatest.find(choiceKey(line, offer));
    if (found == m_nogoodsOfLatest.end())
        return false;
    for (const std::uint32_t id : found->second) {
        const Nogood nogood = m_nogoods[id];
        const auto *choices = &m_nogoodChoices[nogood.start];
        bool holds = true;
        for (std::uint32_t k = nogood.size - 1; k-- > 0 && holds;)
            holds = m_offerOf[choices[k].first] == choices[k].second;
        if (!holds)
            continue;
        for (std::uint32_t k = 0; k + 1 < nogood.size; ++k)
            addReason(line, choices[k].first);
        return true;
    }
    return false;
}

} // namespace engine
