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
// with the language's own functions taken before any template could replace them. The template
// function comes as `this`, its arguments first, so the host passes everything in one call.
// Answers are [true, kind, value, ...] (kind 0: undefined or null, 1: a text, number or Boolean,
// 2: a date as milliseconds since the epoch) or [false, message].
const char *const kRunner = R"((function (apply, getTime, Date, String) {
    "use strict";
    // Appends the kind and the plain value of `v`.
    function put(out, v) {
        var type = typeof v;
        if (v === null || v === undefined) {
            out[out.length] = 0;
            out[out.length] = null;
        } else if (type === "string" || type === "number" || type === "boolean") {
            out[out.length] = 1;
            out[out.length] = v;
        } else {
            var time = v instanceof Date ? apply(getTime, v, []) : NaN;
            out[out.length] = time === time ? 2 : 1;
            out[out.length] = time === time ? time : String(v);
        }
    }
    function failed(e) {
        try {
            return [false, String(e)];
        } catch (again) {
            return [false, "an exception was thrown"];
        }
    }
    // Filling a list runs the setters a script may have put on Array.prototype's indexes; one
    // that swallows a value would shift everything after it.
    function whole(out, length) {
        if (out.length !== length)
            throw "a script changed Array.prototype";
        return out;
    }
    // The arguments from `first` to `end`, after `head` when one is given.
    function list(all, first, end, head) {
        var out = head === undefined ? [] : [head];
        for (var i = first; i < end; ++i)
            out[out.length] = all[i];
        return whole(out, end - first + (head === undefined ? 0 : 1));
    }
    return {
        // (args...): [true, kind, value]
        call: function () {
            try {
                var answer = [true];
                put(answer, apply(this, undefined, list(arguments, 0, arguments.length)));
                return whole(answer, 3);
            } catch (e) {
                return failed(e);
            }
        },
        // (args..., initial, ..., names): `self` is made of the named properties with their
        // initial values and comes first; the answer gives for each property its kind plus 4
        // when it changed and 8 when it is true, and its value.
        run: function () {
            try {
                var names = arguments[arguments.length - 1];
                var count = names.length;
                var first = arguments.length - 1 - count;
                var self = {};
                for (var i = 0; i < count; ++i)
                    self[names[i]] = arguments[first + i];
                apply(this, undefined, list(arguments, 0, first, self));
                var answer = [true];
                for (i = 0; i < count; ++i) {
                    var v = self[names[i]];
                    put(answer, v);
                    answer[answer.length - 2] += (v !== arguments[first + i] ? 4 : 0) + (v ? 8 : 0);
                }
                return whole(answer, 1 + 2 * count);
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
    const QJSValue runner
        = m_js.evaluate(QString::fromLatin1(kRunner))
              .call({reflect.property(QStringLiteral("apply")),
                     date.property(QStringLiteral("prototype")).property(QStringLiteral("getTime")),
                     date, global.property(QStringLiteral("String"))});
    m_call = runner.property(QStringLiteral("call"));
    m_run = runner.property(QStringLiteral("run"));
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

void ScriptEngine::check(const QJSValue &answer)
{
    if (!answer.property(0).toBool())
        throw ScriptFailure {answer.property(1).toString()};
}

QVariant ScriptEngine::plainOf(const QJSValue &answer, quint32 at, int kind)
{
    switch (kind & 3) {
    case 1:
        return answer.property(at + 1).toVariant();
    case 2:
        return QDateTime::fromMSecsSinceEpoch(qint64(answer.property(at + 1).toNumber()));
    default:
        return {};
    }
}

QVariant ScriptEngine::call(const QJSValue &function, const QJSValueList &args)
{
    QVariant result;
    timed([&] {
        const QJSValue answer = m_call.callWithInstance(function, args);
        check(answer);
        result = plainOf(answer, 1, answer.property(1).toInt());
    });
    return result;
}

void ScriptEngine::run(const QJSValue &function, QJSValueList args, std::vector<SelfProperty> &self)
{
    bool sameNames = m_names.size() == qsizetype(self.size());
    for (std::size_t k = 0; sameNames && k < self.size(); ++k)
        sameNames = m_names[qsizetype(k)] == self[k].name;
    if (!sameNames) {
        m_names.clear();
        m_nameList = m_js.newArray(uint(self.size()));
        for (const SelfProperty &p : self) {
            m_nameList.setProperty(quint32(m_names.size()), p.name);
            m_names << p.name;
        }
    }
    for (const SelfProperty &p : self)
        args << p.initial;
    args << m_nameList;
    timed([&] {
        const QJSValue answer = m_run.callWithInstance(function, args);
        check(answer);
        quint32 at = 1;
        for (SelfProperty &p : self) {
            const int kind = answer.property(at).toInt();
            p.value = plainOf(answer, at, kind);
            p.changed = kind & 4;
            p.truth = kind & 8;
            at += 2;
        }
    });
}

} // namespace report
