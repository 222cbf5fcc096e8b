#pragma once

#include <QString>

#include <cstddef>
#include <vector>

// Reading SQL text as the engine splits it into pieces, for the few places that add to a user's
// or a template's SQL: where its result columns end, its ORDER BY terms, its statements.
namespace db {

// A piece of SQL text; comments and blanks lie between pieces.
struct SqlToken
{
    enum Kind { Word, QuotedName, Literal, Symbol };
    Kind kind;
    qsizetype begin;
    qsizetype end;
    QString text; // a word in upper case, a quoted name without its quotes, a symbol
};

std::vector<SqlToken> sqlTokens(const QString &sql);

bool isSqlSymbol(const std::vector<SqlToken> &tokens, std::size_t k, char symbol);
bool isSqlWord(const std::vector<SqlToken> &tokens, std::size_t k, const char *word);

// The index of the first token after the first statement: its ";" outside brackets, or the end.
std::size_t sqlStatementEnd(const std::vector<SqlToken> &tokens);

// Token ranges [first, last) of the first statement's own SELECT (not one inside brackets).
struct SqlSelectShape
{
    struct Range
    {
        std::size_t first = 0;
        std::size_t last = 0;
        bool empty() const { return first >= last; }
    };
    // More than one SELECT joined by UNION, INTERSECT or EXCEPT, or a VALUES list: the result
    // columns are then not one list.
    bool compound = false;
    // The result columns of the one SELECT, each one's tokens (its alias among them); none for
    // a compound statement.
    std::vector<Range> columns;
    // The terms of the statement's last ORDER BY, up to its LIMIT; empty without one.
    Range orderBy;
};

SqlSelectShape sqlSelectShape(const std::vector<SqlToken> &tokens);

// `sql` ready to be followed by more text: a block comment it leaves open is closed, and a line
// comment it ends with is ended by a line break.
QString closedSql(const QString &sql);

// Whether a statement of `sql` is a transaction command (BEGIN, COMMIT, END, ROLLBACK,
// SAVEPOINT, RELEASE), its statements told apart as the engine tells them.
bool holdsTransactionCommand(const QString &sql);

} // namespace db
