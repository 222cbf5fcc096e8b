#include "platform/report/ScriptEngine.h"

#include "platform/report/FunctionBridge.h"
#include "platform/report/ScriptPrelude.h"
#include "platform/report/ScriptThread.h"

#include <QDateTime>
#include <QJSEngine>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <new>

namespace report {
namespace {

// How often the calling thread looks at the running span's time and memory.
constexpr int kWatchMsecs = 10;
// The engine's own stack of script values, which its recursion also fills. The engine reads
// the size once, when the process makes its first engine.
constexpr int kValueStackBytes = 128 << 20;

// How many small objects the reserve makes, one in how many it keeps, and the length of its
// kept text (about 2 MB in all).
constexpr int kReserveObjects = 1 << 15;
constexpr int kReserveStride = 256;
constexpr int kReserveText = 1 << 19;
// The engine hands a 64 KB block of its heap back to the system as soon as a collection finds it
// empty and asks for it again at the next allocations; the short-lived values of thousands of
// spans made that thousands of system calls a run. Objects kept in every block of a reserve keep
// those blocks the engine's, and a kept text keeps collections for texts from coming after every
// 128 KB of them. Ending an engine hands every block back one by one, each a call that waits for
// all the processors, so only a run long enough to gain from it gets a reserve: after this many
// spans.
constexpr int kSpansBeforeReserve = 1 << 10;
// Made before the guards, the maker is called after template code has run: it reaches no
// property that code could have given a setter or replaced (its containers have no prototype,
// the text's function was taken before), so nothing of the template runs in it.
const char *const kReserveMaker = R"js((function (create, apply, repeat) {
    return function (objects, stride, text) {
        var made = create(null);
        for (var i = 0; i < objects; ++i)
            made[i] = {};
        var kept = create(null);
        var n = 0;
        for (var k = 0; k < objects; k += stride)
            kept[n++] = made[k];
        kept[n] = apply(repeat, 'x', [text]);
        return kept;
    };
}))js";

qint64 steadyMsecs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The process's resident memory; 0 where it cannot be read.
qint64 residentBytes()
{
    static const int statm = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    static const long pageSize = ::sysconf(_SC_PAGESIZE);
    char text[128];
    const ssize_t n = statm < 0 ? -1 : ::pread(statm, text, sizeof text - 1, 0);
    if (n <= 0)
        return 0;
    text[n] = 0;
    char *end = nullptr;
    std::strtoll(text, &end, 10);
    return std::strtoll(end, nullptr, 10) * pageSize;
}

} // namespace
} // namespace report

// Offered by the address sanitizer of the test build, absent from the program.
extern "C" std::size_t __sanitizer_get_heap_size() __attribute__((weak));
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace report {
namespace {

// The memory the process uses: its resident memory, less the freed blocks a memory checker
// keeps aside for a while, which are nobody's memory any more.
qint64 usedBytes()
{
    qint64 used = residentBytes();
    if (__sanitizer_get_heap_size && __sanitizer_get_current_allocated_bytes)
        used -= qint64(__sanitizer_get_heap_size())
            - qint64(__sanitizer_get_current_allocated_bytes());
    return used;
}

QJSValue property(const QJSValue &object, const char *name)
{
    return object.property(QString::fromLatin1(name));
}

// Throws ScriptFailure for the runner's answer [false, message].
void check(const QJSValue &answer)
{
    if (!answer.property(0).toBool())
        throw ScriptFailure {answer.property(1).toString()};
}

// The plain value of the `kind` (its lowest two bits) and value at `at` in the runner's answer
// [true, ...]. Read entry by entry: converting the whole answer at once costs several times as
// much.
QVariant plainOf(const QJSValue &answer, quint32 at, int kind)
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

} // namespace

struct ScriptEngine::Core
{
    QJSEngine js;
    QJSValue reserveMaker;
    QJSValue reserve;
    int spans = 0;
    std::unique_ptr<FunctionBridge> bridge;
    // Taken before any template code runs, so no script can put others in their place.
    QJSValue functionConstructor;
    // The runner's entries for expressions and for scripts on `self`.
    QJSValue call;
    QJSValue run;
    std::vector<QJSValue> compiled;
    // The names of `self`'s properties in the last run, and the same as a script array the
    // runner reads them from: made once, not as new script texts for every run.
    QStringList names;
    QJSValue nameList;
};

ScriptEngine::ScriptEngine(const std::vector<UserFunction> &functions, int timeLimitMsecs)
    : m_functions(functions), m_timeLimit(timeLimitMsecs)
{
    static std::once_flag valueStack;
    std::call_once(valueStack, [] {
        if (!qEnvironmentVariableIsSet("QV4_JS_MAX_STACK_SIZE"))
            qputenv("QV4_JS_MAX_STACK_SIZE", QByteArray::number(kValueStackBytes));
    });
    m_thread = std::make_unique<ScriptThread>(kStackBytes);
    m_thread->run(
        [this] {
            auto core = std::make_unique<Core>();
            QJSEngine &js = core->js;
            QJSValue global = js.globalObject();
            const QJSValue object = property(global, "Object");
            const QJSValue reflect = property(global, "Reflect");
            core->reserveMaker
                = js.evaluate(QString::fromLatin1(kReserveMaker))
                      .call(
                          {property(object, "create"), property(reflect, "apply"),
                           property(property(property(global, "String"), "prototype"), "repeat")});
            const QJSValue array = property(global, "Array");
            const QJSValue date = property(global, "Date");
            const QJSValue symbol = property(global, "Symbol");
            const QJSValue apply = property(reflect, "apply");
            const QJSValue defineProperty = property(object, "defineProperty");
            core->functionConstructor = property(global, "Function");
            prelude::installGuards(js, kMaxItems);
            const QJSValue list = property(array, "prototype");
            const QJSValue runner
                = js.evaluate(QString::fromLatin1(prelude::kRunner))
                      .call({apply, property(property(date, "prototype"), "getTime"), date,
                             property(global, "String"), property(array, "isArray"),
                             property(list, "toString"), property(list, "join"),
                             symbol.isCallable() ? property(symbol, "toPrimitive") : QJSValue(),
                             kMaxDepth, kMaxItems, prelude::refusal(kMaxItems)});
            core->call = property(runner, "call");
            core->run = property(runner, "run");
            QStringList names;
            for (const UserFunction &f : m_functions)
                names << f.name;
            core->bridge = std::make_unique<FunctionBridge>(
                js, names,
                [this](int index, const QVariantList &args) { return callFunction(index, args); });
            QJSEngine::setObjectOwnership(core->bridge.get(), QJSEngine::CppOwnership);
            const QJSValue host = js.newQObject(core->bridge.get());
            const QJSValue make = js.evaluate(QString::fromLatin1(prelude::kUserFunction));
            for (qsizetype k = 0; k < names.size(); ++k)
                global.setProperty(
                    names[k],
                    make.call({host, int(k), property(array, "isArray"), property(object, "keys"),
                               defineProperty, date, kMaxDepth}));
            m_core = std::move(core);
        },
        [] {}, kWatchMsecs);
}

ScriptEngine::~ScriptEngine()
{
    m_thread->run(
        [this] {
            // An engine that failed inside its own code may be in any state; it is left alone.
            if (m_broken)
                (void)m_core.release();
            else
                m_core.reset();
        },
        [] {}, kWatchMsecs);
}

QString ScriptEngine::memoryMessage() const
{
    return QStringLiteral("the script used more than %1 MB").arg(kMemoryBudgetMb);
}

void ScriptEngine::watch()
{
    std::lock_guard lock(m_spanMutex);
    if (!m_spanOpen)
        return;
    if (m_stop == Stop::None) {
        if (m_carried + usedBytes() - m_spanResident > qint64(kMemoryBudgetMb) << 20)
            m_stop = Stop::Memory;
        else if (steadyMsecs() - m_spanStarted > m_timeLimit)
            m_stop = Stop::Time;
    }
    // Again on every look: the span's start clears what an earlier span's last look set.
    if (m_stop != Stop::None)
        m_core->js.setInterrupted(true);
}

void ScriptEngine::timed(const std::function<void()> &work)
{
    if (m_broken)
        throw ScriptFailure {*m_broken};
    if (m_thread->isCurrent())
        span(work);
    else
        m_thread->run([&] { span(work); }, [this] { watch(); }, kWatchMsecs);
}

void ScriptEngine::span(const std::function<void()> &work)
{
    Core &core = *m_core;
    QJSEngine &js = core.js;
    // Between spans, where the watch leaves the engine alone; a stop of the last span may still
    // hold it interrupted.
    if (core.reserve.isUndefined() && ++core.spans == kSpansBeforeReserve) {
        js.setInterrupted(false);
        core.reserve = core.reserveMaker.call({kReserveObjects, kReserveStride, kReserveText});
    }
    {
        std::lock_guard lock(m_spanMutex);
        m_stop = Stop::None;
        m_spanResident = usedBytes();
        m_spanStarted = steadyMsecs();
        m_spanOpen = true;
        js.setInterrupted(false);
    }
    std::optional<ScriptFailure> failure;
    std::exception_ptr error;
    try {
        try {
            work();
        } catch (const ScriptFailure &f) {
            failure = f;
        }
        // Promise reactions run now, within the span, or never.
        m_thread->runPostedEvents([&js] { return js.isInterrupted(); });
    } catch (const std::bad_alloc &) {
        m_broken = memoryMessage();
    } catch (...) {
        error = std::current_exception();
    }
    Stop stop = Stop::None;
    {
        std::lock_guard lock(m_spanMutex);
        m_spanOpen = false;
        const qint64 grown = usedBytes() - m_spanResident;
        if (m_stop == Stop::None && m_carried + grown > qint64(kMemoryBudgetMb) << 20)
            m_stop = Stop::Memory;
        m_carried = std::max<qint64>(0, m_carried + grown);
        stop = m_stop;
    }
    if (m_broken)
        throw ScriptFailure {*m_broken};
    if (error)
        std::rethrow_exception(error);
    if (stop == Stop::Memory)
        throw ScriptFailure {memoryMessage()};
    if (stop == Stop::Time)
        throw ScriptFailure {
            QStringLiteral("stopped after running longer than %1 ms").arg(m_timeLimit)};
    if (failure)
        throw *failure;
}

QVariant ScriptEngine::callFunction(int index, const QVariantList &args)
{
    const UserFunction &f = m_functions.at(std::size_t(index));
    if (f.anyThread || !m_thread->isCurrent())
        return f.call(args);
    QVariant result;
    m_thread->callBack([&] { result = f.call(args); });
    return result;
}

void ScriptEngine::host(const std::function<void()> &work)
{
    if (m_thread->isCurrent())
        work();
    else
        m_thread->run(
            work, [this] { watch(); }, kWatchMsecs);
}

int ScriptEngine::compile(const QStringList &params, const QString &body)
{
    int index = -1;
    timed([&] {
        QJSValueList args;
        for (const QString &param : params)
            args << QJSValue(param);
        args << QJSValue(body);
        const QJSValue f = m_core->functionConstructor.callAsConstructor(args);
        if (f.isError() || !f.isCallable())
            throw ScriptFailure {f.toString()};
        index = int(m_core->compiled.size());
        m_core->compiled.push_back(f);
    });
    return index;
}

QVariant ScriptEngine::call(int function, const QVariantList &args)
{
    QVariant result;
    timed([&] {
        Core &c = *m_core;
        QJSValueList values;
        for (const QVariant &arg : args)
            values << c.js.toScriptValue(arg);
        const QJSValue answer
            = c.call.callWithInstance(c.compiled.at(std::size_t(function)), values);
        check(answer);
        result = plainOf(answer, 1, answer.property(1).toInt());
    });
    return result;
}

void ScriptEngine::run(int function, const QVariantList &args, std::vector<SelfProperty> &self)
{
    timed([&] {
        Core &c = *m_core;
        bool sameNames = c.names.size() == qsizetype(self.size());
        for (std::size_t k = 0; sameNames && k < self.size(); ++k)
            sameNames = c.names[qsizetype(k)] == self[k].name;
        if (!sameNames) {
            c.names.clear();
            c.nameList = c.js.newArray(uint(self.size()));
            for (const SelfProperty &p : self) {
                c.nameList.setProperty(quint32(c.names.size()), p.name);
                c.names << p.name;
            }
        }
        QJSValueList values;
        for (const QVariant &arg : args)
            values << c.js.toScriptValue(arg);
        for (const SelfProperty &p : self)
            values << p.initial;
        values << c.nameList;
        const QJSValue answer
            = c.run.callWithInstance(c.compiled.at(std::size_t(function)), values);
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
