/*
 * Lists the combinations of sections, one per wanted class type, in which no two chosen sections
 * clash. The constructor groups sections by type, keeping each key's first occurrence only. It
 * drops sections that are full, admin-only for a non-admin, or clash with a kept class. It then
 * numbers the rest as bits, with a clash mask per section and a membership mask per type. descend
 * walks the types depth-first with forbidden masks, pruning choices that starve a type still to
 * choose. lines and firstLine turn the visited lines into tab-separated keys.
 */
#include "engine/CombinationSearch.h"

#include "engine/ClassClash.h"

#include <QHash>
#include <QSet>

#include <limits>

namespace engine {

namespace {

// Marks a section with no bit: one that is unusable, a repeated key, or of no wanted type.
constexpr std::uint32_t kUnusable = std::numeric_limits<std::uint32_t>::max();

std::uint64_t saturatingProduct(std::uint64_t a, std::uint64_t b)
{
    // Clamps at the largest value instead of wrapping, so a huge count stays nonzero; only zero is
    // tested later.
    if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a)
        return std::numeric_limits<std::uint64_t>::max();
    return a * b;
}

void setBit(std::uint64_t *bits, std::uint32_t bit)
{
    bits[bit / 64] |= std::uint64_t(1) << (bit % 64);
}

bool testBit(const std::uint64_t *bits, std::uint32_t bit)
{
    return (bits[bit / 64] >> (bit % 64)) & 1u;
}

} // namespace

CombinationSearch::CombinationSearch(const CombinationRequest &request)
{
    const auto &sections = request.sections;
    m_keys.reserve(sections.size());
    QHash<QString, std::vector<std::uint32_t>> sectionsOfType;
    QSet<QString> seenKeys;
    for (std::uint32_t i = 0; i < sections.size(); ++i) {
        m_keys.push_back(sections[i].key);
        // A repeated key keeps its place in m_keys but joins no type, so no second copy can be
        // chosen.
        if (seenKeys.contains(sections[i].key))
            continue;
        seenKeys.insert(sections[i].key);
        sectionsOfType[sections[i].classType].push_back(i);
    }

    // No wanted types gives zero combinations, not one empty one. Types with 3 and 2 sections give
    // 6, and a wanted type with no sections gives 0, which ends construction early.
    m_combinationCount = request.wantedTypes.isEmpty() ? 0 : 1;
    for (const QString &type : request.wantedTypes)
        m_combinationCount
            = saturatingProduct(m_combinationCount, sectionsOfType.value(type).size());
    if (m_combinationCount == 0)
        return;

    // A full or protected section, or one that clashes with a kept class, fails every line that
    // holds it, so it is left out up front; the remaining sections keep their relative order and
    // so do the lines built from them.
    ClashCoder coder;
    std::vector<ClashTimes> kept;
    kept.reserve(request.keptClasses.size());
    for (const SectionFields &cls : request.keptClasses)
        kept.push_back(coder.timesOf(cls));
    const auto usableSection = [&](const CombinationSection &section) {
        if (section.full || (section.adminOnly && !request.userIsAdmin))
            return false;
        const ClashTimes times = coder.timesOf(section);
        // A kept class with the section's own key is skipped, so keeping a class does not rule
        // that class out.
        for (std::size_t k = 0; k < kept.size(); ++k)
            if (request.keptClasses[k].key != section.key && sectionsClash(times, kept[k]))
                return false;
        return true;
    };
    std::vector<bool> isUsable(sections.size(), false);
    for (std::uint32_t i = 0; i < sections.size(); ++i)
        isUsable[i] = usableSection(sections[i]);

    m_bitOf.assign(sections.size(), kUnusable);
    std::vector<std::uint32_t> usable;
    for (const QString &type : request.wantedTypes) {
        auto &candidates = m_candidates.emplace_back();
        for (const std::uint32_t i : sectionsOfType.value(type)) {
            if (!isUsable[i])
                continue;
            candidates.push_back(i);
            // A type wanted twice lists its sections twice, but each section gets one bit.
            if (m_bitOf[i] == kUnusable) {
                m_bitOf[i] = static_cast<std::uint32_t>(usable.size());
                usable.push_back(i);
            }
        }
    }

    // Rounds up: 65 usable sections take 2 words per mask.
    m_words = (usable.size() + 63) / 64;
    std::vector<ClashTimes> times;
    times.reserve(usable.size());
    for (const std::uint32_t i : usable)
        times.push_back(coder.timesOf(sections[i]));
    m_clashBits.assign(usable.size() * m_words, 0);
    for (std::uint32_t a = 0; a < usable.size(); ++a) {
        for (std::uint32_t b = a + 1; b < usable.size(); ++b) {
            if (sectionsClash(times[a], times[b])) {
                setBit(&m_clashBits[a * m_words], b);
                setBit(&m_clashBits[b * m_words], a);
            }
        }
    }
    m_typeBits.assign(m_candidates.size() * m_words, 0);
    for (std::size_t t = 0; t < m_candidates.size(); ++t)
        for (const std::uint32_t i : m_candidates[t])
            setBit(&m_typeBits[t * m_words], m_bitOf[i]);
}

bool CombinationSearch::someSectionLeft(std::size_t type, const std::uint64_t *forbidden) const
{
    const std::uint64_t *typeBits = &m_typeBits[type * m_words];
    for (std::size_t w = 0; w < m_words; ++w)
        if (typeBits[w] & ~forbidden[w])
            return true;
    return false;
}

// Depth d chooses the section of wanted type (T-1-d): the last wanted type varies slowest, so a
// depth-first walk in section order meets the lines in the product's order. `forbidden` holds one
// bit set per depth: the sections that clash with a section already chosen.
bool CombinationSearch::descend(std::size_t depth, std::vector<std::uint32_t> &line,
                                std::vector<std::uint64_t> &forbidden, std::uint64_t &visited,
                                const Visitor &visit) const
{
    const std::size_t typeCount = m_candidates.size();
    if (depth == typeCount) {
        ++visited;
        return visit(line);
    }
    const std::size_t type = typeCount - 1 - depth;
    const std::uint64_t *here = &forbidden[depth * m_words];
    std::uint64_t *next = &forbidden[(depth + 1) * m_words];
    for (const std::uint32_t section : m_candidates[type]) {
        const std::uint32_t bit = m_bitOf[section];
        if (testBit(here, bit))
            continue;
        const std::uint64_t *clashes = &m_clashBits[bit * m_words];
        for (std::size_t w = 0; w < m_words; ++w)
            next[w] = here[w] | clashes[w];
        bool open = true;
        // Only types chosen deeper (lower indexes) are checked. If one has no section outside
        // `next`, no line under this choice can finish, so the choice is skipped.
        for (std::size_t t = 0; t < type && open; ++t)
            open = someSectionLeft(t, next);
        if (!open)
            continue;
        line[type] = section;
        // A false from the visitor stops the whole walk, unwinding every depth.
        if (!descend(depth + 1, line, forbidden, visited, visit))
            return false;
    }
    return true;
}

std::uint64_t CombinationSearch::forEachLine(const Visitor &visit) const
{
    if (m_combinationCount == 0)
        return 0;
    // A wanted type whose sections were all dropped as unusable yields no lines, even though the
    // raw count was nonzero.
    for (const auto &candidates : m_candidates)
        if (candidates.empty())
            return 0;
    std::vector<std::uint32_t> line(m_candidates.size());
    // One mask per depth plus one for the leaf; depth 0 starts with nothing forbidden.
    std::vector<std::uint64_t> forbidden((m_candidates.size() + 1) * m_words, 0);
    std::uint64_t visited = 0;
    descend(0, line, forbidden, visited, visit);
    return visited;
}

QString CombinationSearch::lineText(std::span<const std::uint32_t> line) const
{
    QString text;
    for (std::size_t t = 0; t < line.size(); ++t) {
        if (t > 0)
            text += u'\t';
        // Keys follow the wanted types' order, since line[t] holds the section chosen for type t.
        text += m_keys[line[t]];
    }
    return text;
}

QStringList CombinationSearch::lines() const
{
    QStringList result;
    forEachLine([this, &result](std::span<const std::uint32_t> line) {
        result << lineText(line);
        return true;
    });
    return result;
}

std::optional<QString> CombinationSearch::firstLine() const
{
    std::optional<QString> first;
    forEachLine([this, &first](std::span<const std::uint32_t> line) {
        first = lineText(line);
        // Returning false stops the walk after the first line, so `first` stays empty when no line
        // exists.
        return false;
    });
    return first;
}

QStringList buildClassCombinationLines(const CombinationRequest &request)
{
    return CombinationSearch(request).lines();
}

} // namespace engine
