#include "records/ReportFilter.h"

#include <algorithm>

namespace {

// A piece of SQL text; comments and blanks lie between pieces.
struct Token
{
    enum Kind { Word, QuotedName, Literal, Symbol };
    Kind kind;
    qsizetype begin;
    qsizetype end;
    QString text; // a word in upper case, a quoted name without its quotes, a symbol
};

bool wordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')
        || c.unicode() >= 0x80;
}

// The end of a quoted piece that starts at `from` with `close` doubled inside it.
qsizetype quotedEnd(const QString &sql, qsizetype from, QChar close)
{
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

std::vector<Token> tokenize(const QString &sql)
{
    std::vector<Token> tokens;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    const auto at = [&](qsizetype k) { return k < n ? sql.at(k) : QChar(); };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? n : close + 2;
        } else if (c == QLatin1Char('\'')) {
            const qsizetype end = quotedEnd(sql, i, c);
            tokens.push_back({Token::Literal, i, end, {}});
            i = end;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QChar(QLatin1Char(']')) : c;
            const qsizetype end = quotedEnd(sql, i, close);
            QString name = sql.mid(i + 1, end - i - 2);
            if (close != QLatin1Char(']'))
                name.replace(QString(2, close), QString(close));
            tokens.push_back({Token::QuotedName, i, end, name});
            i = end;
        } else if (c.isDigit() || (c == QLatin1Char('.') && at(i + 1).isDigit())) {
            qsizetype end = i + 1;
            while (end < n
                   && (wordChar(sql.at(end)) || sql.at(end) == QLatin1Char('.')
                       || ((sql.at(end) == QLatin1Char('+') || sql.at(end) == QLatin1Char('-'))
                           && (sql.at(end - 1) == QLatin1Char('e')
                               || sql.at(end - 1) == QLatin1Char('E')))))
                ++end;
            tokens.push_back({Token::Literal, i, end, {}});
            i = end;
        } else if (wordChar(c)) {
            qsizetype end = i + 1;
            while (end < n && wordChar(sql.at(end)))
                ++end;
            tokens.push_back({Token::Word, i, end, sql.mid(i, end - i).toUpper()});
            i = end;
        } else {
            tokens.push_back({Token::Symbol, i, i + 1, QString(c)});
            ++i;
        }
    }
    return tokens;
}

bool isSymbol(const std::vector<Token> &tokens, std::size_t k, char symbol)
{
    return k < tokens.size() && tokens[k].kind == Token::Symbol
        && tokens[k].text == QLatin1Char(symbol);
}

bool isWord(const std::vector<Token> &tokens, std::size_t k, const char *word)
{
    return k < tokens.size() && tokens[k].kind == Token::Word
        && tokens[k].text == QLatin1String(word);
}

// The index of the first token after the statement: its ";" outside brackets, or the end.
std::size_t statementEnd(const std::vector<Token> &tokens)
{
    int depth = 0;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        if (isSymbol(tokens, k, '('))
            ++depth;
        else if (isSymbol(tokens, k, ')'))
            --depth;
        else if (depth == 0 && isSymbol(tokens, k, ';'))
            return k;
    }
    return tokens.size();
}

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

} // namespace

std::vector<TReportCondition> ApplicableConditions(const std::vector<TReportCondition> &Conditions,
                                                   const QStringList &Columns,
                                                   std::vector<TReportCondition> &Refused)
{
    const auto held = [&](const TReportCondition &c) {
        return Columns.contains(c.Column, Qt::CaseInsensitive);
    };
    std::vector<TReportCondition> applicable;
    for (const TReportCondition &c : Conditions) {
        const bool boxHeld
            = std::any_of(Conditions.begin(), Conditions.end(), [&](const TReportCondition &other) {
                  return other.Box == c.Box && held(other);
              });
        if (!boxHeld) {
            Refused.push_back(c);
            continue;
        }
        const bool again
            = std::any_of(applicable.begin(), applicable.end(), [&](const TReportCondition &a) {
                  return a.Column.compare(c.Column, Qt::CaseInsensitive) == 0 && a.Value == c.Value;
              });
        if (held(c) && !again)
            applicable.push_back(c);
    }
    return applicable;
}

std::optional<QString> CarriedOrderBy(const QString &Sql, const QStringList &Columns)
{
    const std::vector<Token> tokens = tokenize(Sql);
    const std::size_t end = statementEnd(tokens);
    std::size_t first = 0; // the first token of the terms; 0 while no ORDER BY was seen
    std::size_t last = end;
    int depth = 0;
    for (std::size_t k = 0; k < end; ++k) {
        if (isSymbol(tokens, k, '('))
            ++depth;
        else if (isSymbol(tokens, k, ')'))
            --depth;
        else if (depth == 0 && isWord(tokens, k, "ORDER") && isWord(tokens, k + 1, "BY")) {
            first = k + 2;
            last = end;
        } else if (depth == 0 && first > 0 && isWord(tokens, k, "LIMIT"))
            last = k;
    }
    if (first == 0 || first >= last)
        return QString();

    QString terms;
    qsizetype copied = tokens[first].begin;
    for (std::size_t k = first; k < last; ++k) {
        const Token &t = tokens[k];
        if (t.kind == Token::Word && t.text == QLatin1String("SELECT"))
            return std::nullopt;
        const bool name
            = (t.kind == Token::Word && !isKeyword(t.text)) || t.kind == Token::QuotedName;
        if (!name)
            continue;
        // A collation or a type name follows COLLATE and AS.
        if (k > first && (isWord(tokens, k - 1, "COLLATE") || isWord(tokens, k - 1, "AS")))
            continue;
        std::size_t chainEnd = k;
        while (isSymbol(tokens, chainEnd + 1, '.') && chainEnd + 2 < last
               && (tokens[chainEnd + 2].kind == Token::Word
                   || tokens[chainEnd + 2].kind == Token::QuotedName))
            chainEnd += 2;
        if (isSymbol(tokens, chainEnd + 1, '(')) {
            k = chainEnd;
            continue; // a function's name
        }
        const Token &column = tokens[chainEnd];
        const QString wanted = column.kind == Token::QuotedName
            ? column.text
            : Sql.mid(column.begin, column.end - column.begin);
        const auto found = std::find_if(Columns.begin(), Columns.end(), [&](const QString &c) {
            return c.compare(wanted, Qt::CaseInsensitive) == 0;
        });
        if (found == Columns.end())
            return std::nullopt;
        terms += Sql.mid(copied, t.begin - copied) + quotedName(*found);
        copied = column.end;
        k = chainEnd;
    }
    terms += Sql.mid(copied, tokens[last - 1].end - copied);
    return terms;
}

QString ReportRowsWhere(const QString &Sql, const QString &Conditions, const QString &OrderBy)
{
    const std::vector<Token> tokens = tokenize(Sql);
    const std::size_t end = statementEnd(tokens);
    const QString statement = end < tokens.size() ? Sql.left(tokens[end].begin) : Sql;
    QString result = QStringLiteral("SELECT * FROM (\n") + statement + QStringLiteral("\n) WHERE ")
        + Conditions;
    if (!OrderBy.isEmpty())
        result += QStringLiteral("\nORDER BY ") + OrderBy;
    return result;
}

QString TypedCondition(const QString &Condition)
{
    return QLatin1Char('(') + Condition + QStringLiteral("\n)");
}
