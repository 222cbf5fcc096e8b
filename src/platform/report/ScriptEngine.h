#pragma once

#include "platform/report/UserFunction.h"

#include <QJSEngine>
#include <QJSValue>
#include <QString>
#include <QVariant>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The JavaScript engine of one report run: compiles expressions and scripts into functions and
// offers the host's user functions. Every piece of template code, from compiling it to reading
// back what it left, runs under the time limit; the scripts see the user functions but not the
// bridge that carries them to the host.
namespace report {

class FunctionBridge;

// A script or function that failed, with the engine's message.
struct ScriptFailure
{
    QString message;
};

// A property of the object a script works on (`self`).
struct SelfProperty
{
    QString name;
    QJSValue initial; // a plain value, set before the script runs
    // After the run: whether the script left another value (strictly unequal), that value as a
    // plain one (objects as their text) and its truth by the language's rule.
    bool changed = false;
    QVariant value {};
    bool truth = false;
};

class ScriptEngine
{
public:
    ScriptEngine(const std::vector<UserFunction> &functions, int timeLimitMsecs);
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine &) = delete;
    ScriptEngine &operator=(const ScriptEngine &) = delete;

    // A function of `params` whose body is `body`; throws ScriptFailure on a syntax error. The
    // body is parsed on its own, so it cannot end the function early and run code of its own.
    QJSValue compile(const QStringList &params, const QString &body);
    // Calls a compiled function and gives its result as a plain value: a text, number, Boolean
    // or date-time, invalid for undefined and null, any other object as its text. Throws
    // ScriptFailure when the function throws or runs too long.
    QVariant call(const QJSValue &function, const QJSValueList &args);
    // Calls a compiled script whose first parameter is an object made of `self`'s properties,
    // followed by `args`, and reads the properties back; a new object each time, so nothing a
    // script did to one run's `self` reaches the next.
    void run(const QJSValue &function, QJSValueList args, std::vector<SelfProperty> &self);
    // Turns a host value into a script value.
    QJSValue toScriptValue(const QVariant &value) { return m_js.toScriptValue(value); }

private:
    void watch();
    // Runs `work`, which runs template code, under the time limit; throws ScriptFailure when
    // the work fails or is stopped.
    void timed(const std::function<void()> &work);
    // Throws ScriptFailure for the runner's answer [false, message].
    static void check(const QJSValue &answer);
    // The plain value of the `kind` (its lowest two bits) and value at `at` in the runner's
    // answer [true, ...]. Read entry by entry: converting the whole answer at once costs several
    // times as much.
    static QVariant plainOf(const QJSValue &answer, quint32 at, int kind);

    QJSEngine m_js;
    std::unique_ptr<FunctionBridge> m_bridge;
    // Taken before any template code runs, so no script can put others in their place.
    QJSValue m_functionConstructor;
    // The runner's entries for expressions and for scripts on `self`.
    QJSValue m_call;
    QJSValue m_run;
    // The names of `self`'s properties in the last run, and the same as a script array the
    // runner reads them from: made once, not as new script texts for every run.
    QStringList m_names;
    QJSValue m_nameList;
    const int m_timeLimit;
    // When the running call began (steady milliseconds), 0 between calls, -1 once interrupted.
    std::atomic<qint64> m_callStarted {0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_watchdog;
};

} // namespace report
