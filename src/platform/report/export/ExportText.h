#pragma once

#include <QString>

// Texts as export files can hold them. Every format writes only the characters XML 1.0 allows:
// an unpaired UTF-16 surrogate, a control character other than tab, line feed and carriage
// return, U+FFFE and U+FFFF have no place in a well-formed file and are replaced by U+FFFD, the
// character that stands for one that cannot be shown.
namespace report {

QString exportableText(const QString &text);

// Counts, while it lives, the characters that exportableText replaces on this thread, so that
// an export can say how many it replaced.
class ReplacementCount
{
public:
    ReplacementCount();
    ~ReplacementCount();
    ReplacementCount(const ReplacementCount &) = delete;
    ReplacementCount &operator=(const ReplacementCount &) = delete;

    int count() const { return m_count; }

private:
    friend QString exportableText(const QString &text);
    ReplacementCount *m_outer;
    int m_count = 0;
};

} // namespace report
