#pragma once

#include "platform/report/DataSource.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/ScriptEngine.h"
#include "platform/report/Template.h"
#include "platform/report/Translation.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <set>
#include <vector>

// The expressions of one report run: compiled once, evaluated per row. Every failure raises
// err::ParserError naming the object and the expression.
namespace report {

using DataSets = std::map<QString, DataSource *>;

struct CompiledExpression
{
    QString source;
    QString owner; // the object or band, for messages
    Translation translation;
    int function = -1; // the script engine's number for it
    bool direct = false; // the expression is one name: its value needs no script
    bool script = false; // statements run with the object as `self`, not an expression
    // A cell script, run without the script engine: the user functions (by number) that give
    // the colour and the text of a field's cell; -1 for any other script.
    int colorFunction = -1;
    int textFunction = -1;
};

struct AggregateState
{
    AggregateCall call;
    CompiledExpression argument;
    double sum = 0;
    double min = 0;
    double max = 0;
    qint64 count = 0;
    void reset() { sum = min = max = 0, count = 0; }
    void add(const QVariant &value);
    QVariant result() const;
};

class Evaluator : private NameResolver
{
public:
    Evaluator(const Template &report, const DataSets &dataSets,
              const std::vector<UserFunction> &functions, int timeLimitMsecs);

    // The data sets by number; opens (goes to the first row of) a data set the first time.
    int dataSetIndex(const QString &name);
    DataSource &source(int set) { return *m_sets.at(std::size_t(set)).source; }
    QString dataSetName(int set) const { return m_sets.at(std::size_t(set)).name; }

    // Compiles an expression in the scope of data set `scope` (-1: none). Aggregates found are
    // added to aggregates() with their band names unresolved.
    CompiledExpression compile(const QString &source, const QString &owner, int scope);
    // Compiles statements that may change `self`, the object, also known by `selfName`.
    CompiledExpression compile(const QString &source, const QString &owner, int scope,
                               const QString &selfName);
    QVariant evaluate(CompiledExpression &e);
    // Runs a script on `self` (e.g. Text, Color, FontColor and Visible) and reads it back.
    void run(CompiledExpression &e, std::vector<SelfProperty> &self);
    // Runs `work`, which compiles, evaluates and runs expressions, on the script engine's thread
    // (ScriptEngine::host) with the data sets held, and rethrows what it threw.
    void host(const std::function<void()> &work);
    static QString display(const QVariant &value);

    std::vector<AggregateState> &aggregates() { return m_aggregates; }
    // The aggregates added by the last compile().
    std::pair<std::size_t, std::size_t> lastAggregates() const { return m_lastAggregates; }

    void setPage(int page) { m_page = page; }
    void setLine(int line) { m_line = line; }
    // -1 while unknown.
    void setTotalPages(int total) { m_totalPages = total; }
    bool usesTotalPagesInScript() const { return m_totalPagesInScript; }
    // True when `e` is the page count alone and the count is not known yet.
    bool countsPagesLater(const CompiledExpression &e) const
    {
        return m_totalPages < 0 && e.direct
            && e.translation.params.front().kind == Param::TotalPages;
    }

    // Between groups the rows' values of the group just ended are wanted while the data set is
    // already on the next row: keep() copies the fields that expressions read, and while
    // `frozen` those copies are read instead.
    void keep(int set);
    void setFrozen(int set, bool frozen);

private:
    struct SetState
    {
        QString name;
        DataSource *source = nullptr;
        bool opened = false;
        QStringList fields;
        std::set<int> used;
        std::vector<QVariant> kept;
        bool frozen = false;
    };

    bool field(const QString &dataSet, const QString &name, int &set, int &field) override;
    int variable(const QString &name) override;
    QString function(const QString &name) override;
    QVariant paramValue(const Param &p);
    QVariantList arguments(const CompiledExpression &e);
    bool compileCellScript(CompiledExpression &e) const;
    void runCellScript(const CompiledExpression &e, std::vector<SelfProperty> &self);
    CompiledExpression compile(const QString &source, const QString &owner, int scope, bool script,
                               const QString &selfName);
    [[noreturn]] void fail(const CompiledExpression &e, const QString &reason) const;

    const Template &m_template;
    std::vector<UserFunction> m_functions;
    ScriptEngine m_engine;
    std::vector<SetState> m_sets;
    std::vector<AggregateState> m_aggregates;
    std::pair<std::size_t, std::size_t> m_lastAggregates {0, 0};
    int m_scope = -1;
    int m_page = 1;
    int m_line = 0;
    int m_totalPages = -1;
    bool m_totalPagesInScript = false;
    QDateTime m_started = QDateTime::currentDateTime();
};

} // namespace report
