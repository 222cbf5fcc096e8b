#pragma once

#include <QChar>
#include <QString>

// Character classes shared by the foundation's text routines, which follow the program's own
// rules rather than Unicode's: a blank is any character whose code is 32 or below, a digit is
// one of 0 to 9; to trim is to remove blanks at both ends.
namespace text {

inline bool isBlank(QChar c)
{
    return c.unicode() <= 32;
}

inline bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

inline QString trimBlanks(const QString &s)
{
    qsizetype first = 0;
    qsizetype last = s.size();
    while (first < last && isBlank(s[first]))
        ++first;
    while (last > first && isBlank(s[last - 1]))
        --last;
    return s.mid(first, last - first);
}

} // namespace text
