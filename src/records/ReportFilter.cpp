/*
 * Filters a report's rows by wrapping its SQL in an outer SELECT. ApplicableConditions chooses the
 * conditions that outer WHERE can take, and TypedCondition brackets text the user typed before it
 * is joined in.
 */
#include "records/ReportFilter.h"

#include "platform/db/SqlText.h"

#include <algorithm>

std::vector<TReportCondition> ApplicableConditions(const std::vector<TReportCondition> &Conditions,
                                                   const QStringList &Columns,
                                                   std::vector<TReportCondition> &Refused)
{
    const auto held = [&](const TReportCondition &c) {
        return Columns.contains(c.Column, Qt::CaseInsensitive);
    };
    std::vector<TReportCondition> applicable;
    for (const TReportCondition &c : Conditions) {
        // A box counts when any of its conditions has a column the rows hold. For example, with a
        // box on Room and Teacher and rows that hold only Room, the Room condition is kept,
        // Teacher is dropped, and nothing is refused.
        const bool boxHeld
            = std::any_of(Conditions.begin(), Conditions.end(), [&](const TReportCondition &other) {
                  return other.Box == c.Box && held(other);
              });
        if (!boxHeld) {
            Refused.push_back(c);
            continue;
        }
        // A repeat is the same column in any letter case with the same value; only the first is
        // kept.
        const bool again
            = std::any_of(applicable.begin(), applicable.end(), [&](const TReportCondition &a) {
                  return a.Column.compare(c.Column, Qt::CaseInsensitive) == 0 && a.Value == c.Value;
              });
        if (held(c) && !again)
            applicable.push_back(c);
    }
    return applicable;
}

QString ReportRowsWhere(const QString &Sql, const QString &Conditions, const QString &OrderBy)
{
    const std::vector<db::SqlToken> tokens = db::sqlTokens(Sql);
    const std::size_t end = db::sqlStatementEnd(tokens);
    // Text after the first statement is cut off before the rest is wrapped.
    const QString statement
        = db::closedSql(end < tokens.size() ? Sql.left(tokens[end].begin) : Sql);
    // The closing bracket goes on a new line, so a line comment ending the statement cannot
    // swallow it.
    QString result = QStringLiteral("SELECT * FROM (\n") + statement + QStringLiteral("\n) WHERE ")
        + Conditions;
    if (!OrderBy.isEmpty())
        result += QStringLiteral("\nORDER BY ") + OrderBy;
    return result;
}

QString TypedCondition(const QString &Condition)
{
    return QLatin1Char('(') + db::closedSql(Condition) + QStringLiteral("\n)");
}
