/*
 * Compiles a report's expressions and scripts once, then evaluates them for each row. The
 * Evaluator answers name lookups (fields, variables, functions) while translate() turns source
 * text into a script with numbered parameters. compile() adds the aggregates it finds to one
 * shared list. Evaluating fills each parameter from a data set row, a variable, the page counters,
 * the start date and time, or an aggregate. Expressions that are one name skip the script engine.
 * One fixed form of cell script is run by calling two user functions directly. Data sets open on
 * first use, and keep()/setFrozen() let group ends read the previous row's fields.
 */
#include "platform/report/Evaluator.h"

#include "platform/errors/Exceptions.h"
#include "platform/report/FunctionBridge.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace report {
namespace {

// The page count's value in calculations while it is not known yet: in the counting run that
// comes first where a calculation uses the count.
const QString kTotalPagesMark = QStringLiteral("\x01TotalPages\x01");

} // namespace

void AggregateState::add(const QVariant &value)
{
    // Count counts every value, null included, while the others skip nulls; for 3, null, 5, Sum
    // gives 8 and Avg gives 4, but Count gives 3.
    if (call.function != AggregateCall::Count && (!value.isValid() || value.isNull()))
        return;
    const double v = value.toDouble();
    // The first counted value seeds min and max instead of the 0 left by reset(), so -2 and -5
    // give a Max of -2, not 0.
    min = count == 0 ? v : std::min(min, v);
    max = count == 0 ? v : std::max(max, v);
    sum += v;
    ++count;
}

QVariant AggregateState::result() const
{
    switch (call.function) {
    case AggregateCall::Sum:
        return sum;
    case AggregateCall::Count:
        return count;
    case AggregateCall::Avg:
        // With no values counted, Avg gives 0 while Min and Max give an invalid QVariant.
        return count ? QVariant(sum / double(count)) : QVariant(0);
    case AggregateCall::Min:
        return count ? QVariant(min) : QVariant();
    case AggregateCall::Max:
        return count ? QVariant(max) : QVariant();
    }
    return {};
}

Evaluator::Evaluator(const Template &report, const DataSets &dataSets,
                     const std::vector<UserFunction> &functions, int timeLimitMsecs)
    : m_template(report), m_functions(functions), m_engine(functions, timeLimitMsecs)
{
    // Every named data set gets a state, even one without a source; dataSetIndex() skips those.
    for (const auto &[name, source] : dataSets) {
        SetState state;
        state.name = name;
        state.source = source;
        m_sets.push_back(std::move(state));
    }
}

int Evaluator::dataSetIndex(const QString &name)
{
    for (std::size_t k = 0; k < m_sets.size(); ++k) {
        SetState &s = m_sets[k];
        // Names match case-insensitively; the first matching set that has a source wins.
        if (s.name.compare(name, Qt::CaseInsensitive) != 0 || !s.source)
            continue;
        // This runs once per set: it moves to the first row and reads the field names. Source
        // errors become ParserError naming the set, and `kept` gets one slot per field so keep()
        // can index by field number.
        if (!s.opened) {
            try {
                s.source->first();
                s.fields = s.source->fieldNames();
            } catch (const err::KesError &e) {
                throw err::ParserError(QStringLiteral("Data set %1: %2").arg(s.name, e.message()));
            }
            s.opened = true;
            s.kept.resize(std::size_t(s.fields.size()));
        }
        return int(k);
    }
    return -1;
}

bool Evaluator::field(const QString &dataSet, const QString &name, int &set, int &index)
{
    // An empty set name means the set compile() is working in (m_scope); -1 there, or an unknown
    // name, fails the lookup.
    set = dataSet.isEmpty() ? m_scope : dataSetIndex(dataSet);
    if (set < 0)
        return false;
    SetState &s = m_sets[std::size_t(set)];
    index = indexOfName(s.fields, name);
    if (index < 0)
        return false;
    // Recording the field lets keep() copy only the fields that expressions read.
    s.used.insert(index);
    return true;
}

int Evaluator::variable(const QString &name)
{
    // Variable names match case-sensitively, unlike data set and function names.
    for (std::size_t k = 0; k < m_template.variables.size(); ++k) {
        if (m_template.variables[k].name == name)
            return int(k);
    }
    return -1;
}

QString Evaluator::function(const QString &name)
{
    // Returns the declared spelling, whatever the case used in the expression.
    for (const UserFunction &f : m_functions) {
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return f.name;
    }
    return {};
}

void Evaluator::fail(const CompiledExpression &e, const QString &reason) const
{
    throw err::ParserError(
        QStringLiteral("Error in %1, expression \"%2\": %3").arg(e.owner, e.source, reason));
}

CompiledExpression Evaluator::compile(const QString &source, const QString &owner, int scope)
{
    return compile(source, owner, scope, false, QString());
}

CompiledExpression Evaluator::compile(const QString &source, const QString &owner, int scope,
                                      const QString &selfName)
{
    return compile(source, owner, scope, true, selfName);
}

CompiledExpression Evaluator::compile(const QString &source, const QString &owner, int scope,
                                      bool script, const QString &selfName)
{
    CompiledExpression e;
    e.source = source;
    e.owner = owner;
    e.script = script;
    // field() reads m_scope during translate(); the compile of an aggregate's argument sets it
    // again, so it is restored after each one.
    m_scope = scope;
    const std::size_t firstAggregate = m_aggregates.size();
    try {
        e.translation = translate(source, *this);
    } catch (const TranslationError &t) {
        fail(e, t.reason);
    }
    for (const AggregateCall &call : e.translation.aggregates) {
        AggregateState state;
        state.call = call;
        if (!call.argument.isEmpty())
            state.argument = compile(call.argument, owner, scope);
        m_scope = scope;
        m_aggregates.push_back(state);
    }
    // Aggregates number from 0 in each translation; make them point at the shared list.
    for (Param &p : e.translation.params) {
        if (p.kind == Param::Aggregate)
            p.index += int(firstAggregate);
        // Sets the flag when the page count is part of a larger expression or of any script. The
        // expression "[TotalPages]" alone translates to "p0" and leaves the flag unset, because
        // countsPagesLater() handles that case.
        if (p.kind == Param::TotalPages && !script
            && e.translation.script.trimmed() != QLatin1String("p0"))
            m_totalPagesInScript = true;
        if (p.kind == Param::TotalPages && script)
            m_totalPagesInScript = true;
    }
    // Half-open range [first, end) of the entries this call appended.
    m_lastAggregates = {firstAggregate, m_aggregates.size()};
    // Direct only when the whole translated script is the single parameter "p0".
    e.direct = !script && e.translation.params.size() == 1
        && e.translation.script.trimmed() == QLatin1String("p0");
    // A matched cell script keeps function at -1; run() goes by colorFunction instead.
    if (e.direct || (script && compileCellScript(e)))
        return e;
    QStringList params = e.translation.parameterNames();
    QString body = e.translation.script;
    if (script) {
        // Scripts get `self` as the first parameter. A `selfName` such as Memo1 also becomes an
        // alias ("var Memo1 = self;"), but only when it is a plain identifier that no parameter
        // already uses.
        params.prepend(QStringLiteral("self"));
        static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*$"));
        if (identifier.match(selfName).hasMatch() && !params.contains(selfName))
            body = QStringLiteral("var %1 = self;\n%2").arg(selfName, body);
    } else {
        if (body.trimmed().isEmpty())
            fail(e, QStringLiteral("empty expression"));
        // The newline before ")" keeps a trailing `//` comment in the expression from swallowing
        // the closing parenthesis.
        body = QStringLiteral("return (%1\n);").arg(body);
    }
    try {
        e.function = m_engine.compile(params, body);
    } catch (const ScriptFailure &f) {
        fail(e, f.message);
    }
    return e;
}

// Grid templates colour and fill each cell from one field with the same script, run for every
// cell of every row; in this form it needs no script engine.
bool Evaluator::compileCellScript(CompiledExpression &e) const
{
    // Matches: var X = p0; if (X) { self.Color = F(X); self.Text = G(X); } else { self.Text = "";
    // }. The \1 back-reference requires the same variable throughout.
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*var\s+([A-Za-z_]\w*)\s*=\s*p0\s*;\s*if\s*\(\s*\1\s*\)\s*\{)"
                       R"(\s*self\.Color\s*=\s*(\w+)\s*\(\s*\1\s*\)\s*;)"
                       R"(\s*self\.Text\s*=\s*(\w+)\s*\(\s*\1\s*\)\s*;?\s*\})"
                       R"(\s*else\s*\{\s*self\.Text\s*=\s*(?:""|'')\s*;?\s*\}\s*;?\s*$)"));
    // Only a script whose one parameter is a field qualifies.
    if (e.translation.params.size() != 1 || e.translation.params.front().kind != Param::Field)
        return false;
    const QRegularExpressionMatch match = form.match(e.translation.script);
    // A variable that hides `self` or a function would change what the script does.
    const QString cell = match.captured(1);
    if (!match.hasMatch() || cell == QLatin1String("self") || cell == match.captured(2)
        || cell == match.captured(3))
        return false;
    // Looks up user functions by exact, case-sensitive name and returns their position in
    // m_functions; both the colour and the text function must exist.
    const auto number = [this](const QString &name) {
        for (std::size_t k = 0; k < m_functions.size(); ++k) {
            if (m_functions[k].name == name)
                return int(k);
        }
        return -1;
    };
    e.colorFunction = number(match.captured(2));
    e.textFunction = number(match.captured(3));
    return e.colorFunction >= 0 && e.textFunction >= 0;
}

namespace {

// The script value of a host value of a plain kind, made without the engine; false for other
// kinds, which scripts see as objects.
bool plainScriptValue(const QVariant &value, QJSValue &out)
{
    // Maps plain kinds the way the engine would: 64-bit integers and floats become script numbers
    // (doubles), and an invalid QVariant becomes undefined.
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        out = QJSValue();
        return true;
    case QMetaType::Nullptr:
        out = QJSValue(QJSValue::NullValue);
        return true;
    case QMetaType::QString:
        out = QJSValue(value.toString());
        return true;
    case QMetaType::Bool:
        out = QJSValue(value.toBool());
        return true;
    case QMetaType::Int:
        out = QJSValue(value.toInt());
        return true;
    case QMetaType::UInt:
        out = QJSValue(value.toUInt());
        return true;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        out = QJSValue(value.toDouble());
        return true;
    default:
        return false;
    }
}

} // namespace

// What the script would do, with the values and messages the script engine would give; values
// of other than plain kinds are objects to a script, which are true and never equal to the
// property's plain initial value.
void Evaluator::runCellScript(const CompiledExpression &e, std::vector<SelfProperty> &self)
{
    // Mimics an assignment to `self`: the property counts as changed only when the new value
    // differs strictly from its initial one, and null or undefined read back as an invalid
    // QVariant.
    const auto put = [](SelfProperty &p, const QVariant &value) {
        QJSValue plain;
        if (plainScriptValue(value, plain)) {
            p.changed = !plain.strictlyEquals(p.initial);
            p.value = plain.isNull() || plain.isUndefined() ? QVariant() : plain.toVariant();
            p.truth = plain.toBool();
        } else {
            p.changed = true;
            p.value = value;
            p.truth = true;
        }
    };
    // Each run starts every property from its initial value, so no earlier run leaves changes
    // behind.
    for (SelfProperty &p : self) {
        p.changed = false;
        p.value
            = p.initial.isNull() || p.initial.isUndefined() ? QVariant() : p.initial.toVariant();
        p.truth = p.initial.toBool();
    }
    const auto assign = [&](const QString &name, const QVariant &value) {
        for (SelfProperty &p : self) {
            if (p.name == name)
                put(p, value);
        }
    };
    const QVariant cell = paramValue(e.translation.params.front());
    QJSValue plainCell;
    // A falsy plain cell value (empty text, 0, false, null, invalid) takes the else branch: only
    // Text becomes "" and Color stays unchanged. Non-plain values count as true.
    if (plainScriptValue(cell, plainCell) && !plainCell.toBool()) {
        assign(QStringLiteral("Text"), QString());
        return;
    }
    const QVariantList args {cell};
    // Any exception from a user function becomes a ScriptFailure whose message names that
    // function.
    const auto call = [&](int index) {
        try {
            return m_engine.callFunction(index, args);
        } catch (...) {
            throw ScriptFailure {QStringLiteral("Error: ")
                                 + userFunctionFailure(m_functions[std::size_t(index)].name)};
        }
    };
    // Color is set before Text, in the order the script assigns them.
    assign(QStringLiteral("Color"), call(e.colorFunction));
    assign(QStringLiteral("Text"), call(e.textFunction));
}

QVariant Evaluator::paramValue(const Param &p)
{
    switch (p.kind) {
    case Param::Field: {
        SetState &s = m_sets[std::size_t(p.dataSet)];
        // While frozen, reads come from the copies keep() took. Past the last row, a field reads
        // as invalid.
        if (s.frozen)
            return s.kept[std::size_t(p.index)];
        return s.source->eof() ? QVariant() : s.source->value(p.index);
    }
    case Param::Variable:
        return m_template.variables[std::size_t(p.index)].value;
    case Param::PageNo:
        return m_page;
    case Param::TotalPages:
        // While the total is -1, the page count reads as kTotalPagesMark.
        return m_totalPages < 0 ? QVariant(kTotalPagesMark) : QVariant(m_totalPages);
    case Param::LineNo:
        return m_line;
    case Param::Date:
        // Date and Time come from the moment the Evaluator was built, in the locale's short
        // format, so every page shows the same values.
        return QLocale().toString(m_started.date(), QLocale::ShortFormat);
    case Param::Time:
        return QLocale().toString(m_started.time(), QLocale::ShortFormat);
    case Param::Aggregate:
        return m_aggregates[std::size_t(p.index)].result();
    }
    return {};
}

QVariantList Evaluator::arguments(const CompiledExpression &e)
{
    QVariantList args;
    for (const Param &p : e.translation.params)
        args << paramValue(p);
    return args;
}

QVariant Evaluator::evaluate(CompiledExpression &e)
{
    try {
        if (e.direct)
            return paramValue(e.translation.params.front());
        return m_engine.call(e.function, arguments(e));
    } catch (const ScriptFailure &f) {
        // Both failure kinds become ParserError through fail(), which never returns, so no value
        // is needed after the try.
        fail(e, f.message);
    } catch (const err::KesError &k) {
        fail(e, k.message());
    }
}

void Evaluator::run(CompiledExpression &e, std::vector<SelfProperty> &self)
{
    try {
        // A matched cell script (colorFunction >= 0) runs without the script engine.
        if (e.colorFunction >= 0)
            runCellScript(e, self);
        else
            m_engine.run(e.function, arguments(e), self);
    } catch (const ScriptFailure &f) {
        fail(e, f.message);
    } catch (const err::KesError &k) {
        fail(e, k.message());
    }
}

void Evaluator::host(const std::function<void()> &work)
{
    // Holds every source for the duration of `work`; the destructor releases them even when `work`
    // throws.
    struct Held
    {
        std::vector<SetState> &sets;
        explicit Held(std::vector<SetState> &s) : sets(s)
        {
            for (SetState &set : sets)
                if (set.source)
                    set.source->hold();
        }
        ~Held()
        {
            for (SetState &set : sets)
                if (set.source)
                    set.source->release();
        }
    } held(m_sets);
    m_engine.host(work);
}

QString Evaluator::display(const QVariant &value)
{
    // Numbers are shown with 15 significant digits and no trailing zeros, so 0.1 + 0.2 shows as
    // "0.3".
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', 15);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}

void Evaluator::keep(int set)
{
    SetState &s = m_sets[std::size_t(set)];
    // At the end of the data, the previous copies stay in place.
    if (s.source->eof())
        return;
    for (int index : s.used)
        s.kept[std::size_t(index)] = s.source->value(index);
}

void Evaluator::setFrozen(int set, bool frozen)
{
    m_sets[std::size_t(set)].frozen = frozen;
}

} // namespace report
