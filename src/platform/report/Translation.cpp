/*
 * Translates report expressions into script text plus a table of parameters. Translator copies the
 * source piece by piece, keeps quoted strings and numbers as they are, and replaces fields,
 * variables, page counters, dates and aggregate calls with names p0, p1 and so on, whose meaning
 * it records in Translation::params and, for aggregates, Translation::aggregates. NameResolver
 * supplies fields, variables and function names. splitText separately cuts a text into literal
 * runs and bracketed expressions. Faults in the source raise TranslationError.
 */
#include "platform/report/Translation.h"

#include <QHash>

namespace report {
namespace {

// Letters of any script, underscore and dollar start a name; digits may only follow.
bool identStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

bool identPart(QChar c)
{
    return identStart(c) || c.isDigit();
}

// The end (exclusive) of the quoted string starting at `at`.
qsizetype stringEnd(const QString &s, qsizetype at)
{
    const QChar quote = s[at];
    qsizetype i = at + 1;
    // A backslash skips the character after it, so an escaped quote does not end the string; for
    // "a\"b" starting at 0 the result is 6.
    while (i < s.size() && s[i] != quote) {
        if (s[i] == QLatin1Char('\\'))
            ++i;
        ++i;
    }
    // Reaching the end without the closing quote is a fault rather than a string running to the
    // end.
    if (i >= s.size())
        throw TranslationError {QStringLiteral("unterminated string")};
    return i + 1;
}

// The text of a quoted literal: both quotes dropped and each backslash replaced by the character
// it escapes, so "a\"b" gives a"b.
QString unquote(const QString &literal)
{
    QString out;
    for (qsizetype i = 1; i + 1 < literal.size(); ++i) {
        if (literal[i] == QLatin1Char('\\') && i + 2 < literal.size())
            ++i;
        out += literal[i];
    }
    return out;
}

qsizetype skipSpaces(const QString &s, qsizetype i)
{
    while (i < s.size() && s[i].isSpace())
        ++i;
    return i;
}

// The position of the parenthesis closing the one at `open`.
qsizetype closingParen(const QString &s, qsizetype open)
{
    // Depth counts only parentheses, and quoted strings are jumped over, so in SUM(f(a), ")") the
    // match is the last character.
    int depth = 0;
    for (qsizetype i = open; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            i = stringEnd(s, i) - 1;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')') && --depth == 0) {
            return i;
        }
    }
    throw TranslationError {QStringLiteral("missing )")};
}

// The arguments between the parentheses, split at top-level commas.
QStringList splitArguments(const QString &inner)
{
    // Brackets count as nesting here too, so SUM(x[1, 2], Master) splits into "x[1, 2]" and
    // "Master"; empty parentheses give one empty argument, which the aggregate checks rely on.
    QStringList args;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            i = stringEnd(inner, i) - 1;
        } else if (c == QLatin1Char('(') || c == QLatin1Char('[')) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            args << inner.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    args << inner.mid(start).trimmed();
    return args;
}

// Only these exact upper-case spellings are aggregates; sum(...) goes to NameResolver::function
// like any other call.
const QHash<QString, AggregateCall::Function> &aggregateNames()
{
    static const QHash<QString, AggregateCall::Function> names {
        {QStringLiteral("SUM"), AggregateCall::Sum},
        {QStringLiteral("COUNT"), AggregateCall::Count},
        {QStringLiteral("AVG"), AggregateCall::Avg},
        {QStringLiteral("MIN"), AggregateCall::Min},
        {QStringLiteral("MAX"), AggregateCall::Max},
    };
    return names;
}

class Translator
{
public:
    // `source` is held by reference and must outlive run(); run() appends to m_out, so a second
    // call would add to the first result.
    Translator(const QString &source, NameResolver &names) : m_s(source), m_names(names) { }

    Translation run()
    {
        qsizetype i = 0;
        // Each branch advances i past what it consumed; quoted strings are copied verbatim, so
        // names inside them are never replaced.
        while (i < m_s.size()) {
            const QChar c = m_s[i];
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                const qsizetype end = stringEnd(m_s, i);
                m_out.script += m_s.mid(i, end - i);
                i = end;
            } else if (identStart(c)) {
                i = identifier(i);
            } else if (c.isDigit()) {
                // A number such as 1e5 or 0x1F is copied whole, so its letters are no names.
                while (i < m_s.size() && (identPart(m_s[i]) || m_s[i] == QLatin1Char('.')))
                    m_out.script += m_s[i++];
            } else {
                m_out.script += c;
                ++i;
            }
        }
        return m_out;
    }

private:
    // The same parameter used twice gets the same name: a field used as Amount * Amount becomes p0
    // * p0. Each name is the parameter's index in params, matching parameterNames().
    QString param(Param p)
    {
        for (std::size_t k = 0; k < m_out.params.size(); ++k) {
            if (m_out.params[k] == p)
                return QStringLiteral("p%1").arg(k);
        }
        m_out.params.push_back(p);
        return QStringLiteral("p%1").arg(m_out.params.size() - 1);
    }

    // True when the name follows a dot, spaces ignored, as in s.length; such a member name is
    // copied unchanged instead of looked up.
    bool afterDot(qsizetype start) const
    {
        qsizetype j = start - 1;
        while (j >= 0 && m_s[j].isSpace())
            --j;
        return j >= 0 && m_s[j] == QLatin1Char('.');
    }

    qsizetype identifier(qsizetype start)
    {
        qsizetype i = start;
        while (i < m_s.size() && identPart(m_s[i]))
            ++i;
        QString name = m_s.mid(start, i - start);
        // A trailing # belongs to the name, which is how Page#, TotalPages# and Line# are read.
        if (i < m_s.size() && m_s[i] == QLatin1Char('#')) {
            name += QLatin1Char('#');
            ++i;
        }
        if (afterDot(start)) {
            m_out.script += name;
            return i;
        }
        const qsizetype next = skipSpaces(m_s, i);
        const QChar nextChar = next < m_s.size() ? m_s[next] : QChar();

        // DataSet."Field"
        if (nextChar == QLatin1Char('.')) {
            // Only a quoted field after the dot is resolved here; for Orders.Amount the name
            // Orders goes on to special and Amount is later copied as a member.
            const qsizetype q = skipSpaces(m_s, next + 1);
            if (q < m_s.size() && m_s[q] == QLatin1Char('"')) {
                const qsizetype end = stringEnd(m_s, q);
                const QString field = unquote(m_s.mid(q, end - q));
                int set = -1;
                int index = -1;
                if (!m_names.field(name, field, set, index))
                    throw TranslationError {
                        QStringLiteral("unknown field %1.\"%2\"").arg(name, field)};
                // The whole DataSet."Field" reference becomes one parameter, and scanning resumes
                // after the closing quote.
                m_out.script += param({Param::Field, set, index});
                return end;
            }
        }
        if (nextChar == QLatin1Char('(')) {
            const auto aggregate = aggregateNames().constFind(name);
            if (aggregate != aggregateNames().cend())
                return aggregateCall(*aggregate, name, next);
            // Other calls keep their arguments in the script: only the name is replaced when the
            // resolver maps it, and returning just after the name lets run() translate the
            // arguments.
            const QString function = m_names.function(name);
            m_out.script += function.isEmpty() ? name : function;
            return i;
        }
        m_out.script += special(name);
        return i;
    }

    // Resolution order matters: the three counters, then a field looked up with no data set, then
    // a variable, then Date and Time, so a field or variable called Date hides the Date parameter.
    // Anything unresolved, such as a script keyword or a local name, is copied as it is.
    QString special(const QString &name)
    {
        if (name == QLatin1String("Page#"))
            return param({Param::PageNo});
        if (name == QLatin1String("TotalPages#"))
            return param({Param::TotalPages});
        if (name == QLatin1String("Line#"))
            return param({Param::LineNo});
        // Any other name ending in # is refused rather than passed on.
        if (name.endsWith(QLatin1Char('#')))
            throw TranslationError {QStringLiteral("unknown name %1").arg(name)};
        int set = -1;
        int index = -1;
        if (m_names.field(QString(), name, set, index))
            return param({Param::Field, set, index});
        const int variable = m_names.variable(name);
        if (variable >= 0)
            return param({Param::Variable, -1, variable});
        if (name == QLatin1String("Date"))
            return param({Param::Date});
        if (name == QLatin1String("Time"))
            return param({Param::Time});
        return name;
    }

    // The arguments are stored as raw text in the AggregateCall, not translated here. SUM(Amount,
    // Master) gives argument "Amount" and band "Master"; COUNT() gives an empty band; COUNT(a, b)
    // and SUM() are refused.
    qsizetype aggregateCall(AggregateCall::Function function, const QString &name, qsizetype open)
    {
        const qsizetype close = closingParen(m_s, open);
        const QStringList args = splitArguments(m_s.mid(open + 1, close - open - 1));
        AggregateCall call;
        call.function = function;
        if (function == AggregateCall::Count) {
            if (args.size() > 1)
                throw TranslationError {QStringLiteral("COUNT takes a band name only")};
            call.band = args.value(0);
        } else {
            if (args.value(0).isEmpty() || args.size() > 2)
                throw TranslationError {
                    QStringLiteral("%1 takes an expression and a band name").arg(name)};
            call.argument = args[0];
            call.band = args.value(1);
        }
        m_out.aggregates.push_back(call);
        // Each call gets its own entry and parameter, even when the same call appears twice;
        // scanning resumes after the closing parenthesis.
        m_out.script += param({Param::Aggregate, -1, int(m_out.aggregates.size() - 1)});
        return close + 1;
    }

    const QString &m_s;
    NameResolver &m_names;
    Translation m_out;
};

} // namespace

// The names in params order, p0 to pN-1, the same ones param() writes into the script.
QStringList Translation::parameterNames() const
{
    QStringList names;
    for (std::size_t k = 0; k < params.size(); ++k)
        names << QStringLiteral("p%1").arg(k);
    return names;
}

Translation translate(const QString &source, NameResolver &names)
{
    return Translator(source, names).run();
}

// "Total: [SUM(Amount)] EUR" gives the literal "Total: ", the expression "SUM(Amount)" and the
// literal " EUR". Brackets nest, so "[a[0]]" is one expression "a[0]"; a "[" left unclosed and all
// after it stay literal text.
std::vector<TextPart> splitText(const QString &text)
{
    std::vector<TextPart> parts;
    QString literal;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] != QLatin1Char('[')) {
            literal += text[i++];
            continue;
        }
        int depth = 0;
        qsizetype j = i;
        qsizetype close = -1;
        while (j < text.size()) {
            const QChar c = text[j];
            // Quotes count only inside a bracket, so an apostrophe in plain text such as "it's" is
            // left alone, while a ] inside quotes does not close the expression.
            if ((c == QLatin1Char('"') || c == QLatin1Char('\'')) && depth > 0) {
                // An unclosed quote leaves the bracket unclosed too.
                qsizetype k = j + 1;
                while (k < text.size() && text[k] != c)
                    k += text[k] == QLatin1Char('\\') ? 2 : 1;
                j = k + 1;
                continue;
            }
            if (c == QLatin1Char('['))
                ++depth;
            else if (c == QLatin1Char(']') && --depth == 0) {
                close = j;
                break;
            }
            ++j;
        }
        if (close < 0) {
            literal += text.mid(i);
            break;
        }
        // Empty literal runs are not emitted, so two adjacent expressions give two parts with
        // nothing between them.
        if (!literal.isEmpty())
            parts.push_back({literal, false});
        literal.clear();
        parts.push_back({text.mid(i + 1, close - i - 1), true});
        i = close + 1;
    }
    if (!literal.isEmpty())
        parts.push_back({literal, false});
    return parts;
}

} // namespace report
