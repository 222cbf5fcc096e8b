#pragma once

#include "engine/ClassClash.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// The search behind automatic enrolment: every way to take one section of each wanted class type
// such that no two sections clash, none clashes with a class the student keeps, none is full and
// none is protected from the current user.
// It works on plain values; the data module reads the tables into a CombinationRequest.
namespace engine {

// One row of Classes as the search reads it, with the data module's verdicts on it.
struct CombinationSection : SectionFields
{
    bool full = false; // TDM.ClassIsFull
    bool adminOnly = false; // Security "A"
};

struct CombinationRequest
{
    // The sections of the wanted types, each once, each type's sections in the order of the
    // Classes index "ClassType" (the order of TDM.GetClassesOfType). A repeated key is taken once.
    std::vector<CombinationSection> sections;
    // Class types in the order the user gave them; a type may be wanted more than once.
    QStringList wantedTypes;
    bool userIsAdmin = false;
    // The classes the student has and keeps: a section that clashes with one of them is left
    // out. A section that is one of them is not (enrolling in it again fails by itself).
    std::vector<SectionFields> keptClasses;
};

// Lines come in the order of the full product with the first wanted type varying fastest, so the
// result is exactly the product filtered. Memory grows with the sections, not with the product.
class CombinationSearch
{
public:
    explicit CombinationSearch(const CombinationRequest &request);

    // Number of combinations before any filtering (product of the section counts); saturates at
    // the largest 64-bit value. 0 for an empty wanted list or a wanted type without sections.
    std::uint64_t combinationCount() const { return m_combinationCount; }

    // Calls `visit` for each surviving line, in order, with one index into request.sections per
    // wanted type; stops early when `visit` returns false. Returns the number of lines visited.
    using Visitor = std::function<bool(std::span<const std::uint32_t> line)>;
    std::uint64_t forEachLine(const Visitor &visit) const;

    // The surviving lines as TAB-separated class keys.
    QStringList lines() const;
    // The first of lines(), found without searching further; none when there is no line.
    std::optional<QString> firstLine() const;

    const QString &keyOf(std::uint32_t section) const { return m_keys[section]; }

private:
    QString lineText(std::span<const std::uint32_t> line) const;
    bool descend(std::size_t depth, std::vector<std::uint32_t> &line,
                 std::vector<std::uint64_t> &forbidden, std::uint64_t &visited,
                 const Visitor &visit) const;
    bool someSectionLeft(std::size_t type, const std::uint64_t *forbidden) const;

    std::uint64_t m_combinationCount = 0;
    std::size_t m_words = 0; // 64-bit words of one section bit set
    std::vector<QString> m_keys; // by index into request.sections
    std::vector<std::uint32_t> m_bitOf; // request index -> bit of its distinct usable section
    std::vector<std::vector<std::uint32_t>> m_candidates; // per wanted type, usable sections
    std::vector<std::uint64_t> m_typeBits; // per wanted type, its usable sections' bits
    std::vector<std::uint64_t> m_clashBits; // per distinct usable section, the bits it clashes with
};

// The lines of BuildClassCombinations for `request`.
QStringList buildClassCombinationLines(const CombinationRequest &request);

} // namespace engine
