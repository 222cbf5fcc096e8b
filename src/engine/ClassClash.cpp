/*
 * Implements the comma-list splitting, text numbering, day sets and clash test. A ClashCoder codes
 * a section's term and turns its day list into a DaySet through DayCodes. Both number texts
 * through TextCodes in first-seen order, and sectionsClash compares the resulting codes, sets and
 * times. Sections compared with one another must all pass through the same coder, because each
 * coder numbers its texts on its own.
 */
#include "engine/ClassClash.h"

#include <algorithm>

namespace engine {

namespace {

bool isBlank(QChar c)
{
    // Code 0 is not a blank: the splitter treats it as the end of the text.
    return c.unicode() >= 1 && c.unicode() <= 32;
}

// Reads a quoted item starting at the opening quote; `pos` ends after the closing quote.
QString readQuoted(const QString &text, qsizetype &pos)
{
    QString item;
    ++pos;
    while (pos < text.size()) {
        const QChar c = text[pos++];
        if (c != u'"') {
            item += c;
        } else if (pos < text.size() && text[pos] == u'"') {
            item += c;
            ++pos;
        } else {
            return item;
        }
    }
    // Without a closing quote the item runs to the end, leaving `pos` at the text's size.
    return item;
}

} // namespace

QStringList splitCommaText(const QString &text)
{
    QStringList items;
    const qsizetype size = text.size();
    qsizetype pos = 0;
    while (pos < size && isBlank(text[pos]))
        ++pos;
    while (pos < size && text[pos] != QChar(0)) {
        if (text[pos] == u'"') {
            items << readQuoted(text, pos);
        } else {
            const qsizetype start = pos;
            while (pos < size && !isBlank(text[pos]) && text[pos] != QChar(0) && text[pos] != u',')
                ++pos;
            items << text.mid(start, pos - start);
        }
        while (pos < size && isBlank(text[pos]))
            ++pos;
        // Only one comma is consumed, so in "a,,b" the next pass starts on the second comma and
        // reads an empty item. A trailing comma leaves `pos` at the end, so it adds nothing.
        if (pos < size && text[pos] == u',') {
            do
                ++pos;
            while (pos < size && isBlank(text[pos]));
        }
    }
    return items;
}

bool listsIntersect(const QString &listA, const QString &listB)
{
    const QStringList b = splitCommaText(listB);
    const QStringList a = splitCommaText(listA);
    return std::any_of(a.begin(), a.end(), [&b](const QString &item) { return b.contains(item); });
}

std::uint32_t TextCodes::codeOf(const QString &text)
{
    const auto found = m_codes.constFind(text);
    if (found != m_codes.constEnd())
        return *found;
    // Codes are dense: the next code is the number of texts seen so far, so the first text gets 0.
    const auto code = static_cast<std::uint32_t>(m_codes.size());
    m_codes.insert(text, code);
    return code;
}

bool DaySet::intersects(const DaySet &other) const
{
    if (m_bits & other.m_bits)
        return true;
    // Codes from 64 up live only in m_more, so if either set has none there, the bit test above
    // already decided.
    if (m_more.empty() || other.m_more.empty())
        return false;
    auto a = m_more.begin();
    auto b = other.m_more.begin();
    // Both vectors are sorted, so one merge walk finds a shared code.
    while (a != m_more.end() && b != other.m_more.end()) {
        if (*a == *b)
            return true;
        if (*a < *b)
            ++a;
        else
            ++b;
    }
    return false;
}

bool DaySet::contains(std::uint32_t code) const
{
    if (code < 64)
        return (m_bits >> code) & 1u;
    return std::binary_search(m_more.begin(), m_more.end(), code);
}

DaySet DayCodes::setOf(const QString &dayList)
{
    DaySet set;
    for (const QString &day : splitCommaText(dayList)) {
        const std::uint32_t code = m_codes.codeOf(day);
        if (code < 64) {
            set.m_bits |= std::uint64_t(1) << code;
        } else {
            const auto at = std::lower_bound(set.m_more.begin(), set.m_more.end(), code);
            // Keeps m_more sorted and free of repeats, which the merge walk and binary search rely
            // on.
            if (at == set.m_more.end() || *at != code)
                set.m_more.insert(at, code);
        }
    }
    return set;
}

ClashTimes ClashCoder::timesOf(const SectionFields &section)
{
    return {m_terms.codeOf(section.term), m_days.setOf(section.days), section.startMs,
            section.endMs};
}

bool sectionsClash(const ClashTimes &a, const ClashTimes &b)
{
    return a.term == b.term && a.days.intersects(b.days)
        && timesOverlap(a.startMs, a.endMs, b.startMs, b.endMs);
}

} // namespace engine
