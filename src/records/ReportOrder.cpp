#include "records/ReportOrder.h"

#include "platform/db/SqlText.h"
#include "platform/errors/Exceptions.h"

#include <QHash>

#include <algorithm>

namespace {

using db::isSqlSymbol;
using db::isSqlWord;
using db::SqlToken;
using Tokens = std::vector<SqlToken>;
using Range = db::SqlSelectShape::Range;

// Words of an ORDER BY term that name no column.
bool isKeyword(const QString &word)
{
    static const QStringList keywords {"ASC",          "DESC",         "COLLATE",
                                       "NULLS",        "FIRST",        "LAST",
                                       "AND",          "OR",           "NOT",
                                       "NULL",         "IS",           "IN",
                                       "LIKE",         "GLOB",         "REGEXP",
                                       "MATCH",        "BETWEEN",      "CASE",
                                       "WHEN",         "THEN",         "ELSE",
                                       "END",          "CAST",         "AS",
                                       "ESCAPE",       "ISNULL",       "NOTNULL",
                                       "TRUE",         "FALSE",        "DISTINCT",
                                       "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP"};
    return keywords.contains(word);
}

QString quotedName(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\""))
        + QLatin1Char('"');
}

bool isName(const SqlToken &t)
{
    return (t.kind == SqlToken::Word && !isKeyword(t.text)) || t.kind == SqlToken::QuotedName;
}

// Functions whose value the outer query cannot compute from the rows: aggregates and window
// functions (min and max with one argument are aggregates).
bool isAggregate(const QString &word, int arguments)
{
    static const QStringList aggregates {"AVG",
                                         "COUNT",
                                         "GROUP_CONCAT",
                                         "STRING_AGG",
                                         "SUM",
                                         "TOTAL",
                                         "ROW_NUMBER",
                                         "RANK",
                                         "DENSE_RANK",
                                         "PERCENT_RANK",
                                         "CUME_DIST",
                                         "NTILE",
                                         "LAG",
                                         "LEAD",
                                         "FIRST_VALUE",
                                         "LAST_VALUE",
                                         "NTH_VALUE",
                                         "JSON_GROUP_ARRAY",
                                         "JSON_GROUP_OBJECT"};
    return aggregates.contains(word)
        || ((word == QLatin1String("MIN") || word == QLatin1String("MAX")) && arguments <= 1);
}

// A column named in SQL: "Name", "S.Name" or "main.S.Name", over tokens [first, last).
struct ColumnName
{
    std::size_t first = 0;
    std::size_t last = 0;
    QString qualifier; // the table's name or alias before the column's, empty without one
    QString name;
};

// The column named from token `k` on, when the names there form one.
std::optional<ColumnName> columnNameAt(const Tokens &tokens, std::size_t k, std::size_t end)
{
    if (k >= end || !isName(tokens[k]))
        return std::nullopt;
    std::size_t last = k;
    while (last + 2 < end && isSqlSymbol(tokens, last + 1, '.') && isName(tokens[last + 2]))
        last += 2;
    if (last - k > 4 || isSqlSymbol(tokens, last + 1, '(') || isSqlSymbol(tokens, last + 1, '.'))
        return std::nullopt;
    return ColumnName {k, last + 1, last > k ? tokens[last - 2].text : QString(),
                       tokens[last].text};
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// One result column as written: its expression and alias, or a "*" or "T.*".
struct Item
{
    Range expr;
    QString alias;
    bool star = false;
    QString starOf; // the table of "T.*"
};

Item itemOf(const Tokens &tokens, Range r)
{
    Item item {r, {}, false, {}};
    const std::size_t n = r.last - r.first;
    if (n == 1 && isSqlSymbol(tokens, r.first, '*'))
        item.star = true;
    if (n == 3 && isSqlSymbol(tokens, r.last - 1, '*') && isSqlSymbol(tokens, r.first + 1, '.')) {
        item.star = true;
        item.starOf = tokens[r.first].text;
    }
    if (item.star || n < 2 || !isName(tokens[r.last - 1]))
        return item;
    const SqlToken &before = tokens[r.last - 2];
    if (isSqlWord(tokens, r.last - 2, "AS")) {
        item.expr.last = r.last - 2;
    } else if ((isName(before) || before.kind == SqlToken::Literal
                || isSqlSymbol(tokens, r.last - 2, ')'))
               && !isSqlWord(tokens, r.last - 2, "COLLATE")) {
        item.expr.last = r.last - 1;
    } else {
        return item;
    }
    item.alias = tokens[r.last - 1].text;
    return item;
}

// Reads the ORDER BY of one statement and writes its terms over the statement's result columns.
class OrderCarrier
{
public:
    OrderCarrier(const QString &sql, const std::vector<db::ResultColumn> &columns,
                 const TColumnProbe &probe)
        : m_sql(sql), m_tokens(db::sqlTokens(sql)), m_shape(db::sqlSelectShape(m_tokens)),
          m_columns(columns), m_probe(probe)
    {
        const int returned = int(columns.size());
        int stars = 0;
        for (const Range &r : m_shape.columns) {
            m_items.push_back(itemOf(m_tokens, r));
            stars += m_items.back().star ? 1 : 0;
        }
        // The columns each item returns: one, or those a star stands for when it is the only
        // one; after a second star they are not known.
        const int starWidth = returned - int(m_items.size()) + 1;
        int position = 0;
        for (const Item &item : m_items) {
            const int width = item.star ? (stars == 1 ? starWidth : -1) : 1;
            if (width < 0)
                break;
            for (int w = 0; w < width && position < returned; ++w)
                m_itemAt[position++] = &item;
        }
    }

    std::optional<QString> carried() const
    {
        const Range order = m_shape.orderBy;
        if (order.empty())
            return QString();
        QStringList terms;
        std::size_t first = order.first;
        int depth = 0;
        for (std::size_t k = order.first; k <= order.last; ++k) {
            if (k < order.last && isSqlSymbol(m_tokens, k, '('))
                ++depth;
            else if (k < order.last && isSqlSymbol(m_tokens, k, ')'))
                --depth;
            else if (k == order.last || (depth == 0 && isSqlSymbol(m_tokens, k, ','))) {
                const std::optional<QString> term = carriedTerm({first, k});
                if (!term)
                    return std::nullopt;
                terms << *term;
                first = k + 1;
            }
        }
        return terms.join(QStringLiteral(", "));
    }

private:
    QString text(Range r) const
    {
        return r.empty() ? QString()
                         : m_sql.mid(m_tokens[r.first].begin,
                                     m_tokens[r.last - 1].end - m_tokens[r.first].begin);
    }

    std::optional<QString> carriedTerm(Range term) const
    {
        // The expression, then what says how to sort by it: COLLATE, ASC or DESC, NULLS.
        std::size_t how = term.first;
        int depth = 0;
        while (how < term.last) {
            if (isSqlSymbol(m_tokens, how, '('))
                ++depth;
            else if (isSqlSymbol(m_tokens, how, ')'))
                --depth;
            else if (depth == 0
                     && (isSqlWord(m_tokens, how, "COLLATE") || isSqlWord(m_tokens, how, "ASC")
                         || isSqlWord(m_tokens, how, "DESC") || isSqlWord(m_tokens, how, "NULLS")))
                break;
            ++how;
        }
        const Range expr {term.first, how};
        const QString suffix
            = how < term.last ? QLatin1Char(' ') + text({how, term.last}) : QString();
        if (expr.empty())
            return std::nullopt;
        if (const int position = positionOf(expr); position > 0)
            return QString::number(position) + suffix;
        if (m_shape.compound)
            return std::nullopt;
        const std::optional<QString> rewritten = overColumns(expr);
        if (!rewritten)
            return std::nullopt;
        return *rewritten + suffix;
    }

    // The 1-based position of the returned column the whole term sorts by; 0 when none.
    int positionOf(Range expr) const
    {
        const int returned = int(m_columns.size());
        const SqlToken &first = m_tokens[expr.first];
        if (expr.last - expr.first == 1 && first.kind == SqlToken::Literal) {
            bool number = false;
            const int k = first.text.toInt(&number);
            return number && k >= 1 && k <= returned ? k : 0;
        }
        // A name alone is first an alias of a returned column (of a compound statement, any
        // returned column's name).
        if (expr.last - expr.first == 1 && isName(first)) {
            for (int i = 0; i < returned; ++i) {
                const Item *item = m_itemAt.value(i);
                const QString name = m_shape.compound ? m_columns[std::size_t(i)].name
                    : item                            ? item->alias
                                                      : QString();
                if (!name.isEmpty() && sameName(name, first.text))
                    return i + 1;
            }
        }
        if (m_shape.compound)
            return 0;
        for (int i = 0; i < returned; ++i)
            if (const Item *item = m_itemAt.value(i);
                item && !item->star && sameTokens(item->expr, expr))
                return i + 1;
        const std::optional<ColumnName> column = columnNameAt(m_tokens, expr.first, expr.last);
        if (column && column->last == expr.last)
            return columnOf(*column) + 1;
        return 0;
    }

    // The expression written over the returned columns it reads; nothing when it reads another
    // column, holds a sub-query or an aggregate, or a column it reads has no name of its own
    // among the returned ones.
    std::optional<QString> overColumns(Range expr) const
    {
        QString result;
        qsizetype copied = m_tokens[expr.first].begin;
        for (std::size_t k = expr.first; k < expr.last; ++k) {
            const SqlToken &t = m_tokens[k];
            if (isSqlWord(m_tokens, k, "SELECT") || isSqlWord(m_tokens, k, "OVER")
                || isSqlWord(m_tokens, k, "FILTER"))
                return std::nullopt;
            if (t.kind == SqlToken::Word && isSqlSymbol(m_tokens, k + 1, '(')) {
                if (isAggregate(t.text, arguments(k + 1)))
                    return std::nullopt;
                continue;
            }
            // A collation or a type name follows COLLATE and AS.
            if (k > expr.first
                && (isSqlWord(m_tokens, k - 1, "COLLATE") || isSqlWord(m_tokens, k - 1, "AS")))
                continue;
            const std::optional<ColumnName> column = columnNameAt(m_tokens, k, expr.last);
            if (!column)
                continue;
            const int i = columnOf(*column);
            if (i < 0)
                return std::nullopt;
            const QString name = m_columns[std::size_t(i)].name;
            const auto same
                = std::count_if(m_columns.begin(), m_columns.end(),
                                [&](const db::ResultColumn &c) { return sameName(c.name, name); });
            if (same != 1)
                return std::nullopt;
            result += m_sql.mid(copied, t.begin - copied) + quotedName(name);
            copied = m_tokens[column->last - 1].end;
            k = column->last - 1;
        }
        return result + m_sql.mid(copied, m_tokens[expr.last - 1].end - copied);
    }

    // The number of arguments of the call whose "(" is token `open`.
    int arguments(std::size_t open) const
    {
        int depth = 1;
        int commas = 0;
        bool any = false;
        for (std::size_t k = open + 1; k < m_tokens.size(); ++k) {
            if (isSqlSymbol(m_tokens, k, '('))
                ++depth;
            else if (isSqlSymbol(m_tokens, k, ')') && --depth == 0)
                break;
            else if (depth == 1 && isSqlSymbol(m_tokens, k, ','))
                ++commas;
            any = true;
        }
        return any ? commas + 1 : 0;
    }

    // Token sequences compare as the engine compares expressions: words and names in any case,
    // names quoted or not.
    bool sameTokens(Range a, Range b) const
    {
        if (a.last - a.first != b.last - b.first)
            return false;
        for (std::size_t i = 0; i < a.last - a.first; ++i) {
            const SqlToken &x = m_tokens[a.first + i];
            const SqlToken &y = m_tokens[b.first + i];
            const bool names = isName(x) && isName(y);
            if (!names && x.kind != y.kind)
                return false;
            if (x.kind == SqlToken::Literal
                    ? text({a.first + i, a.first + i + 1}) != text({b.first + i, b.first + i + 1})
                    : !sameName(x.text, y.text))
                return false;
        }
        return true;
    }

    // The returned column (0-based) that is the column `column` names; -1 when none is.
    int columnOf(const ColumnName &column) const
    {
        if (m_shape.columns.empty() || m_shape.columns.back().empty())
            return -1;
        db::ResultColumn origin;
        try {
            const Range last = m_shape.columns.back();
            const qsizetype at = m_tokens[last.last - 1].end;
            const std::size_t end = db::sqlStatementEnd(m_tokens);
            const qsizetype statementEnd
                = end < m_tokens.size() ? m_tokens[end].begin : m_sql.size();
            const std::vector<db::ResultColumn> probed
                = m_probe(m_sql.left(at) + QStringLiteral(", ") + text({column.first, column.last})
                          + m_sql.mid(at, statementEnd - at));
            if (probed.size() != m_columns.size() + 1)
                return -1;
            origin = probed.back();
        } catch (const err::EngineError &) {
            // Not a column of the tables the statement reads: an alias of a returned column,
            // as the engine takes it in an ORDER BY.
            if (!column.qualifier.isEmpty())
                return -1;
            for (int i = 0; i < int(m_columns.size()); ++i)
                if (const Item *item = m_itemAt.value(i);
                    item && sameName(item->alias, column.name))
                    return i;
            return -1;
        }
        std::vector<int> found;
        bool starred = false;
        for (int i = 0; i < int(m_columns.size()); ++i) {
            const Item *item = m_itemAt.value(i);
            if (!item || !readsSame(column, origin, *item, m_columns[std::size_t(i)]))
                continue;
            found.push_back(i);
            starred = starred || item->star;
        }
        // Two copies of one table behind a star cannot be told apart.
        if (found.empty() || (starred && found.size() > 1))
            return -1;
        return found.front();
    }

    // Whether the returned column `returned`, of the result column `item`, is the column
    // `column` that the engine says reads `origin`.
    bool readsSame(const ColumnName &column, const db::ResultColumn &origin, const Item &item,
                   const db::ResultColumn &returned) const
    {
        // Where both name the table, the same one (which copy of a table read twice).
        const auto sameTable = [&](const QString &qualifier) {
            return column.qualifier.isEmpty() || qualifier.isEmpty()
                || sameName(column.qualifier, qualifier);
        };
        if (item.star)
            return origin.readsColumn() && returned.sameOrigin(origin) && sameTable(item.starOf);
        const std::optional<ColumnName> written
            = columnNameAt(m_tokens, item.expr.first, item.expr.last);
        if (!written || written->last != item.expr.last)
            return false;
        if (origin.readsColumn())
            return returned.sameOrigin(origin) && sameTable(written->qualifier);
        // A column of a sub-query that computes it: the same name in the same table.
        return !returned.readsColumn() && sameName(written->name, column.name)
            && sameTable(written->qualifier);
    }

    const QString &m_sql;
    const Tokens m_tokens;
    const db::SqlSelectShape m_shape;
    const std::vector<db::ResultColumn> &m_columns;
    const TColumnProbe &m_probe;
    std::vector<Item> m_items;
    QHash<int, const Item *> m_itemAt;
};

} // namespace

std::optional<QString> CarriedOrderBy(const QString &Sql,
                                      const std::vector<db::ResultColumn> &Columns,
                                      const TColumnProbe &Probe)
{
    return OrderCarrier(Sql, Columns, Probe).carried();
}
