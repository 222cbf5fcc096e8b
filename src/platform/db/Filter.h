#pragma once

#include <QString>

// The engine's filter syntax, an SQL condition in which field names may stand in brackets
// ([Group] = 'A' AND [Grade] > 3), turned into a condition SQLite takes. The result is still
// checked by preparing it under the filter authorizer.
namespace db {

// Throws the "invalid filter" engine error for a text that is not one condition (an unclosed
// quote or bracket, unbalanced parentheses, a statement separator or a comment).
QString filterToSql(const QString &filter);

} // namespace db
