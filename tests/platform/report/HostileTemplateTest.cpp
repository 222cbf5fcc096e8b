// Template code written to hang the program, escape its function or reach the engine's
// insides: every case ends with the usual message, a looping one within the script time limit,
// and nothing is printed.
#include "ReportFixture.h"

#include "platform/errors/Exceptions.h"
#include "platform/report/Report.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace report;
using namespace reporttest;

namespace {

// The script time limit passed to timeLimitFor with each case's reason; the hang guard allows far
// longer, 30 seconds.
constexpr int kLimitMs = 150;

// Ends the test program when a case hangs, naming the case, rather than leaving it stuck.
class HangGuard
{
public:
    // The thread waits up to 30 seconds for the destructor to set m_finished; if the flag is still
    // unset, it prints the case name and aborts the whole program. The predicate guards against
    // spurious wakeups and against the notify coming before the wait starts.
    explicit HangGuard(const char *name)
        : m_thread([this, name] {
              std::unique_lock lock(m_mutex);
              if (!m_done.wait_for(lock, std::chrono::seconds(30), [this] { return m_finished; })) {
                  std::fprintf(stderr, "hung: %s\n", name);
                  std::abort();
              }
          })
    {
    }
    // The flag is set under the lock before notifying, so the waiting thread cannot miss it. The
    // join keeps the thread from outliving the members it uses.
    ~HangGuard()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    // Declared last, so the mutex, condition variable and flag are built before the thread starts
    // using them.
    std::thread m_thread;
};

struct HostileCase
{
    const char *name;
    const char *script; // the object's script, or empty
    const char *text; // the object's text
    const char *reason; // in the message, after the object and expression
};

class HostileTemplate : public ::testing::TestWithParam<HostileCase>
{
protected:
    // There are two rows, a and b, so state a script changes on the first row is met again on the
    // second. Raw throws a standard exception from inside a user function, and Echo returns its
    // first argument, so a script value crosses into native code.
    void SetUp() override
    {
        m_rows = std::make_unique<MemoryDataSource>(
            QStringList {QStringLiteral("Name")},
            std::vector<QVariantList> {{QStringLiteral("a")}, {QStringLiteral("b")}});
        r.registerDataSet(QStringLiteral("frxDBDataset1"), m_rows.get());
        r.addFunction({"Raw", "Userfunctions", "", "", [](const QVariantList &) -> QVariant {
                           throw std::out_of_range("vector::_M_range_check");
                       }});
        r.addFunction({"Echo", "Userfunctions", "", "",
                       [](const QVariantList &args) { return args.value(0); }});
    }

    Report r;
    std::unique_ptr<MemoryDataSource> m_rows;
};

// Each script redefines a property: a Visible getter on self that loops, a Text setter on
// Object.prototype that loops, and a setter for index 1 on Array.prototype that drops what is
// stored.
const char *const kLoopingGetter = "Object.defineProperty(self, 'Visible', "
                                   "{ get: function () { for (;;) {} } });";
const char *const kPrototypeSetter = "Object.defineProperty(Object.prototype, 'Text', "
                                     "{ set: function (v) { for (;;) {} }, configurable: true });";
const char *const kListSetter = "Object.defineProperty(Array.prototype, '1', "
                                "{ set: function (v) {}, configurable: true });";

} // namespace

TEST_P(HostileTemplate, EndsWithinTheLimitWithTheMessageAndPrintsNothing)
{
    const HostileCase &c = GetParam();
    r.setScriptTimeLimit(timeLimitFor(c.reason, kLimitMs));
    Template t = smallPage();
    ReportObject memo = text("Memo1", 0, 0, 40, 5, QString::fromUtf8(c.text));
    memo.beforePrint = QString::fromUtf8(c.script);
    t.bands.push_back(masterData("MasterData1", "frxDBDataset1", 5, {memo}));
    r.setTemplate(t);
    // The message names the expression that failed. That is the BeforePrint script when there is
    // one, otherwise the text without its outer brackets: "[Raw()]" gives "Raw()".
    const QString expression
        = memo.beforePrint.isEmpty() ? memo.text.mid(1, memo.text.size() - 2) : memo.beforePrint;
    // Created right before the first prepare and destroyed at the end of the test, so both prepare
    // calls below are covered.
    const HangGuard guard(c.name);
    QString message;
    PreparedReport prepared;
    try {
        // Only ParserError is caught; any other exception escapes and fails the test.
        prepared = r.prepare();
    } catch (const err::ParserError &e) {
        message = e.message();
    }
    // A failed run yields no pages.
    EXPECT_EQ(prepared.pageCount(), 0);
    const QString start = QStringLiteral("Error in Memo1, expression \"%1\": ").arg(expression);
    EXPECT_TRUE(message.startsWith(start)) << message.toStdString();
    EXPECT_TRUE(message.mid(start.size()).startsWith(QString::fromUtf8(c.reason)))
        << message.toStdString();

    // The engine is usable again afterwards.
    t.bands[0].objects[0] = text("Memo1", 0, 0, 40, 5, "[Name]");
    r.setTemplate(t);
    EXPECT_EQ(pageTexts(r.prepare().pages.at(0)), (QStringList {"a", "b"}));
}

// The cases cover code that breaks out of its wrapping function and code that loops directly. They
// also cover loops through toString, valueOf, getters and setters that run when a value is read or
// stored, reaching __host, a native function that fails, a thrown value that is no Error, and a
// changed Array.prototype.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileTemplate,
    ::testing::Values(
        HostileCase {"ScriptClosesItsFunction", "}); for (;;) {} (function () {", "x",
                     "SyntaxError"},
        HostileCase {"ExpressionClosesItsFunction", "", "[0)}); for(;;){} (function(){return (0]",
                     "SyntaxError"},
        HostileCase {"EndlessLoop", "for (;;) {}", "x", "stopped after running longer than"},
        HostileCase {"TextThatLoopsWhenRead",
                     "self.Text = { toString: function () { for (;;) {} } };", "x",
                     "stopped after running longer than"},
        HostileCase {"ColorThatLoopsWhenRead",
                     "self.Color = { valueOf: function () { for (;;) {} }, "
                     "toString: function () { for (;;) {} } };",
                     "x", "stopped after running longer than"},
        HostileCase {"VisibleGetterThatLoops", kLoopingGetter, "x",
                     "stopped after running longer than"},
        HostileCase {"SetterThatLoopsOnTheNextRow", kPrototypeSetter, "x",
                     "stopped after running longer than"},
        HostileCase {"ExpressionValueThatLoopsWhenPrinted", "",
                     "[({ toString: function () { for (;;) {} } })]",
                     "stopped after running longer than"},
        HostileCase {"UserFunctionArgumentThatLoopsWhenRead", "",
                     "[Echo({ get x() { for (;;) {} } })]", "stopped after running longer than"},
        HostileCase {"BridgeIsOutOfReach", "", "[__host.call(99, [])]",
                     "ReferenceError: __host is not defined"},
        HostileCase {"UserFunctionFailsInside", "", "[Raw()]",
                     "Error: Raw: vector::_M_range_check"},
        HostileCase {"ThrowsAValueThatIsNoError", "throw 5;", "x", "5"},
        HostileCase {"ListSetterThatSwallowsTheAnswer", kListSetter, "x",
                     "a script changed Array.prototype"}),
    [](const auto &info) { return std::string(info.param.name); });
