#include "platform/report/ScriptEngine.h"

#include "platform/report/FunctionBridge.h"

#include <chrono>

namespace report {
namespace {

qint64 steadyMsecs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + 1;
}

} // namespace

ScriptEngine::ScriptEngine(const std::vector<UserFunction> &functions, int timeLimitMsecs)
    : m_bridge(std::make_unique<FunctionBridge>(m_js, functions)), m_timeLimit(timeLimitMsecs)
{
    QJSEngine::setObjectOwnership(m_bridge.get(), QJSEngine::CppOwnership);
    m_js.globalObject().setProperty(QStringLiteral("__host"), m_js.newQObject(m_bridge.get()));
    for (std::size_t k = 0; k < functions.size(); ++k) {
        const QJSValue f
            = m_js.evaluate(QStringLiteral("(function() { return __host.call(%1, "
                                           "Array.prototype.slice.call(arguments)); })")
                                .arg(k));
        m_js.globalObject().setProperty(functions[k].name, f);
    }
    m_watchdog = std::thread([this] { watch(); });
}

ScriptEngine::~ScriptEngine()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_watchdog.join();
}

void ScriptEngine::watch()
{
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        m_wake.wait_for(lock, std::chrono::milliseconds(20));
        qint64 started = m_callStarted.load();
        // Marking the call (-1) and interrupting happen under the lock, so a call that ends
        // meanwhile clears the interruption only after it was set.
        if (started > 0 && steadyMsecs() - started > m_timeLimit
            && m_callStarted.compare_exchange_strong(started, -1))
            m_js.setInterrupted(true);
    }
}

QJSValue ScriptEngine::compile(const QStringList &params, const QString &body)
{
    const QJSValue f = m_js.evaluate(
        QStringLiteral("(function(%1) {\n%2\n})").arg(params.join(QLatin1Char(',')), body));
    if (f.isError())
        throw ScriptFailure {f.toString()};
    return f;
}

QJSValue ScriptEngine::call(QJSValue &function, const QJSValueList &args)
{
    m_callStarted = steadyMsecs();
    QJSValue result = function.call(args);
    if (m_callStarted.exchange(0) == -1) {
        std::lock_guard lock(m_mutex);
        m_js.setInterrupted(false);
        throw ScriptFailure {
            QStringLiteral("stopped after running longer than %1 ms").arg(m_timeLimit)};
    }
    if (result.isError())
        throw ScriptFailure {result.toString()};
    return result;
}

} // namespace report
