#pragma once

#include <QString>

// Joining conditions into SQL text. Conditions are put in as they stand, without parentheses.

// `b` when `a` is empty, else `a` + " AND " + `b`.
QString AddCondition(const QString &a, const QString &b);

// `sql` with `condition` added: before the first "GROUP BY ", else "HAVING ", else "ORDER BY "
// (each keyword followed by one space, found in any letter case, also inside names or quoted
// text), joined to an existing "WHERE " by " AND " or else introduced by " WHERE ", with one
// space after it; at the end of the text when none of them occurs. An empty condition gives
// `sql` unchanged.
QString AddWhereCondition(const QString &sql, const QString &condition);
