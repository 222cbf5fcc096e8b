/*
 * The filter is copied to SQL one character at a time. Quoted literals pass through unchanged,
 * bracketed names become double-quoted identifiers, and parentheses are counted outside both. A
 * statement separator or the start of a comment raises the invalid-filter engine error.
 */
#include "platform/db/Filter.h"

#include "platform/db/EngineCode.h"
#include "platform/errors/Exceptions.h"

namespace db {

namespace {

[[noreturn]] void invalid(const QString &filter, const QString &why)
{
    throw err::EngineError(EngineCode::InvalidFilter,
                           QStringLiteral("Invalid filter '%1': %2").arg(filter, why));
}

} // namespace

QString filterToSql(const QString &filter)
{
    QString sql;
    int depth = 0;
    for (qsizetype i = 0; i < filter.size(); ++i) {
        const QChar c = filter[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype start = i;
            for (++i; i < filter.size(); ++i) {
                // A doubled quote inside a literal is an escaped quote and does not close it, so
                // 'it''s' stays one literal.
                if (filter[i] == c && (i + 1 >= filter.size() || filter[i + 1] != c))
                    break;
                if (filter[i] == c)
                    ++i;
            }
            if (i >= filter.size())
                invalid(filter, QStringLiteral("unterminated quote"));
            // The literal is copied with both of its quotes.
            sql += filter.mid(start, i - start + 1);
        } else if (c == QLatin1Char('[')) {
            // Brackets do not nest, so the first ']' closes the name.
            const qsizetype close = filter.indexOf(QLatin1Char(']'), i);
            if (close < 0)
                invalid(filter, QStringLiteral("unterminated field name"));
            QString name = filter.mid(i + 1, close - i - 1);
            // A double quote inside a name is doubled, so [a"b] becomes "a""b".
            name.replace(QLatin1Char('"'), QLatin1String("\"\""));
            sql += QLatin1Char('"') + name + QLatin1Char('"');
            i = close;
        } else if (c == QLatin1Char(';')
                   || (c == QLatin1Char('-') && filter.mid(i, 2) == QLatin1String("--"))
                   || (c == QLatin1Char('/') && filter.mid(i, 2) == QLatin1String("/*"))) {
            invalid(filter, QStringLiteral("not a single condition"));
        } else {
            if (c == QLatin1Char('('))
                ++depth;
            // A ')' with no open '(' before it is refused at once, before the final depth check.
            if (c == QLatin1Char(')') && --depth < 0)
                invalid(filter, QStringLiteral("unbalanced parentheses"));
            sql += c;
        }
    }
    if (depth != 0)
        invalid(filter, QStringLiteral("unbalanced parentheses"));
    if (sql.trimmed().isEmpty())
        invalid(filter, QStringLiteral("empty condition"));
    return sql;
}

} // namespace db
