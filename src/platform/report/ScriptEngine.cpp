#include "platform/report/ScriptEngine.h"

#include "platform/report/FunctionBridge.h"

#include <QDateTime>

#include <chrono>
#include <optional>

namespace report {
namespace {

qint64 steadyMsecs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + 1;
}

// Calls template code and reads back what it left as plain values, catching whatever it throws,
// with the language's own functions taken before any template could replace them. Answers are
// [true, kind, value] (kind 0: undefined or null, 1: a text, number or Boolean, 2: a date as
// milliseconds since the epoch) or [false, message].
const char *const kRunner = R"((function (apply, getTime, Date, String) {
    "use strict";
    function plain(v) {
        if (v === null || v === undefined)
            return [0, null];
        var type = typeof v;
        if (type === "string" || type === "number" || type === "boolean")
            return [1, v];
        if (v instanceof Date) {
            var time = apply(getTime, v, []);
            if (time === time)
                return [2, time];
        }
        return [1, String(v)];
    }
    function failed(e) {
        try {
            return [false, String(e)];
        } catch (again) {
            return [false, "an exception was thrown"];
        }
    }
    return {
        call: function (f, args) {
            try {
                var p = plain(apply(f, undefined, args));
                return [true, p[0], p[1]];
            } catch (e) {
                return failed(e);
            }
        },
        run: function (f, args) {
            try {
                apply(f, undefined, args);
                return [true, 0, null];
            } catch (e) {
                return failed(e);
            }
        },
        read: function (self, name, initial) {
            try {
                var v = self[name];
                var p = plain(v);
                return [true, p[0], p[1], v !== initial, !!v];
            } catch (e) {
                return failed(e);
            }
        }
    };
}))";

// A user function as the scripts see it: the bridge is held in the closure only.
const char *const kUserFunction = R"((function (host, index) {
    "use strict";
    return function () {
        var args = [];
        for (var i = 0; i < arguments.length; ++i)
            args[i] = arguments[i];
        return host.call(index, args);
    };
}))";

} // namespace

void ScriptEngine::timed(const std::function<void()> &work)
{
    // Ends the span, however the work ended; true when the watchdog stopped it.
    const auto end = [this] {
        if (m_callStarted.exchange(0) != -1)
            return false;
        std::lock_guard lock(m_mutex);
        m_js.setInterrupted(false);
        return true;
    };
    m_callStarted = steadyMsecs();
    std::optional<ScriptFailure> failure;
    try {
        work();
    } catch (const ScriptFailure &f) {
        failure = f;
    } catch (...) {
        end();
        throw;
    }
    if (end())
        throw ScriptFailure {
            QStringLiteral("stopped after running longer than %1 ms").arg(m_timeLimit)};
    if (failure)
        throw *failure;
}

ScriptEngine::ScriptEngine(const std::vector<UserFunction> &functions, int timeLimitMsecs)
    : m_bridge(std::make_unique<FunctionBridge>(m_js, functions)), m_timeLimit(timeLimitMsecs)
{
    QJSValue global = m_js.globalObject();
    m_functionConstructor = global.property(QStringLiteral("Function"));
    const QJSValue reflect = global.property(QStringLiteral("Reflect"));
    const QJSValue date = global.property(QStringLiteral("Date"));
    m_runner
        = m_js.evaluate(QString::fromLatin1(kRunner))
              .call({reflect.property(QStringLiteral("apply")),
                     date.property(QStringLiteral("prototype")).property(QStringLiteral("getTime")),
                     date, global.property(QStringLiteral("String"))});
    m_keepStore = m_js.newObject();
    QJSEngine::setObjectOwnership(m_bridge.get(), QJSEngine::CppOwnership);
    const QJSValue host = m_js.newQObject(m_bridge.get());
    const QJSValue make = m_js.evaluate(QString::fromLatin1(kUserFunction));
    for (std::size_t k = 0; k < functions.size(); ++k)
        global.setProperty(functions[k].name, make.call({host, QJSValue(int(k))}));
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
    QJSValueList args;
    for (const QString &param : params)
        args << QJSValue(param);
    args << QJSValue(body);
    QJSValue f;
    timed([&] {
        f = m_functionConstructor.callAsConstructor(args);
        if (f.isError() || !f.isCallable())
            throw ScriptFailure {f.toString()};
    });
    return f;
}

QVariant ScriptEngine::plainOf(const QJSValue &answer)
{
    if (!answer.property(0).toBool())
        throw ScriptFailure {answer.property(1).toString()};
    const QJSValue value = answer.property(2);
    switch (answer.property(1).toInt()) {
    case 1:
        return value.toVariant();
    case 2:
        return QDateTime::fromMSecsSinceEpoch(qint64(value.toNumber()));
    default:
        return {};
    }
}

QVariant ScriptEngine::call(const QJSValue &function, const QJSValueList &args)
{
    QVariant result;
    timed([&] {
        QJSValue list = m_js.newArray(uint(args.size()));
        for (qsizetype i = 0; i < args.size(); ++i)
            list.setProperty(quint32(i), args[i]);
        result = plainOf(m_runner.property(QStringLiteral("call")).call({function, list}));
    });
    return result;
}

void ScriptEngine::run(const QJSValue &function, const QJSValueList &args,
                       std::vector<SelfProperty> &self)
{
    timed([&] {
        // Made inside the timed span: setting a property may run a setter a template defined.
        QJSValue object = m_js.newObject();
        for (const SelfProperty &p : self)
            object.setProperty(p.name, p.initial);
        QJSValue list = m_js.newArray(uint(args.size() + 1));
        list.setProperty(0, object);
        for (qsizetype i = 0; i < args.size(); ++i)
            list.setProperty(quint32(i + 1), args[i]);
        plainOf(m_runner.property(QStringLiteral("run")).call({function, list}));
        const QJSValue read = m_runner.property(QStringLiteral("read"));
        for (SelfProperty &p : self) {
            const QJSValue answer = read.call({object, QJSValue(p.name), p.initial});
            p.value = plainOf(answer);
            p.changed = answer.property(3).toBool();
            p.truth = answer.property(4).toBool();
        }
    });
}

} // namespace report
