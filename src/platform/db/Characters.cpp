/*
 * Counts and cuts text by Unicode code point, so that a high surrogate followed by a low surrogate
 * is one character.
 */
#include "platform/db/Characters.h"

namespace db {

qsizetype characterCount(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++count)
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    return count;
}

QString leftCharacters(const QString &text, qsizetype count)
{
    qsizetype units = 0;
    for (qsizetype kept = 0; kept < count && units < text.size(); ++kept)
        units += text[units].isHighSurrogate() && units + 1 < text.size()
                && text[units + 1].isLowSurrogate()
            ? 2
            : 1;
    return text.left(units);
}

} // namespace db
