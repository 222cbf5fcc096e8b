// The matching of the undecided classes of each moment to distinct open candidates.
#include "engine/AssignmentBackjumper.h"

#include <algorithm>

namespace engine {

// A moment is a start time of a class of the term on one day; its lines are the classes running
// then. A moment whose lines all run at the next moment too adds nothing and is left out.
void AssignmentBackjumper::findMoments()
{
    m_momentsOf.resize(m_lineCount);
    m_decided.assign(m_lineCount, 0);
    m_visited.assign(m_offerCount, 0);
    std::vector<std::vector<std::uint32_t>> linesOfTerm;
    for (std::uint32_t i = 0; i < m_lineCount; ++i) {
        if (m_term[i] >= linesOfTerm.size())
            linesOfTerm.resize(m_term[i] + 1);
        linesOfTerm[m_term[i]].push_back(i);
    }
    std::vector<std::uint32_t> onDay;
    std::vector<std::uint32_t> running;
    for (const auto &lines : linesOfTerm) {
        for (std::uint32_t day = 0; day < m_dayCodeCount; ++day) {
            onDay.clear();
            for (const std::uint32_t i : lines)
                if (m_times[i].startMs < m_times[i].endMs && m_times[i].days.contains(day))
                    onDay.push_back(i);
            std::stable_sort(onDay.begin(), onDay.end(), [this](std::uint32_t a, std::uint32_t b) {
                return m_times[a].startMs < m_times[b].startMs;
            });
            running.clear();
            for (std::size_t next = 0; next < onDay.size();) {
                const std::int32_t moment = m_times[onDay[next]].startMs;
                const bool ends = std::any_of(running.begin(), running.end(), [&](std::uint32_t i) {
                    return m_times[i].endMs <= moment;
                });
                if (ends) {
                    addMoment(running);
                    std::erase_if(running,
                                  [&](std::uint32_t i) { return m_times[i].endMs <= moment; });
                }
                for (; next < onDay.size() && m_times[onDay[next]].startMs == moment; ++next)
                    running.push_back(onDay[next]);
            }
            addMoment(running);
        }
    }
}

void AssignmentBackjumper::addMoment(const std::vector<std::uint32_t> &lines)
{
    if (lines.size() < 2)
        return;
    Moment moment;
    moment.lines = lines;
    std::sort(moment.lines.begin(), moment.lines.end());
    moment.match.assign(lines.size(), kNone);
    moment.holder.assign(m_offerCount, kNone);
    moment.unmatched.resize(lines.size());
    moment.queued = true;
    const auto id = static_cast<std::uint32_t>(m_moments.size());
    for (std::uint32_t k = 0; k < moment.lines.size(); ++k) {
        moment.unmatched[k] = k;
        m_momentsOf[moment.lines[k]].emplace_back(id, k);
    }
    m_moments.push_back(std::move(moment));
    m_queue.push_back(id);
}

void AssignmentBackjumper::decideInMoments(std::uint32_t line)
{
    m_decided[line] = 1;
    for (const auto &[id, k] : m_momentsOf[line]) {
        Moment &moment = m_moments[id];
        if (moment.match[k] != kNone && moment.holder[moment.match[k]] == k)
            moment.holder[moment.match[k]] = kNone;
        moment.match[k] = kNone;
    }
}

void AssignmentBackjumper::undecideInMoments(std::uint32_t line)
{
    m_decided[line] = 0;
    for (const auto &[id, k] : m_momentsOf[line]) {
        Moment &moment = m_moments[id];
        moment.unmatched.push_back(k);
        if (!moment.queued) {
            moment.queued = true;
            m_queue.push_back(id);
        }
    }
}

void AssignmentBackjumper::lostInMoments(std::uint32_t line, std::uint32_t offer)
{
    for (const auto &[id, k] : m_momentsOf[line]) {
        Moment &moment = m_moments[id];
        if (moment.match[k] != offer)
            continue;
        moment.holder[offer] = kNone;
        moment.match[k] = kNone;
        moment.unmatched.push_back(k);
        if (!moment.queued) {
            moment.queued = true;
            m_queue.push_back(id);
        }
    }
}

// Looks for an open candidate for the moment's line `index`, moving other lines of the moment to
// other candidates where that frees one.
bool AssignmentBackjumper::augment(Moment &moment, std::uint32_t index)
{
    const std::uint32_t line = moment.lines[index];
    m_reached.push_back(line);
    const std::vector<std::uint32_t> &domain = m_domain[line];
    for (std::uint32_t pos = 0; pos < domain.size(); ++pos) {
        const std::uint32_t offer = domain[pos];
        if (m_visited[offer] == m_stamp || slot(line, pos).ruledOut > 0)
            continue;
        m_visited[offer] = m_stamp;
        const std::uint32_t other = moment.holder[offer];
        if (other == kNone || augment(moment, other)) {
            moment.holder[offer] = index;
            moment.match[index] = offer;
            return true;
        }
    }
    return false;
}

// Mends the matching of every moment that has lost some; true when every undecided line of every
// moment has an open candidate of its own. Otherwise the lines a failed search reached have fewer
// open candidates between them than lines, and the reasons of their other candidates join the
// conflict set of `blamed` (when there is one).
bool AssignmentBackjumper::allMomentsServed(std::uint32_t blamed)
{
    while (!m_queue.empty()) {
        Moment &moment = m_moments[m_queue.back()];
        for (std::size_t u = 0; u < moment.unmatched.size(); ++u) {
            const std::uint32_t k = moment.unmatched[u];
            if (m_decided[moment.lines[k]] || moment.match[k] != kNone)
                continue;
            ++m_stamp;
            m_reached.clear();
            if (augment(moment, k))
                continue;
            moment.unmatched.erase(moment.unmatched.begin(),
                                   moment.unmatched.begin() + std::ptrdiff_t(u));
            if (blamed != kNone) {
                for (const std::uint32_t line : m_reached)
                    for (std::uint32_t pos = 0; pos < m_domain[line].size(); ++pos)
                        if (m_visited[m_domain[line][pos]] != m_stamp)
                            addReason(blamed, slot(line, pos).reason);
                forgive(blamed);
            }
            return false;
        }
        moment.unmatched.clear();
        moment.queued = false;
        m_queue.pop_back();
    }
    return true;
}

} // namespace engine
