#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// The time-clash rule of class sections, shared by the enrolment checks, the combination search
// and the assignment runs, in a form the searches can evaluate without touching the tables.
namespace engine {

// Splits a comma list (day codes, prerequisites, qualifications) by the class library's comma-text
// rule: leading blanks are skipped; an item ends at a comma or at any character from 1 to 32, so
// blanks separate items as commas do; an item opening with a double quote runs to its closing
// quote (a doubled quote stands for one; without a closing quote, to the end of the text); blanks
// and one comma after an item are skipped; a comma at the start or two in a row give an empty item;
// a trailing comma gives none.
QStringList splitCommaText(const QString &text);

// True when some item of one comma list equals (exactly) some item of the other.
bool listsIntersect(const QString &listA, const QString &listB);

// Times of day in milliseconds. A span that starts when the other ends does not overlap it; two
// empty spans at the same moment do not overlap; an empty span inside a longer one does.
constexpr bool timesOverlap(std::int32_t startA, std::int32_t endA, std::int32_t startB,
                            std::int32_t endB)
{
    return (startA <= startB && startB < endA) || (startB <= startA && startA < endB);
}

// Numbers distinct texts (terms, class types, candidate keys) in the order they are first seen,
// so that the searches compare integers; equal numbers mean byte-for-byte equal texts.
class TextCodes
{
public:
    std::uint32_t codeOf(const QString &text);
    std::uint32_t size() const { return static_cast<std::uint32_t>(m_codes.size()); }

private:
    QHash<QString, std::uint32_t> m_codes;
};

// A set of day codes. The first 64 distinct codes of a run are bits of one word; any further codes
// (only odd data has them) are kept as sorted numbers so that the test stays exact.
class DaySet
{
public:
    bool intersects(const DaySet &other) const;
    bool contains(std::uint32_t code) const;
    std::uint64_t bits() const { return m_bits; }

private:
    friend class DayCodes;
    std::uint64_t m_bits = 0;
    std::vector<std::uint32_t> m_more;
};

// Turns day lists into day sets; one instance numbers the codes of one run.
class DayCodes
{
public:
    DaySet setOf(const QString &dayList);
    std::uint32_t size() const { return m_codes.size(); }

private:
    TextCodes m_codes;
};

// The fields of a Classes row that the searches read about every section.
struct SectionFields
{
    QString key; // Classes.Class
    QString classType;
    QString term;
    QString days; // comma list of day codes
    std::int32_t startMs = 0; // time of day
    std::int32_t endMs = 0;
};

// What decides whether two sections clash: term (as a code), days, start and end.
struct ClashTimes
{
    std::uint32_t term = 0;
    DaySet days;
    std::int32_t startMs = 0;
    std::int32_t endMs = 0;
};

// Codes the terms and day lists of one run's sections.
class ClashCoder
{
public:
    ClashTimes timesOf(const SectionFields &section);
    std::uint32_t dayCodeCount() const { return m_days.size(); }

private:
    TextCodes m_terms;
    DayCodes m_days;
};

// Same term, a shared day and overlapping times; symmetric.
bool sectionsClash(const ClashTimes &a, const ClashTimes &b);

} // namespace engine
