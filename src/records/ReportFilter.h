#pragma once

#include "records/ReportRules.h"

#include <QString>
#include <QStringList>

#include <vector>

// Narrowing a report's rows by the reports window's filters whatever its template's SQL looks
// like: the SQL becomes a sub-query, the conditions apply to the rows it returns, and its order is
// kept by sorting the outer query the same way. Joins, sub-queries, grouping and unions of the
// template are thereby left as they are.

// The box conditions that rows with the columns `Columns` can take (names compared in any
// letter case): of a box's conditions, those whose column the rows hold; a condition given twice
// counts once. The conditions of a box none of whose columns the rows hold go to `Refused`.
std::vector<TReportCondition> ApplicableConditions(const std::vector<TReportCondition> &Conditions,
                                                   const QStringList &Columns,
                                                   std::vector<TReportCondition> &Refused);

// `Sql` (its first statement) as a sub-query, narrowed by `Conditions` and sorted by `OrderBy`
// when that is not empty.
QString ReportRowsWhere(const QString &Sql, const QString &Conditions, const QString &OrderBy);

// A condition typed by the user, bracketed so that its OR cannot bind to another condition; the
// bracket closes on a line of its own, after any comment the text ends with (a block comment
// left open is closed).
QString TypedCondition(const QString &Condition);
