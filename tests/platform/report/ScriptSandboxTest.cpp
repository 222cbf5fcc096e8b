// Template code written to crash the program through the script engine's own recursion, to run
// after its span through the engine's job queue, or to take gigabytes: each case runs in a child
// copy of this test program, which must end the report with the case's message, stay alive and
// prepare a normal report afterwards.
#include "ReportFixture.h"

#include "platform/errors/Exceptions.h"
#include "platform/report/Report.h"
#include "platform/report/ScriptEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>

using namespace report;
using namespace reporttest;

namespace {

// The time limit for the cases whose reason names the time limit; timeLimitFor gives every other
// case one it cannot reach, and the long-run test below builds its engine with it too.
constexpr int kLimitMs = 500;
// The parent sets this to a case's name in the child's environment; the child test runs only when
// it is set.
const char *const kCaseVariable = "KES_SCRIPT_SANDBOX_CASE";

// One case; its name is the environment value that picks it in the child and, through the
// instantiation at the end, the test's name, so each name must be a valid test name.
struct SandboxCase
{
    const char *name;
    const char *script; // the object's script, or empty
    const char *text; // the object's text
    const char *reason; // in the message, after the object and expression
};

// Wraps the list in a new list 100,000 times, far past the 64 levels the nesting message names.
const char *const kNestedArray = "var a = []; for (var i = 0; i < 100000; ++i) a = [a]; ";
// Each of the 100,000 proxies wraps the one before with an empty handler.
const char *const kProxyChain = "var p = {x: 1}, h = {}; "
                                "for (var i = 0; i < 100000; ++i) p = new Proxy(p, h); ";

// A case with an empty script and an empty text gets its script from scriptOf; one with an empty
// script and a bracketed text runs its code as the text's expression.
const SandboxCase kCases[] = {
    {"PromiseJobLoops", "Promise.resolve().then(function () { for (;;) {} });", "x",
     "stopped after running longer than"},
    {"PromiseJobInAnExpression", "", "[Promise.resolve().then(function () { for (;;) {} }) && 1]",
     "stopped after running longer than"},
    {"EndlessPromiseChain", "(function f() { Promise.resolve().then(f); })();", "x",
     "stopped after running longer than"},
    {"NestedArrayAsText", "", "", "the value is nested too deeply (more than 64 levels)"},
    {"NestedArrayToAUserFunction", "", "", "the value is nested too deeply (more than 64 levels)"},
    {"NestedArrayConvertedByTheScript", "", "", "RangeError: Maximum call stack size exceeded"},
    {"ProxyChain", "", "", "ReferenceError: Proxy is not defined"},
    {"NestedPatternInTheTemplate", "", "",
     "a regular expression is too long: a pattern may have at most 256 characters"},
    {"HugeRepeat", "self.Text = 'x'.repeat(1e9);", "x",
     "a text or list is too long: one call may take at most 1,048,576 characters or items"},
    {"HugeTypedArray", "self.Text = new Float64Array(3e8).length;", "x",
     "ReferenceError: Float64Array is not defined"},
    {"StringsPiledUp", "var s = []; for (;;) s.push('x'.repeat(1 << 20) + s.length);", "x",
     "the script used more than 128 MB"},
    {"StringsPiledUpOverRows",
     "var g = (function () { return this; })(); g.kept = g.kept || []; "
     "for (var i = 0; i < 4; ++i) g.kept.push('y'.repeat(1 << 20) + i);",
     "x", "the script used more than 128 MB"},
    {"SparseListFilled", "Array(1e9).fill(0);", "x",
     "a text or list is too long: one call may take at most 1,048,576 characters or items"},
    {"SparseListCopiedWithin", "Array(1e8).copyWithin(0, 1);", "x",
     "a text or list is too long: one call may take at most 1,048,576 characters or items"},
    {"JoinOfABigText", "var s = 'x'.repeat(1 << 20); self.Text = Array(1 << 20).fill(s).join('');",
     "x", "a text or list is too long: one call may take at most 1,048,576 characters or items"},
    {"LengthThatChangesWhenRead",
     "var n = 0; Array.prototype.fill.call({get length() { return n++ ? 1e9 : 1; }}, 0);", "x",
     "TypeError: a list's length must be a plain number"},
    {"TextThatChangesWhenRead",
     "var n = 0; throw 'reached ' + String.prototype.repeat.call("
     "{toString: function () { return n++ ? 'x'.repeat(1 << 20) : 'x'; }}, 1 << 20).length;",
     "x", "reached 1048576"},
    {"SparseListWrittenOut", "self.Text = JSON.stringify({a: [Array(1e9)]}).length;", "x",
     "a text or list is too long: one call may take at most 1,048,576 characters or items"},
    {"DoubledText", "var s = 'x'; for (var i = 0; i < 31; ++i) s += s; self.Text = s;", "x",
     "the script used more than 128 MB"},
};

// The scripts that need the long texts built above.
QString scriptOf(const SandboxCase &c)
{
    // Cases are told apart by name; any case not named here keeps its own script, which may be
    // empty.
    const QString name = QString::fromLatin1(c.name);
    if (name == QLatin1String("NestedArrayAsText"))
        return QString::fromLatin1(kNestedArray) + QStringLiteral("self.Text = a;");
    if (name == QLatin1String("NestedArrayToAUserFunction"))
        return QString::fromLatin1(kNestedArray) + QStringLiteral("self.Text = Echo(a);");
    if (name == QLatin1String("NestedArrayConvertedByTheScript"))
        return QString::fromLatin1(kNestedArray) + QStringLiteral("self.Text = String(a);");
    // A pattern of 60,000 opening and 60,000 closing brackets, 120,000 characters against the 256
    // allowed; the throw only runs if the pattern was compiled and tested.
    if (name == QLatin1String("NestedPatternInTheTemplate"))
        return QStringLiteral("throw 'reached ' + /%1%2/.test('x');")
            .arg(QString(60000, QLatin1Char('(')), QString(60000, QLatin1Char(')')));
    // The expected reason is that Proxy is not defined, so the chain is never built and p.x is
    // never read.
    if (name == QLatin1String("ProxyChain"))
        return QString::fromLatin1(kProxyChain) + QStringLiteral("throw 'reached ' + p.x;");
    return QString::fromUtf8(c.script);
}

// The child's own peak (a forked child's rusage starts from its parent's).
long peakMb()
{
    // VmHWM is given in kB, so a line "VmHWM:  262144 kB" gives 262144 / 1024 = 256 MB; -1 when
    // the file cannot be read or has no such line.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong() / 1024;
    }
    return -1;
}

// The child's part: runs one case and prints what happened.
int runCase(const SandboxCase &c)
{
    // Forty rows give a per-row script forty runs; StringsPiledUpOverRows adds four long texts to
    // a global list each row, so it passes the memory limit only across rows.
    std::vector<QVariantList> rows;
    for (int k = 0; k < 40; ++k)
        rows.push_back({QStringLiteral("r%1").arg(k)});
    MemoryDataSource data({QStringLiteral("Name")}, rows);
    Report r;
    r.registerDataSet(QStringLiteral("frxDBDataset1"), &data);
    // Echo hands its first argument back, so a value goes out to host code and returns;
    // NestedArrayToAUserFunction passes the deep list through it.
    r.addFunction(
        {"Echo", "Userfunctions", "", "", [](const QVariantList &args) { return args.value(0); }});
    // Only a case whose reason starts with the time-limit message runs under kLimitMs.
    r.setScriptTimeLimit(timeLimitFor(c.reason, kLimitMs));
    Template t = smallPage();
    ReportObject memo = text("Memo1", 0, 0, 40, 5, QString::fromUtf8(c.text));
    memo.beforePrint = scriptOf(c);
    t.bands.push_back(masterData("MasterData1", "frxDBDataset1", 5, {memo}));
    r.setTemplate(t);
    QElapsedTimer clock;
    clock.start();
    QString message;
    // A script failure reaches here as err::ParserError; with no exception the message stays empty
    // and the parent's expected line is never printed.
    try {
        r.prepare();
    } catch (const err::ParserError &e) {
        message = e.message();
    }
    std::printf("case %s: %lld ms, peak %ld MB\nmessage: %s\n", c.name,
                static_cast<long long>(clock.elapsed()), peakMb(), qPrintable(message));

    // The same Report then prepares a plain expression; the first row "r0" gives "r0!", which the
    // parent looks for to show the engine still works after the failed run.
    t.bands[0].objects[0] = text("Memo1", 0, 0, 40, 5, "[Name + '!']");
    r.setTemplate(t);
    std::printf("afterwards: %s\n", qPrintable(pageTexts(r.prepare().pages.at(0)).value(0)));
    std::fflush(stdout);
    // The outcome is told only through the printed lines; the parent reads them and the exit code.
    return 0;
}

class ScriptSandbox : public ::testing::TestWithParam<SandboxCase>
{
};

} // namespace

// Run by the cases below in a child process; does nothing in a normal run.
TEST(ScriptSandboxChild, RunsTheNamedCase)
{
    // Empty in a normal run, so the test is skipped; a name matching no case runs nothing and the
    // parent's checks fail.
    const QByteArray name = qgetenv(kCaseVariable);
    if (name.isEmpty())
        GTEST_SKIP();
    for (const SandboxCase &c : kCases) {
        if (name == c.name)
            runCase(c);
    }
}

TEST_P(ScriptSandbox, EndsWithItsMessageAndTheProgramLivesOn)
{
    const SandboxCase &c = GetParam();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child is this same program, filtered to the child test and told the case by name.
    env.insert(QString::fromLatin1(kCaseVariable), QString::fromLatin1(c.name));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ScriptSandboxChild.*")});
    // A case that checks another limit than time runs without one it could reach: only its own
    // limit can end it, so a case the limits miss shows as hung.
    ASSERT_TRUE(child.waitForFinished(300000)) << c.name << " hung";
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    // A crash shows as an abnormal exit; the last 3,000 characters of its error output are shown.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit)
        << c.name << " crashed:\n"
        << child.readAllStandardError().right(3000).toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // For an expression case the message names the text without its first and last characters:
    // "[Promise…&& 1]" becomes the code between the brackets. Otherwise it names the script as
    // scriptOf builds it.
    const QString expression = QString::fromUtf8(c.script).isEmpty() && *c.text
        ? QString::fromUtf8(c.text).mid(1, int(qstrlen(c.text)) - 2)
        : scriptOf(c);
    // The message names the object and the expression, then the reason, e.g. "Error in Memo1,
    // expression \"self.Text = 'x'.repeat(1e9);\": a text or list is too long…".
    const QString expected = QStringLiteral("message: Error in Memo1, expression \"%1\": %2")
                                 .arg(expression, QString::fromUtf8(c.reason));
    EXPECT_TRUE(out.contains(expected)) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("afterwards: r0!"))) << out.toStdString();
    // Echoes the child's "case" line with its time and peak memory into this test's output.
    const qsizetype at = out.indexOf(QStringLiteral("\ncase "));
    std::printf("%s\n",
                qPrintable(out.mid(at + 1, out.indexOf(QLatin1Char('\n'), at + 1) - at - 1)));
}

// The guards leave ordinary scripts as they were.
TEST(ScriptSandboxGuards, LeaveOrdinaryScriptsTheirResults)
{
    const struct
    {
        const char *script;
        const char *text;
    } cases[] = {
        {"self.Text = [1, [2, [3]], null, 'a'];", "1,2,3,,a"},
        {"self.Text = [1, 2].join('-') + 'x'.repeat(2) + 'y'.padStart(3, '.');", "1-2xx..y"},
        {"self.Text = Echo([1, [2, 'b']]) + Echo({a: 1}).a;", "1,2,b1"},
        {"self.Text = [3, 1, 2].sort().map(function (n) { return n * 2; }).indexOf(4);", "1"},
        {"self.Text = 'a1b22'.replace(/\\d+/g, '-') + 'a,b'.split(/,/).length + 'xAy'.search('a') "
         "+ 'xAy'.match(new RegExp('a', 'i'))[0];",
         "a-b-2-1A"},
        {"self.Text = [/a/ instanceof RegExp, RegExp('b') instanceof RegExp, "
         "(function () {}) instanceof Function, typeof eval(3)];",
         "true,true,true,number"},
        {"/(b)(c)/.exec('abc'); var r = /x/; r.compile('y+', 'g'); "
         "self.Text = RegExp.$2 + r.flags + r.test('yy') + (r.constructor === RegExp);",
         "cgtruetrue"},
        {"var m = {}; m[Symbol.match] = function (s) { return s + '!'; }; "
         "self.Text = 'abc'.match(m);",
         "abc!"},
    };
    // One row, so each case's page has exactly one text.
    MemoryDataSource data({QStringLiteral("Name")}, {{QStringLiteral("a")}});
    Report r;
    r.registerDataSet(QStringLiteral("frxDBDataset1"), &data);
    r.addFunction(
        {"Echo", "Userfunctions", "", "", [](const QVariantList &args) { return args.value(0); }});
    // One Report prepares every case in turn, each with a new template, so one case's script
    // effects could reach the later ones.
    for (const auto &c : cases) {
        Template t = smallPage();
        ReportObject memo = text("Memo1", 0, 0, 40, 5, "x");
        memo.beforePrint = QString::fromUtf8(c.script);
        t.bands.push_back(masterData("MasterData1", "frxDBDataset1", 5, {memo}));
        r.setTemplate(t);
        EXPECT_EQ(pageTexts(r.prepare().pages.at(0)), QStringList {QString::fromUtf8(c.text)})
            << c.script;
    }
}

// A long run's engine keeps a reserve of its heap, made between spans once template code has run
// in many of them. Nothing that code put on the built-in prototypes runs there: a setter it put
// on every object's and array's element 3, and a replaced text function, count their calls.
TEST(ScriptSandboxGuards, ALongRunRunsNoTemplateCodeBetweenItsSpans)
{
    ScriptEngine engine({}, kLimitMs);
    // Puts setters for element 3 on both prototypes and replaces repeat; setting list[3] finds the
    // array prototype's setter, so the count is 1 right after.
    const int tamper = engine.compile({}, QStringLiteral(R"js(
        function count() { Object.prototype.calls = (Object.prototype.calls || 0) + 1; }
        Object.defineProperty(Object.prototype, '3', {set: count});
        Object.defineProperty(Array.prototype, '3', {set: count});
        String.prototype.repeat = function () { count(); return ''; };
        var list = [];
        list[3] = 1;
        return Object.prototype.calls;)js"));
    EXPECT_EQ(engine.call(tamper, {}).toInt(), 1);
    // 1,500 calls make many spans; any run of the setters or of the replaced repeat between them
    // would raise the count above 1.
    const int row = engine.compile({QStringLiteral("n")}, QStringLiteral("return 'row ' + n;"));
    for (int n = 0; n < 1500; ++n)
        ASSERT_EQ(engine.call(row, {n}).toString(), QStringLiteral("row %1").arg(n));
    const int calls = engine.compile({}, QStringLiteral("return Object.prototype.calls;"));
    EXPECT_EQ(engine.call(calls, {}).toInt(), 1);
}

// Each case's name becomes its test's name, e.g.
// Cases/ScriptSandbox.EndsWithItsMessageAndTheProgramLivesOn/HugeRepeat.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptSandbox, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });
