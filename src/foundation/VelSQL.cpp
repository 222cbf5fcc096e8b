/*
 * Builds SQL text by joining conditions with AND or by slotting a condition in before the trailing
 * clauses. Keyword positions are found in an upper-cased copy and used to cut the original text.
 * This works because the copy keeps every position.
 */
#include "foundation/VelSQL.h"

namespace {

// Upper case of the letters a to z only, so positions in the result match those in `s`.
QString asciiUpper(const QString &s)
{
    QString upper = s;
    for (QChar &c : upper)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return upper;
}

} // namespace

QString AddCondition(const QString &a, const QString &b)
{
    return a.isEmpty() ? b : a + QStringLiteral(" AND ") + b;
}

QString AddWhereCondition(const QString &sql, const QString &condition)
{
    if (condition.isEmpty())
        return sql;
    const QString upper = asciiUpper(sql);
    const qsizetype where = upper.indexOf(QLatin1String("WHERE "));
    const qsizetype groupBy = upper.indexOf(QLatin1String("GROUP BY "));
    const qsizetype having = upper.indexOf(QLatin1String("HAVING "));
    const qsizetype orderBy = upper.indexOf(QLatin1String("ORDER BY "));
    if (where < 0 && groupBy < 0 && having < 0 && orderBy < 0)
        return sql + QStringLiteral(" WHERE ") + condition;
    // Example: "SELECT * FROM t ORDER BY n" with "x=1" gives "SELECT * FROM t  WHERE x=1 ORDER BY
    // n"; when only a WHERE is present, the condition goes at the end, followed by one space.
    const qsizetype at = groupBy >= 0 ? groupBy
        : having >= 0                 ? having
        : orderBy >= 0                ? orderBy
                                      : sql.size();
    return sql.left(at) + (where >= 0 ? QStringLiteral(" AND ") : QStringLiteral(" WHERE "))
        + condition + QLatin1Char(' ') + sql.mid(at);
}
