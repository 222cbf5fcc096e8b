#pragma once

#include "platform/report/UserFunction.h"

#include <QJSEngine>
#include <QJSValue>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The JavaScript engine of one report run: compiles expressions and scripts into functions,
// offers the host's user functions, and stops any call that runs longer than the time limit.
namespace report {

class FunctionBridge;

// A script or function that failed, with the engine's message.
struct ScriptFailure
{
    QString message;
};

class ScriptEngine
{
public:
    ScriptEngine(const std::vector<UserFunction> &functions, int timeLimitMsecs);
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine &) = delete;
    ScriptEngine &operator=(const ScriptEngine &) = delete;

    QJSEngine &js() { return m_js; }
    // A function of `params` whose body is `body`; throws ScriptFailure on a syntax error.
    QJSValue compile(const QStringList &params, const QString &body);
    // Calls a compiled function; throws ScriptFailure when it throws or runs too long.
    QJSValue call(QJSValue &function, const QJSValueList &args);

private:
    void watch();

    QJSEngine m_js;
    std::unique_ptr<FunctionBridge> m_bridge;
    const int m_timeLimit;
    // When the running call began (steady milliseconds), 0 between calls, -1 once interrupted.
    std::atomic<qint64> m_callStarted {0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_watchdog;
};

} // namespace report
