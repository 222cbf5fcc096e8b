/*
 * Splits SQL text into tokens the way the engine reads it (words, quoted names, literals,
 * symbols), skipping blanks and comments, then answers questions about the token list. It finds
 * where the first statement ends, the result columns and last ORDER BY of its top-level SELECT,
 * whether the text ends inside a comment, and whether any statement is a transaction command.
 * tokenize is the one scanner, and closedSql uses it only for its report of an open comment.
 * Bracket depth is counted so that anything inside parentheses is passed over.
 */
#include "platform/db/SqlText.h"

#include <sqlite3.h>

namespace db {

namespace {

// Letters, digits, '_', '$' and every code unit from 0x80 up continue a word, so a name with
// non-ASCII letters stays one token.
bool wordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')
        || c.unicode() >= 0x80;
}

// The end of a quoted piece that starts at `from` with `close` doubled inside it.
qsizetype quotedEnd(const QString &sql, qsizetype from, QChar close)
{
    // Returns the index just past the closing character. A doubled close character is an escape
    // and is skipped, except for ']'. An unclosed piece runs to the end of the text. Example: for
    // "a""b" from 0, the pair at 2 and 3 is skipped and the quote at 5 gives 6.
    qsizetype i = from + 1;
    while (i < sql.size()) {
        if (sql.at(i) == close) {
            if (close != QLatin1Char(']') && i + 1 < sql.size() && sql.at(i + 1) == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return sql.size();
}

enum class OpenComment { None, Line, Block };

std::vector<SqlToken> tokenize(const QString &sql, OpenComment *open = nullptr)
{
    std::vector<SqlToken> tokens;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    const auto at = [&](qsizetype k) { return k < n ? sql.at(k) : QChar(); };
    OpenComment comment = OpenComment::None;
    while (i < n) {
        const QChar c = sql.at(i);
        // Reset on every step, so only a comment that reaches the end of the text is reported.
        comment = OpenComment::None;
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
            if (i == n)
                comment = OpenComment::Line;
        } else if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? n : close + 2;
            if (close < 0)
                comment = OpenComment::Block;
        } else if (c == QLatin1Char('\'')) {
            const qsizetype end = quotedEnd(sql, i, c);
            // A string literal keeps empty text; its begin and end locate it.
            tokens.push_back({SqlToken::Literal, i, end, {}});
            i = end;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QChar(QLatin1Char(']')) : c;
            const qsizetype end = quotedEnd(sql, i, close);
            QString name = sql.mid(i + 1, end - i - 2);
            if (close != QLatin1Char(']'))
                name.replace(QString(2, close), QString(close));
            tokens.push_back({SqlToken::QuotedName, i, end, name});
            i = end;
        } else if (c.isDigit() || (c == QLatin1Char('.') && at(i + 1).isDigit())) {
            qsizetype end = i + 1;
            // A number runs over letters, digits and dots, and over a sign right after e or E, so
            // 1.5e-3 is one token.
            while (end < n
                   && (wordChar(sql.at(end)) || sql.at(end) == QLatin1Char('.')
                       || ((sql.at(end) == QLatin1Char('+') || sql.at(end) == QLatin1Char('-'))
                           && (sql.at(end - 1) == QLatin1Char('e')
                               || sql.at(end - 1) == QLatin1Char('E')))))
                ++end;
            tokens.push_back({SqlToken::Literal, i, end, sql.mid(i, end - i)});
            i = end;
        } else if (wordChar(c)) {
            qsizetype end = i + 1;
            while (end < n && wordChar(sql.at(end)))
                ++end;
            tokens.push_back({SqlToken::Word, i, end, sql.mid(i, end - i).toUpper()});
            i = end;
        } else {
            // Any other character is a one-character symbol: "<=" becomes two tokens.
            tokens.push_back({SqlToken::Symbol, i, i + 1, QString(c)});
            ++i;
        }
    }
    if (open)
        *open = comment;
    return tokens;
}

bool isAnyWord(const std::vector<SqlToken> &tokens, std::size_t k,
               std::initializer_list<const char *> words)
{
    for (const char *word : words)
        if (isSqlWord(tokens, k, word))
            return true;
    return false;
}

} // namespace

std::vector<SqlToken> sqlTokens(const QString &sql)
{
    return tokenize(sql);
}

bool isSqlSymbol(const std::vector<SqlToken> &tokens, std::size_t k, char symbol)
{
    return k < tokens.size() && tokens[k].kind == SqlToken::Symbol
        && tokens[k].text == QLatin1Char(symbol);
}

bool isSqlWord(const std::vector<SqlToken> &tokens, std::size_t k, const char *word)
{
    return k < tokens.size() && tokens[k].kind == SqlToken::Word
        && tokens[k].text == QLatin1String(word);
}

// Counts bracket depth so that a ';' inside parentheses does not end the statement.
std::size_t sqlStatementEnd(const std::vector<SqlToken> &tokens)
{
    int depth = 0;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        if (isSqlSymbol(tokens, k, '('))
            ++depth;
        else if (isSqlSymbol(tokens, k, ')'))
            --depth;
        else if (depth == 0 && isSqlSymbol(tokens, k, ';'))
            return k;
    }
    return tokens.size();
}

// Scans the first statement once at depth 0 for the first SELECT or VALUES, any compound keyword,
// the last ORDER BY and where the column list stops, then splits the columns at top-level commas.
// Example: SELECT a, f(b, c) x FROM t ORDER BY a LIMIT 5 gives columns [1, 2) and [3, 10) and
// orderBy [14, 15).
SqlSelectShape sqlSelectShape(const std::vector<SqlToken> &tokens)
{
    SqlSelectShape shape;
    const std::size_t end = sqlStatementEnd(tokens);
    std::size_t select = end; // the first SELECT or VALUES outside brackets
    std::size_t columnsEnd = end;
    int depth = 0;
    for (std::size_t k = 0; k < end; ++k) {
        if (isSqlSymbol(tokens, k, '(')) {
            ++depth;
        } else if (isSqlSymbol(tokens, k, ')')) {
            --depth;
        } else if (depth != 0) {
            continue;
        } else if (select == end && isAnyWord(tokens, k, {"SELECT", "VALUES"})) {
            select = k;
            shape.compound = isSqlWord(tokens, k, "VALUES");
        } else if (isAnyWord(tokens, k, {"UNION", "INTERSECT", "EXCEPT"})) {
            shape.compound = true;
        } else if (isSqlWord(tokens, k, "ORDER") && isSqlWord(tokens, k + 1, "BY")) {
            shape.orderBy = {k + 2, end};
        } else if (!shape.orderBy.empty() && isSqlWord(tokens, k, "LIMIT")) {
            shape.orderBy.last = k;
        }
        // Tested apart from the chain above, so the ORDER token that set orderBy also ends the
        // columns; clause words before the SELECT are ignored.
        if (depth == 0 && select < k && columnsEnd == end
            && isAnyWord(tokens, k,
                         {"FROM", "WHERE", "GROUP", "HAVING", "WINDOW", "ORDER", "LIMIT"}))
            columnsEnd = k;
    }
    if (shape.compound || select == end)
        return shape;
    std::size_t first = select + 1;
    if (isAnyWord(tokens, first, {"DISTINCT", "ALL"}))
        ++first;
    depth = 0;
    for (std::size_t k = first; k < columnsEnd; ++k) {
        if (isSqlSymbol(tokens, k, '('))
            ++depth;
        else if (isSqlSymbol(tokens, k, ')'))
            --depth;
        else if (depth == 0 && isSqlSymbol(tokens, k, ',')) {
            shape.columns.push_back({first, k});
            first = k + 1;
        }
    }
    shape.columns.push_back({first, columnsEnd});
    return shape;
}

QString closedSql(const QString &sql)
{
    OpenComment open = OpenComment::None;
    tokenize(sql, &open);
    switch (open) {
    case OpenComment::Line:
        return sql + QLatin1Char('\n');
    case OpenComment::Block:
        return sql + QStringLiteral("*/");
    default:
        return sql;
    }
}

// A ';' ends a statement only when sqlite3_complete accepts the text from the statement's first
// token through it, so a ';' between BEGIN and END of a trigger body does not split it. The pass
// with k equal to the token count covers a last statement with no ';'.
bool holdsTransactionCommand(const QString &sql)
{
    const std::vector<SqlToken> tokens = sqlTokens(sql);
    std::size_t first = 0; // the first token of the statement being read
    for (std::size_t k = 0; k <= tokens.size(); ++k) {
        const bool last = k == tokens.size();
        if (!last
            && !(isSqlSymbol(tokens, k, ';')
                 && sqlite3_complete(
                     sql.left(tokens[k].end).mid(tokens[first].begin).toUtf8().constData())))
            continue;
        std::size_t word = first;
        // EXPLAIN and EXPLAIN QUERY PLAN are passed over, as 1 or 3 tokens.
        if (isSqlWord(tokens, word, "EXPLAIN"))
            word += isSqlWord(tokens, word + 1, "QUERY") ? 3 : 1;
        // word < k keeps the test inside the statement, so an empty statement, such as after a
        // trailing ';', matches nothing.
        if (word < k
            && isAnyWord(tokens, word,
                         {"BEGIN", "COMMIT", "END", "ROLLBACK", "SAVEPOINT", "RELEASE"}))
            return true;
        first = k + 1;
    }
    return false;
}

} // namespace db
