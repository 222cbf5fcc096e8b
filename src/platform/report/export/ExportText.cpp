/*
 * Replaces each character that XML 1.0 forbids with U+FFFD. It scans first for the earliest bad
 * character, so a clean text comes back as it is. Each replacement made on the copy path is
 * reported to the innermost ReplacementCount alive on the calling thread. Counters nest like a
 * stack, and each one hands its total to the one it hid.
 */
#include "platform/report/export/ExportText.h"

#include <utility>

namespace report {
namespace {

// The innermost counter alive on this thread, or null when none is counting.
thread_local ReplacementCount *counting = nullptr;

bool allowed(char32_t c)
{
    return c == U'\t' || c == U'\n' || c == U'\r' || (c >= 0x20 && c <= 0xD7FF)
        || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace

ReplacementCount::ReplacementCount() : m_outer(std::exchange(counting, this)) { }

ReplacementCount::~ReplacementCount()
{
    counting = m_outer;
    // Passing the inner total outward makes the enclosing counter include every replacement made
    // while the inner one lived.
    if (m_outer)
        m_outer->m_count += m_count;
}

QString exportableText(const QString &text)
{
    const auto bad = [&text](qsizetype i, qsizetype &length) {
        const QChar c = text[i];
        length = 1;
        // A valid surrogate pair is kept and stepped over whole, so length becomes 2. A lone high
        // or low surrogate is bad with length 1.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            length = 2;
            return false;
        }
        return c.isSurrogate() || !allowed(c.unicode());
    };
    // Most texts hold nothing to replace and are returned as they are, without a copy.
    qsizetype length = 1;
    qsizetype first = 0;
    while (first < text.size() && !bad(first, length))
        first += length;
    if (first == text.size())
        return text;
    QString clean = text.left(first);
    clean.reserve(text.size());
    int replaced = 0;
    for (qsizetype i = first; i < text.size(); i += length) {
        if (bad(i, length)) {
            clean += QChar::ReplacementCharacter;
            ++replaced;
        } else {
            clean += QStringView(text).mid(i, length);
        }
    }
    if (counting)
        counting->m_count += replaced;
    return clean;
}

} // namespace report
