/*
 * Checks a number's shape by walking the string once with an index. Each stage (spaces, sign,
 * mantissa, exponent) advances it, and the string is numeric only if the index ends at the end.
 */
#include "foundation/Vbasic.h"

#include "foundation/TextChars.h"

bool IsNumeric(const QString &s)
{
    const qsizetype n = s.size();
    qsizetype at = 0;
    auto skipDigits = [&] {
        const qsizetype from = at;
        while (at < n && text::isAsciiDigit(s[at]))
            ++at;
        return at > from;
    };

    while (at < n && s[at] == u' ')
        ++at;
    if (at < n && (s[at] == u'+' || s[at] == u'-'))
        ++at;
    const qsizetype remainder = at;
    // A string of only spaces and a sign, such as " -", is not a number.
    if (remainder == n)
        return false;

    skipDigits();
    if (at < n && s[at] == u'.') {
        ++at;
        skipDigits();
    }
    if (at < n && (s[at] == u'e' || s[at] == u'E')) {
        ++at;
        if (at < n && (s[at] == u'+' || s[at] == u'-'))
            ++at;
        // An exponent needs at least one digit: "1e" and "1e+" fail.
        if (!skipDigits())
            return false;
    }
    return at == n;
}
