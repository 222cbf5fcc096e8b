#pragma once

#include "platform/db/Query.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// Keeping a report's order when the reports window's filters take its SQL as a sub-query: the
// outer query sorts the rows again by the same terms, written over the columns the rows hold.

// The result columns of SQL text compiled as the report's query is, nothing run; throws the
// engine's error when the text does not compile.
using TColumnProbe = std::function<std::vector<db::ResultColumn>(const QString &Sql)>;

// The terms of the last ORDER BY of `Sql`'s own statement (not one inside brackets), written over
// its result columns `Columns` so that they sort the rows of `Sql` taken as a sub-query the same
// way: a term that sorts by a returned column (its position, its alias, the same expression, or
// the very column of the very table the column returns, as the engine says compiling `Probe`'s
// text) becomes that column's position; an expression over such columns is kept over them.
// Empty when the statement has no ORDER BY; nothing when a term sorts by what the rows do not
// hold (another column of the same name among them), by an aggregate or by a sub-query.
std::optional<QString> CarriedOrderBy(const QString &Sql,
                                      const std::vector<db::ResultColumn> &Columns,
                                      const TColumnProbe &Probe);
