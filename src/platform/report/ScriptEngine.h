#pragma once

#include "platform/report/UserFunction.h"

#include <QJSValue>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The JavaScript engine of one report run: compiles expressions and scripts into functions and
// offers the host's user functions. Every piece of template code, from compiling it to reading
// back what it left, runs in a span with a time limit and a memory budget, on the engine's own
// thread; the scripts see the user functions but not the bridge that carries them to the host,
// and nothing of theirs runs once the span is over. A user function runs on the engine's thread
// where the host allows it, else on the thread that handed the work over. Host work that runs
// many spans (a report's layout) runs on the engine's thread too, through host(), so that a span
// costs no hand-over between threads.
namespace report {

class ScriptThread;

// A script or function that failed, with the engine's message.
struct ScriptFailure
{
    QString message;
};

// A property of the object a script works on (`self`).
struct SelfProperty
{
    QString name;
    QJSValue initial; // a plain value made without an engine, set before the script runs
    // After the run: whether the script left another value (strictly unequal), that value as a
    // plain one (objects as their text) and its truth by the language's rule.
    bool changed = false;
    QVariant value {};
    bool truth = false;
};

class ScriptEngine
{
public:
    // How much the process may grow while template code runs, in one span and over all spans
    // of a run (what a script keeps in its globals stays counted). Ordinary templates stay
    // under 1 MB; this keeps the program well within a school computer's memory.
    static constexpr int kMemoryBudgetMb = 128;
    // The longest text or list one built-in call may make or walk (characters or elements):
    // such a call runs in the engine's own code, where the watch cannot stop it.
    static constexpr int kMaxItems = 1 << 20;
    // How deeply the values the program converts may nest.
    static constexpr int kMaxDepth = 64;
    // The engine thread's stack: room for the engine's own recursion, which no script limit
    // covers, over the deepest structure a script can build within the budget (a regular
    // expression of 300,000 nested groups, about the most the engine accepts, takes some 170 MB).
    // Only what is used is ever backed by memory.
    static constexpr std::size_t kStackBytes = std::size_t(1) << 30;

    ScriptEngine(const std::vector<UserFunction> &functions, int timeLimitMsecs);
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine &) = delete;
    ScriptEngine &operator=(const ScriptEngine &) = delete;

    // A function of `params` whose body is `body`, as a number for call() and run(); throws
    // ScriptFailure on a syntax error. The body is parsed on its own, so it cannot end the
    // function early and run code of its own.
    int compile(const QStringList &params, const QString &body);
    // Calls a compiled function and gives its result as a plain value: a text, number, Boolean
    // or date-time, invalid for undefined and null, any other object as its text. Throws
    // ScriptFailure when the function throws, runs too long or takes too much memory.
    QVariant call(int function, const QVariantList &args);
    // Calls a compiled script whose first parameter is an object made of `self`'s properties,
    // followed by `args`, and reads the properties back; a new object each time, so nothing a
    // script did to one run's `self` reaches the next.
    void run(int function, const QVariantList &args, std::vector<SelfProperty> &self);
    // Calls the host's user function with the given number on a thread it may run on; throws
    // what it throws.
    QVariant callFunction(int index, const QVariantList &args);
    // Runs `work`, host code that calls the members above, on the engine's thread and returns
    // when it has ended, rethrowing what it threw. Meanwhile the calling thread watches the spans
    // and runs the user functions that must run on it; `work` must touch nothing that belongs to
    // that thread alone (windows, or data that something else shows).
    void host(const std::function<void()> &work);

private:
    struct Core;
    enum class Stop { None, Time, Memory };

    // Runs `work`, which runs template code, on the engine's thread in a span; throws
    // ScriptFailure when the work fails or is stopped.
    void timed(const std::function<void()> &work);
    // The span itself, on the engine's thread.
    void span(const std::function<void()> &work);
    void watch();
    QString memoryMessage() const;

    const std::vector<UserFunction> m_functions;
    const int m_timeLimit;
    std::unique_ptr<ScriptThread> m_thread;
    // Made, used and destroyed on the engine's thread only.
    std::unique_ptr<Core> m_core;
    // The span's state: set by the engine's thread, watched by the other one.
    std::mutex m_spanMutex;
    bool m_spanOpen = false;
    qint64 m_spanStarted = 0;
    qint64 m_spanResident = 0;
    // What the process grew by during the spans so far.
    qint64 m_carried = 0;
    Stop m_stop = Stop::None;
    // Set when the engine met a failure it cannot be trusted after; every later call fails so.
    std::optional<QString> m_broken;
};

} // namespace report
