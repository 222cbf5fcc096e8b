// The language's built-in functions run in the engine's own code, where the script's time limit
// and memory watch cannot stop them. Every function a template can reach is called here with the
// largest texts, lists and objects a script can make, in a child copy of this test program, and
// must end within the time limit and the memory budget plus a margin; a text or list the guards
// refuse is refused with a message that says so.
#include "ReportFixture.h"

#include "platform/errors/Exceptions.h"
#include "platform/report/Report.h"
#include "platform/report/ScriptEngine.h"
#include "platform/report/ScriptPrelude.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJSEngine>
#include <QProcess>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

using namespace report;
using namespace reporttest;

namespace {

const char *const kChildVariable = "KES_SCRIPT_BUILTINS_CHILD";
// What one call may take beyond the template's limits before the engine's watch stops the run.
constexpr qint64 kTimeBoundMs = 5000 + 5000;
constexpr qint64 kMemoryBoundMb = ScriptEngine::kMemoryBudgetMb + 256;
// The child gives up on a call after this long or this much memory, naming it.
constexpr qint64 kHopelessMs = 60000;
constexpr qint64 kHopelessMb = 3072;

// The inputs: a text twice as long as one call may take and a list one item longer (a script makes
// them with `+` and by setting items one by one; a guard refuses them whatever their length, and
// a function without a guard that walks them shows it in its time), a text object, a list as long
// as a list can be, an object of many keys and the largest count.
constexpr int kTextLength = 1 << 21;
constexpr int kListLength = (1 << 20) + 1;
constexpr int kObjectKeys = 1 << 16;

// (host): gives timed(worst, how, call), which makes the call named `how` and keeps in `worst`
// the longest call's milliseconds (ms) and name (slowest) and the largest growth in MB (mb) and
// that call's name (largest).
const char *const kTimed = R"js((function (host) {
    "use strict";
    return function (worst, how, call) {
        host.begin(how);
        try {
            call();
        } catch (error) {
        }
        var ms = host.elapsedMs(), mb = host.grownMb();
        if (ms > worst.ms)
            worst.ms = ms, worst.slowest = how;
        if (mb > worst.mb)
            worst.mb = mb, worst.largest = how;
    };
}))js";

// (host, timed, text, listLength, objectKeys): calls every function reachable from the global
// object and from the values a script can make, as a function and, for a constructor, with
// `new`, on its own kind of receiver and on each input, with each input as its argument; gives
// one line per function: its name, the longest call's milliseconds, the largest growth in MB and
// those calls.
const char *const kMeasure = R"js((function (host, timed, text, listLength, objectKeys) {
    "use strict";
    var global = (function () { return this; }).call(undefined) || Function("return this")();
    var apply = Reflect.apply, construct = Reflect.construct, ownKeys = Reflect.ownKeys;
    var getProto = Object.getPrototypeOf, describe = Object.getOwnPropertyDescriptor;
    var isFrozen = Object.isFrozen, isExtensible = Object.isExtensible;
    var fill = Array.prototype.fill, toTag = Object.prototype.toString;
    var inputs = {text: text, count: 2147483647};
    function renew() {
        if (!inputs.list || inputs.list.length !== listLength || isFrozen(inputs.list)
            || !isExtensible(inputs.list) || inputs.list[listLength - 1] !== 0)
            inputs.list = apply(fill, Array(listLength), [0]);
        if (!inputs.sparse || inputs.sparse.length !== 4294967295 || !isExtensible(inputs.sparse))
            inputs.sparse = Array(4294967295);
        if (!inputs.textObject || !isExtensible(inputs.textObject))
            inputs.textObject = new String(text);
        if (!inputs.object || !isExtensible(inputs.object)
            || inputs.object["k" + (objectKeys - 1)] !== objectKeys - 1) {
            var o = {};
            for (var i = 0; i < objectKeys; ++i)
                o["k" + i] = i;
            inputs.object = o;
        }
    }
    renew();
    var samples = ["", 0, true, [], function () {}, /x/g, new Date(0), new Map([[1, 1]]),
                   new Set([1]), new WeakMap(), new WeakSet(), Promise.resolve(1),
                   [][Symbol.iterator](), ""[Symbol.iterator](), new Map().entries(),
                   new Set().values(), Symbol("s"), new Error("e"), new TypeError("t"),
                   (function () { return arguments; })(1, 2), (function* () {})(),
                   function* () {}, {}];
    // A method's own kind of receiver: the largest input of its kind, else a sample.
    var natural = new Map();
    for (var s = 0; s < samples.length; ++s) {
        var p = getProto(Object(samples[s]));
        if (!natural.has(p))
            natural.set(p, samples[s]);
    }
    natural.set(String.prototype, text);
    natural.set(Array.prototype, inputs.list);
    natural.set(Object.prototype, inputs.object);
    host.installGuards();
    var seen = new Set(), queue = [global], found = [];
    for (s = 0; s < samples.length; ++s)
        queue.push(Object(samples[s]));
    function nameOf(o) {
        if (o === global)
            return "";
        if (typeof o === "function")
            return o.name;
        if (describe(o, "constructor") && typeof o.constructor === "function")
            return o.constructor.name + ".prototype";
        return apply(toTag, o, []);
    }
    while (queue.length > 0) {
        var o = queue.pop();
        if ((typeof o !== "object" && typeof o !== "function") || o === null || seen.has(o))
            continue;
        seen.add(o);
        queue.push(getProto(o));
        var keys = ownKeys(o);
        for (var k = 0; k < keys.length; ++k) {
            var d = describe(o, keys[k]);
            var parts = ["value", "get", "set"];
            for (var q = 0; q < 3; ++q) {
                var v = d[parts[q]];
                if (typeof v === "function" && !seen.has(v))
                    found.push({f: v, holder: o, name: nameOf(o) + "." + String(keys[k])
                                    + (q > 0 ? " (" + parts[q] + ")" : "")});
                queue.push(v);
            }
        }
    }
    var names = ["text", "textObject", "list", "sparse", "object", "count"];
    var calls = [];
    for (var r = 0; r < names.length; ++r) {
        calls.push([names[r], []]);
        calls.push(["", [names[r]]]);
        calls.push(["", ["count", names[r]]]);
    }
    var table = [];
    for (var i = 0; i < found.length; ++i) {
        var e = found[i];
        var own = natural.has(e.holder) ? natural.get(e.holder) : e.holder;
        var made = describe(e.f, "prototype") !== undefined;
        var worst = {ms: -1, mb: -1};
        for (var c = 0; c < calls.length; ++c) {
            for (var asNew = 0; asNew < (made && calls[c][0] === "" ? 2 : 1); ++asNew) {
                var self = calls[c][0] === "" ? own : inputs[calls[c][0]];
                var args = [];
                for (var a = 0; a < calls[c][1].length; ++a)
                    args.push(inputs[calls[c][1][a]]);
                var how = (asNew ? "new " : "") + e.name + " on " + (calls[c][0] || "its own")
                    + (args.length > 0 ? " with " + calls[c][1].join(", ") : "");
                timed(worst, how, function () {
                    if (asNew)
                        construct(e.f, args);
                    else
                        apply(e.f, self, args);
                });
                renew();
            }
        }
        table.push([e.name, worst.ms, worst.mb, worst.slowest, worst.largest].join("\t"));
    }
    return table.join("\n");
}))js";

qint64 residentMb()
{
    char text[128];
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    const ssize_t n = fd < 0 ? -1 : ::read(fd, text, sizeof text - 1);
    if (fd >= 0)
        ::close(fd);
    if (n <= 0)
        return 0;
    text[n] = 0;
    long long size = 0;
    long long resident = 0;
    std::sscanf(text, "%lld %lld", &size, &resident);
    return resident * ::sysconf(_SC_PAGESIZE) >> 20;
}

// The measuring script's hands: installs the guards and times each call while a watcher
// thread follows the process's resident memory.
class Host : public QObject
{
    Q_OBJECT
public:
    explicit Host(QJSEngine &js) : m_js(js), m_watcher([this] { watch(); }) { }
    ~Host() override
    {
        m_done = true;
        m_watcher.join();
    }

    Q_INVOKABLE void installGuards() { prelude::installGuards(m_js, ScriptEngine::kMaxItems); }
    Q_INVOKABLE void begin(const QString &how)
    {
        m_how = how.toUtf8();
        m_base = residentMb();
        m_peak = m_base.load();
        m_clock.start();
        m_running = true;
    }
    Q_INVOKABLE double elapsedMs()
    {
        m_running = false;
        return double(m_clock.elapsed());
    }
    Q_INVOKABLE double grownMb() const { return double(m_peak - m_base); }

private:
    // Ends the process, naming the call, when one call is past all hope.
    void watch()
    {
        while (!m_done) {
            const qint64 now = residentMb();
            if (now > m_peak)
                m_peak = now;
            if (m_running && (now - m_base > kHopelessMb || m_clock.elapsed() > kHopelessMs)) {
                std::printf("hopeless: %s\n", m_how.constData());
                std::fflush(stdout);
                ::_exit(3);
            }
            ::usleep(2000);
        }
    }

    QJSEngine &m_js;
    QByteArray m_how;
    QElapsedTimer m_clock;
    std::atomic<bool> m_running {false};
    std::atomic<bool> m_done {false};
    std::atomic<qint64> m_base {0};
    std::atomic<qint64> m_peak {0};
    std::thread m_watcher;
};

struct Measured
{
    QString name;
    qint64 ms;
    qint64 mb;
    QString slowest;
    QString largest;
};

} // namespace

// Run by the test below in a child process; does nothing in a normal run.
TEST(ScriptBuiltinsChild, MeasuresEveryFunction)
{
    if (qgetenv(kChildVariable).isEmpty())
        GTEST_SKIP();
    QJSEngine js;
    Host host(js);
    QJSEngine::setObjectOwnership(&host, QJSEngine::CppOwnership);
    const QJSValue hands = js.newQObject(&host);
    const QJSValue timed = js.evaluate(QString::fromLatin1(kTimed)).call({hands});
    const QJSValue table
        = js.evaluate(QString::fromLatin1(kMeasure))
              .call({hands, timed, QString(kTextLength, QChar(0xE9)), kListLength, kObjectKeys});
    std::printf("%s\n",
                qPrintable(table.isError() ? QStringLiteral("failed: ") + table.toString()
                                           : QStringLiteral("table:\n") + table.toString()));
    std::fflush(stdout);
}

TEST(ScriptBuiltins, EveryReachableFunctionEndsWithinTheLimitsPlusAMargin)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ScriptBuiltinsChild.*")});
    ASSERT_TRUE(child.waitForFinished(-1));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit)
        << child.readAllStandardError().right(3000).toStdString();
    ASSERT_EQ(child.exitCode(), 0) << out.toStdString();
    const qsizetype at = out.indexOf(QStringLiteral("table:\n"));
    ASSERT_GE(at, 0) << out.toStdString();
    std::vector<Measured> rows;
    for (const QString &line : out.mid(at + 7).split(QLatin1Char('\n'))) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() == 5)
            rows.push_back({f[0], f[1].toLongLong(), f[2].toLongLong(), f[3], f[4]});
    }
    // Far more than the language's own functions on their prototypes: the walk found them.
    EXPECT_GT(rows.size(), 200u);
    QStringList over;
    for (const Measured &m : rows) {
        std::printf("%s\t%lld ms\t%lld MB\t%s\t%s\n", qPrintable(m.name),
                    static_cast<long long>(m.ms), static_cast<long long>(m.mb),
                    qPrintable(m.slowest), qPrintable(m.largest));
        if (m.ms > kTimeBoundMs)
            over << QStringLiteral("%1: %2 ms").arg(m.slowest).arg(m.ms);
        if (m.mb > kMemoryBoundMb)
            over << QStringLiteral("%1: %2 MB").arg(m.largest).arg(m.mb);
    }
    EXPECT_TRUE(over.isEmpty()) << qPrintable(over.join(QLatin1Char('\n')));
}

// A call handed more than the guards allow ends the run with a message saying so, and the
// program prepares the next report. The time limit is one the refused calls cannot reach.
TEST(ScriptBuiltins, RefusedCallSaysWhatWasRefused)
{
    const QString most = QStringLiteral("a text or list is too long: one call may take at most "
                                        "1,048,576 characters or items");
    const QString mostNormalized = QStringLiteral("a text or list is too long: one call may take "
                                                  "at most 65,536 characters or items");
    const QString code = QStringLiteral("a script cannot compile code from a text (eval, "
                                        "Function or another function constructor)");
    const QString pattern = QStringLiteral("a regular expression is too long: a pattern may "
                                           "have at most 256 characters");
    const QString longText = QStringLiteral("var s = 'xy'.repeat(1 << 19); s = s + s; ");
    // A text of 8,388,608 characters of short statements: far past what a compiler may take, and
    // built well within the memory budget whenever the collector runs.
    const QString program
        = QStringLiteral("var s = '0;'.repeat(1 << 19); for (var i = 0; i < 4; i++) s = s + s; ");
    const struct
    {
        QString script;
        QString reason;
    } cases[] = {
        {QStringLiteral("self.Text = 'Ann Lee,'.repeat(150000).split(',').length;"), most},
        {longText + QStringLiteral("self.Text = Object.keys(new String(s)).length;"), most},
        {longText + QStringLiteral("self.Text = Object.entries(s).length;"), most},
        {longText + QStringLiteral("self.Text = Object.getOwnPropertyNames(s).length;"), most},
        {longText + QStringLiteral("self.Text = Object.assign({}, s)[0];"), most},
        {longText + QStringLiteral("self.Text = JSON.parse(s);"), most},
        {QStringLiteral("self.Text = '\u00e9'.repeat(1 << 20).normalize('NFD').length;"),
         mostNormalized},
        {program + QStringLiteral("self.Text = typeof Function(s);"), code},
        {program + QStringLiteral("self.Text = eval(s);"), code},
        {program + QStringLiteral("self.Text = (0, eval)(s);"), code},
        {program + QStringLiteral("self.Text = typeof new Function('a', s);"), code},
        {program + QStringLiteral("self.Text = typeof (function () {}).constructor(s);"), code},
        {program + QStringLiteral("self.Text = typeof (function* () {}).constructor(s);"), code},
        {QStringLiteral("self.Text = typeof Function.prototype.constructor('return 1');"), code},
        {QStringLiteral("self.Text = new RegExp('()*'.repeat(300)).test('a');"), pattern},
        {QStringLiteral("self.Text = /x/.compile('()*'.repeat(300)).test('a');"), pattern},
        {QStringLiteral("self.Text = 'a'.match('()*'.repeat(300));"), pattern},
        {QStringLiteral("self.Text = 'a'.search({toString: function () { return '('.repeat(513); "
                        "}});"),
         pattern},
        {QStringLiteral("self.Text = 'a'.replace(/%1/, '');")
             .arg(QStringLiteral("()*").repeated(300)),
         pattern},
        {QStringLiteral("self.Text = /%1/.test('a');").arg(QStringLiteral("()*").repeated(300)),
         pattern},
    };
    MemoryDataSource data({QStringLiteral("Name")}, {{QStringLiteral("a")}});
    Report r;
    r.registerDataSet(QStringLiteral("frxDBDataset1"), &data);
    r.setScriptTimeLimit(10 * 60 * 1000);
    for (const auto &c : cases) {
        Template t = smallPage();
        ReportObject memo = text("Memo1", 0, 0, 40, 5, "x");
        memo.beforePrint = c.script;
        t.bands.push_back(masterData("MasterData1", "frxDBDataset1", 5, {memo}));
        r.setTemplate(t);
        QString message;
        try {
            r.prepare();
        } catch (const err::ParserError &e) {
            message = e.message();
        }
        EXPECT_TRUE(message.endsWith(QStringLiteral("\": ") + c.reason))
            << qPrintable(c.script) << "\n"
            << qPrintable(message);
        t.bands[0].objects[0] = text("Memo1", 0, 0, 40, 5, "[Name + '!']");
        r.setTemplate(t);
        EXPECT_EQ(pageTexts(r.prepare().pages.at(0)), QStringList {QStringLiteral("a!")});
    }
}

#include "ScriptBuiltinsTest.moc"
