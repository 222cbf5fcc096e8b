#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// Turns the expressions of templates into JavaScript. An expression is JavaScript in which a
// data set's field may be named as DataSet."Field" or, for the band's own data set, by its bare
// name; report variables are named bare; Page#, TotalPages#, Line#, Date and Time are the
// report's; SUM, COUNT, AVG, MIN and MAX add up a data band's rows; user functions are matched
// without regard to case. Each such name becomes a parameter of the function the engine
// compiles, so a row's values reach the script as arguments and no name lookup runs per row.
namespace report {

struct Param
{
    enum Kind { Field, Variable, PageNo, TotalPages, LineNo, Date, Time, Aggregate };
    Kind kind = Field;
    int dataSet = -1; // Field
    int index = -1; // the field, variable or aggregate
    bool operator==(const Param &) const = default;
};

struct AggregateCall
{
    enum Function { Sum, Count, Avg, Min, Max };
    Function function = Sum;
    QString argument; // an expression; empty for COUNT
    QString band; // the data band whose rows count; empty: the band in scope
};

struct Translation
{
    QString script; // the expression or statements, names replaced by p0, p1, ...
    std::vector<Param> params;
    std::vector<AggregateCall> aggregates;
    QStringList parameterNames() const;
};

// What names mean while translating.
class NameResolver
{
public:
    virtual ~NameResolver() = default;
    // The data set and field of DataSet."Field" (`dataSet` given) or of a bare name (`dataSet`
    // empty: the data set in scope); false when there is no such field.
    virtual bool field(const QString &dataSet, const QString &name, int &set, int &field) = 0;
    // The report variable's number, -1 when there is none.
    virtual int variable(const QString &name) = 0;
    // The registered spelling of a user function, empty when there is none.
    virtual QString function(const QString &name) = 0;
};

// A fault in an expression's text, with what is wrong.
struct TranslationError
{
    QString reason;
};

Translation translate(const QString &source, NameResolver &names);

// A part of a text object: literal text, or an expression that was in brackets.
struct TextPart
{
    QString text;
    bool expression = false;
};

// Splits "Total: [SUM(Amount)] pupils" into its literal and bracketed parts. Brackets nest, and
// brackets inside quoted strings do not count; an unclosed bracket is literal text.
std::vector<TextPart> splitText(const QString &text);

} // namespace report
