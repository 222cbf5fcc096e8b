#pragma once

#include <QString>
#include <QStringView>

// What a field's size counts. A character is a Unicode code point, as SQLite's length() and
// substr() count it: a letter beyond the basic plane (an emoji, say) is one character, although
// a QString holds it in two UTF-16 units.
namespace db {

qsizetype characterCount(QStringView text);
// The first `count` characters of `text` (all of it when it is shorter); a character is never
// split.
QString leftCharacters(const QString &text, qsizetype count);

} // namespace db
