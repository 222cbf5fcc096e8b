/*
 * Parses and edits the program's delimited-field lines and offers small text helpers. GetCsvField
 * and CountFields follow double quotes, toggling a quoted state so that delimiters inside quotes
 * are skipped; ReplaceCsvField counts only plain delimiters. Positions passed in count from 1 and
 * are turned into 0-based Qt indexes, with values below 1 treated as 1.
 */
#include "foundation/VelStrings.h"

#include "foundation/TextChars.h"
#include "platform/errors/Exceptions.h"

#include <algorithm>

namespace {

constexpr QChar kQuote = u'"';
constexpr qsizetype kWrapWidth = 75;

QChar asciiLower(QChar c)
{
    return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + (u'a' - u'A')) : c;
}

// Index (from 0) of the first occurrence of `sub` at or after `from`, letters a to z compared
// without regard to case; -1 when there is none.
qsizetype indexOfAsciiCaseless(const QString &s, const QString &sub, qsizetype from)
{
    for (qsizetype at = from; at + sub.size() <= s.size(); ++at) {
        qsizetype k = 0;
        while (k < sub.size() && asciiLower(s[at + k]) == asciiLower(sub[k]))
            ++k;
        if (k == sub.size())
            return at;
    }
    return -1;
}

} // namespace

QString GetCsvField(const QString &s, QChar delimiter, int index)
{
    const qsizetype n = s.size();
    qsizetype at = 0;
    bool quoted = false;
    // Moves `at` past the index-th delimiter that lies outside quotes. A doubled quote is stepped
    // over as a pair, so it does not flip the quoted state. An index of 0 or below leaves `at` at
    // 0.
    for (int delimiters = 0; delimiters < index && at < n; ++at) {
        if (s[at] == kQuote) {
            if (at + 1 < n && s[at + 1] == kQuote)
                ++at;
            else
                quoted = !quoted;
        }
        if (s[at] == delimiter && !quoted)
            ++delimiters;
    }

    QString field;
    quoted = false;
    for (; at < n; ++at) {
        const QChar c = s[at];
        if (c == delimiter && !quoted)
            break;
        // For a doubled quote, `at` skips the second quote and only the first is kept, so x""y
        // yields x"y.
        if (c == kQuote) {
            if (at + 1 < n && s[at + 1] == kQuote) {
                ++at;
            } else {
                quoted = !quoted;
            }
        }
        field += c;
    }

    // Example: field 0 of "a,b",c is read as "a,b" with its quotes and becomes a,b; a field that
    // is a lone quote becomes empty.
    if (!field.isEmpty() && field.front() == kQuote && field.back() == kQuote)
        field = field.size() == 1 ? QString() : field.mid(1, field.size() - 2);
    return text::trimBlanks(field);
}

int CountFields(const QString &s, QChar delimiter)
{
    if (s.isEmpty())
        return 0;
    int count = 1;
    bool quoted = false;
    // A doubled quote toggles the state twice and so leaves it unchanged. Example: a,"b,c",d
    // counts 3.
    for (const QChar c : s) {
        if (c == kQuote)
            quoted = !quoted;
        else if (c == delimiter && !quoted)
            ++count;
    }
    return count;
}

QString ReplaceCsvField(const QString &s, const QString &newValue, QChar delimiter, int index)
{
    qsizetype fieldStart = 0;
    for (int delimiters = 0; delimiters < index; ++delimiters) {
        const qsizetype next = s.indexOf(delimiter, fieldStart);
        if (next < 0)
            return s + newValue;
        fieldStart = next + 1;
    }
    const qsizetype fieldEnd = s.indexOf(delimiter, fieldStart);
    // Example: "a,b,c" with index 1 and "X" gives "a,X,c"; the delimiters on both sides of the
    // field are kept.
    return s.left(fieldStart) + newValue + (fieldEnd < 0 ? QString() : s.mid(fieldEnd));
}

QString ExtractBetween(QChar startChar, QChar endChar, const QString &s)
{
    // Searching every character but the last means that a start, once found, always has a
    // character after it.
    const qsizetype start = QStringView(s).left(s.size() - 1).indexOf(startChar);
    if (start < 0)
        return {};
    const qsizetype end = s.indexOf(endChar, start + 1);
    if (end < 0)
        return {};
    return s.mid(start + 1, end - start - 1);
}

bool StrContains(const QString &sub, const QString &s)
{
    return !sub.isEmpty() && s.contains(sub);
}

int PosFrom(const QString &sub, const QString &s, int start)
{
    if (sub.isEmpty())
        return 0;
    // Example: PosFrom("b", "abcb", 3) searches from index 2, finds index 3 and returns 4; when
    // nothing is found, -1 + 1 gives 0.
    return int(s.indexOf(sub, std::max(start, 1) - 1) + 1);
}

QString ReplaceTextFrom(const QString &s, const QString &find, const QString &replacement,
                        int startIndex)
{
    if (find.isEmpty())
        return s;
    const qsizetype at = indexOfAsciiCaseless(s, find, std::max(startIndex, 1) - 1);
    if (at < 0)
        return s;
    return s.left(at) + replacement + s.mid(at + find.size());
}

qint64 ExtractInteger(const QString &s)
{
    qsizetype at = 0;
    while (at < s.size() && !text::isAsciiDigit(s[at]) && s[at] != u'-')
        ++at;

    QString number;
    for (; at < s.size(); ++at) {
        const QChar c = s[at];
        // Example: "- 5" collects "-", drops it at the space, then reads 5; "x12y" gives 12; "--5"
        // stops at the second minus and throws on the lone "-".
        if (text::isAsciiDigit(c) || (c == u'-' && number.isEmpty()))
            number += c;
        else if (number == QStringLiteral("-") && c == u' ')
            number.clear();
        else
            break;
    }
    if (number.isEmpty())
        return 0;

    bool ok = false;
    const int value = number.toInt(&ok);
    if (!ok)
        throw err::ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(number));
    return value;
}

QString JoinWithSeparator(const QString &a, const QString &separator, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return a + b;
    return a + separator + b;
}

bool IsBlank(const QString &s)
{
    return std::all_of(s.begin(), s.end(), text::isBlank);
}

QString GetWordAt(const QString &s, int index)
{
    if (index > s.size())
        return {};
    // Example: in "  ab cd", index 1 gives "ab"; index 5 skips the blank at index 4 and gives
    // "cd"; index 4 starts inside the word and gives "b".
    qsizetype at = std::max(index, 1) - 1;
    while (at < s.size() && text::isBlank(s[at]))
        ++at;
    const qsizetype start = at;
    while (at < s.size() && !text::isBlank(s[at]))
        ++at;
    return s.mid(start, at - start);
}

void WrapLines(QStringList &lines)
{
    QStringList wrapped;
    for (const QString &line : std::as_const(lines)) {
        QString rest = line;
        bool split = false;
        while (rest.size() > kWrapWidth) {
            // Break after the last blank within the width, else after the first one beyond it;
            // the blank stays with its piece so that no character is lost.
            qsizetype cut = kWrapWidth - 1;
            while (cut >= 0 && !text::isBlank(rest[cut]))
                --cut;
            if (cut < 0) {
                cut = kWrapWidth;
                while (cut < rest.size() && !text::isBlank(rest[cut]))
                    ++cut;
                if (cut == rest.size())
                    break;
            }
            // Example: an 80-character line whose only blank is at index 70 gives a 71-character
            // piece ending in that blank and a 9-character rest.
            wrapped << rest.left(cut + 1);
            rest.remove(0, cut + 1);
            split = true;
        }
        // A rest emptied by a cut at its last character is dropped, but a line that was empty to
        // begin with is kept.
        if (!rest.isEmpty() || !split)
            wrapped << rest;
    }
    lines = wrapped;
}
