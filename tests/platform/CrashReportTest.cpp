/*
 * Tests crash reporting. makeCrashReport turns an exception pointer into a report of message, type
 * and stack trace, and the report's text() is what the dialog shows and saves. guarded and guard
 * run code, pass any escaping exception to the installed presenter and stop the code there. The
 * terminate handler writes a report file before the process ends. The last test starts this same
 * test program again as a child with KES_TERMINATE_CHILD set, so that the initializer below throws
 * before any test runs.
 */
#include "platform/errors/Exceptions.h"
#include "platform/errors/Guard.h"
#include "platform/ui/CrashReportDialog.h"

#include "ScriptedDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testing_support::ScopedScriptedDialogs;

// Started with KES_TERMINATE_CHILD=<folder>, this test program installs the terminate handler
// and lets an error escape everything (before any test runs).
[[noreturn]] void raiseFromDeepInside()
{
    throw err::GeneralError(QStringLiteral("nobody caught this"));
}

// A namespace-scope initializer runs when the program starts, ahead of the tests; with the
// variable unset it returns false and the tests run as usual.
[[maybe_unused]] const bool terminateChild = [] {
    const QString folder = qEnvironmentVariable("KES_TERMINATE_CHILD");
    if (folder.isEmpty())
        return false;
    err::installTerminateHandler(folder);
    // Because this call is [[noreturn]], the lambda needs no return statement after it.
    raiseFromDeepInside();
}();

QString readFile(const QString &path)
{
    QFile f(path);
    // An unreadable or missing file gives an empty string, so the checks fail by comparison
    // instead of throwing.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(CrashReport, DescribesMessageTypeAndWhereTheErrorWasRaised)
{
    // The type of GeneralError is checked only by its err::ErrorOf prefix.
    const err::CrashReport report = err::makeCrashReport(
        std::make_exception_ptr(err::GeneralError(QStringLiteral("Cannot open file"))), {});
    EXPECT_EQ(report.message, QStringLiteral("Cannot open file"));
    EXPECT_TRUE(report.type.startsWith(QLatin1String("err::ErrorOf")));
    EXPECT_FALSE(report.stackTrace.isEmpty());
    const QString text = report.text();
    for (const QString &part :
         {QStringLiteral("Exception: Cannot open file"), QStringLiteral("Type: ") + report.type,
          QStringLiteral("Stack trace:\n") + report.stackTrace})
        EXPECT_TRUE(text.contains(part)) << part.toStdString();

    // A standard exception reports what() as its message and its plain type name as its type.
    const err::CrashReport plain
        = err::makeCrashReport(std::make_exception_ptr(std::out_of_range("index 7")), {});
    EXPECT_EQ(plain.message, QStringLiteral("index 7"));
    EXPECT_EQ(plain.type, QStringLiteral("std::out_of_range"));
}

TEST(CrashReport, AnUnhandledErrorReachesThePresenterAndTheGuardedCodeStops)
{
    std::vector<err::CrashReport> shown;
    // setCrashReportPresenter returns the presenter it replaces, which is put back before the
    // checks so later tests keep it.
    auto previous = err::setCrashReportPresenter(
        [&](const err::CrashReport &report) { shown.push_back(report); });
    bool after = false;
    // guarded returns false when the callable throws, and the statement after the throw never
    // runs.
    const bool finished = err::guarded([&] {
        throw std::logic_error("broken invariant");
        after = true;
    });
    int calls = 0;
    // guard wraps the callable into one that passes its argument through, so calls reaches 3
    // before the throw is caught.
    auto slot = err::guard([&](int n) {
        calls += n;
        throw std::runtime_error("second");
    });
    slot(3);
    err::setCrashReportPresenter(std::move(previous));

    EXPECT_FALSE(finished);
    EXPECT_FALSE(after);
    EXPECT_EQ(calls, 3);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].message, QStringLiteral("broken invariant"));
    EXPECT_EQ(shown[1].message, QStringLiteral("second"));
}

TEST(CrashReportDialog, ShowsTheReportAndSavesItToTheChosenFile)
{
    // Swaps in the scripted dialog service, so file prompts are answered from a queue and messages
    // are recorded instead of shown.
    ScopedScriptedDialogs dialogs;
    QTemporaryDir dir;
    const err::CrashReport report
        = err::makeCrashReport(std::make_exception_ptr(std::runtime_error("boom")), {});
    ui::CrashReportDialog dialog(report);
    EXPECT_EQ(dialog.reportView()->toPlainText(), report.text());

    const QString file = dir.filePath(QStringLiteral("report.txt"));
    dialogs->answerPath(file);
    dialog.saveButton()->click();
    EXPECT_EQ(readFile(file), report.text());

    // An empty path stands for a cancelled prompt: saveReport returns false and shows no message,
    // since only one Error caption is recorded in the end.
    dialogs->answerPath(QString());
    EXPECT_FALSE(dialog.saveReport());

    // The folder "missing" does not exist, so the write fails and an Error message naming the path
    // is shown.
    const QString nowhere = dir.filePath(QStringLiteral("missing/report.txt"));
    dialogs->answerPath(nowhere);
    EXPECT_FALSE(dialog.saveReport());
    EXPECT_EQ(dialogs->captions(), QStringList {QStringLiteral("Error")});
    EXPECT_TRUE(dialogs->texts().value(0).contains(nowhere));
}

TEST(TerminateHandler, WritesTheReportBeforeTheProcessEnds)
{
    QTemporaryDir dir;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KES_TERMINATE_CHILD"), dir.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    // A terminate handler ends the process abnormally, so a crash exit is expected rather than a
    // normal one.
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    const QStringList reports
        = QDir(dir.path()).entryList({QStringLiteral("Kestrova-crash-*.txt")});
    ASSERT_EQ(reports.size(), 1);
    const QString text = readFile(dir.filePath(reports[0]));
    EXPECT_TRUE(text.contains(QStringLiteral("Exception: nobody caught this")));
    EXPECT_TRUE(text.contains(QStringLiteral("Type: err::ErrorOf")));
    // Stack frames are written as module plus offset, so the test program's own frames must appear
    // in this form.
    EXPECT_TRUE(text.contains(QStringLiteral(" test_platform+0x"))) << text.toStdString();
    EXPECT_TRUE(QString::fromUtf8(child.readAllStandardError())
                    .contains(QStringLiteral("nobody caught this")));
}

} // namespace
