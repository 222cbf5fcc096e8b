/*
 * Tests how the exception filter treats each error kind, and how a guarded application routes
 * exceptions to it. The first test hands FilterKnownExceptions one exception pointer at a time and
 * uses scripted dialogs to check the result: known error kinds and out-of-memory produce one error
 * box, while every other case stays unhandled and shows nothing. The second test reruns this
 * program as a child process with KES_GUARD_CHILD set. In the child, a static initializer throws
 * from a click slot, a timer and an event handler, prints the boxes and crash reports it saw, and
 * exits before any test runs.
 */
#include "foundation/ExceptionFilterUnit.h"

#include "ScriptedDialogs.h"
#include "platform/errors/Guard.h"
#include "platform/ini/ProfileFile.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

using testing_support::ScopedScriptedDialogs;

// Started with KES_GUARD_CHILD set, this test program becomes a small application with the guard
// and the filter installed, throws from a mouse click's slot, a timer and an event handler, and
// prints what the user would have seen before it ends (before any test runs).
class Thrower : public QObject
{
public:
    // Only QEvent::User, the event the child posts, throws; every other event type falls through
    // to QObject's own handling.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw err::GeneralError(QStringLiteral("broken handler"));
        return QObject::event(e);
    }
};

// Runs during static initialization, before gtest's main; without the variable it returns false
// and the ordinary test program goes on.
[[maybe_unused]] const bool guardChild = [] {
    if (qEnvironmentVariableIsEmpty("KES_GUARD_CHILD"))
        return false;
    // QApplication keeps references to argc and argv for its whole lifetime, so they must outlive
    // this lambda's locals and are static.
    static int argc = 1;
    static char name[] = "guard-child";
    static char *argv[] = {name, nullptr};
    err::GuardedApplication app(argc, argv);
    RegisterExceptionFilter();
    QStringList crashes;
    // Kinds the filter does not claim reach this presenter instead of a box; each report is stored
    // as type|message for the CRASHES line.
    err::setCrashReportPresenter([&](const err::CrashReport &report) {
        crashes << report.type + QLatin1Char('|') + report.message;
    });
    ScopedScriptedDialogs dialogs;

    QPushButton button(QStringLiteral("Save"));
    button.resize(80, 30);
    button.show();
    QObject::connect(&button, &QPushButton::clicked, [] {
        throw err::ConversionError(QStringLiteral("'12x' is not a valid integer value"));
    });
    const QPointF centre(40, 15);
    // A press and release at the button's centre, half of 80 by 30, make QPushButton emit clicked,
    // and its slot throws a conversion error.
    QMouseEvent press(QEvent::MouseButtonPress, centre, button.mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, button.mapToGlobal(centre),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&button, &press);
    QCoreApplication::sendEvent(&button, &release);

    // A zero delay fires only once exec has started the event loop, so the throw happens inside
    // the guarded loop.
    QTimer::singleShot(0, [] { throw err::EngineError(9729, QStringLiteral("Key violation")); });
    Thrower thrower;
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    // The quit timer is the last thing queued, after the zero-delay timer and the posted event, so
    // both are delivered before the loop ends.
    QTimer::singleShot(20, &app, &QCoreApplication::quit);
    QCoreApplication::exec();

    const QString out
        = QStringLiteral("BOXES %1\nCRASHES %2\n")
              .arg(dialogs->texts().join(QLatin1Char(';')), crashes.join(QLatin1Char(';')));
    // The _exit that follows skips static destructors and gtest entirely, so stdout must be
    // flushed here or the printed lines could be lost.
    std::fputs(out.toUtf8().constData(), stdout);
    std::fflush(stdout);
    ::_exit(0);
}();

// One input to the filter: a label for the trace, the exception (possibly an empty pointer), and
// whether the filter should claim it.
struct FilterCase
{
    const char *what;
    std::exception_ptr exception;
    bool handled;
};

class ExceptionFilterTest : public ::testing::Test
{
protected:
    ScopedScriptedDialogs dialogs;
};

TEST_F(ExceptionFilterTest, ShowsTheKnownKindsAndLeavesTheRestToTheCrashReport)
{
    const QString text = QStringLiteral("message of the error");
    // The nine handled kinds come first; a general error, an ini write error, a standard
    // exception, a thrown int and an empty pointer must all stay unhandled.
    const std::vector<FilterCase> cases = {
        {"masked edit", std::make_exception_ptr(err::MaskEditError(text)), true},
        {"data set", std::make_exception_ptr(err::DataSetError(text)), true},
        {"engine", std::make_exception_ptr(err::EngineError(9729, text)), true},
        {"socket", std::make_exception_ptr(err::SocketError(text)), true},
        {"printer", std::make_exception_ptr(err::PrinterError(text)), true},
        {"parser", std::make_exception_ptr(err::ParserError(text)), true},
        {"file create", std::make_exception_ptr(err::FileCreateError(text)), true},
        {"file open", std::make_exception_ptr(err::FileOpenError(text)), true},
        {"conversion", std::make_exception_ptr(err::ConversionError(text)), true},
        {"general", std::make_exception_ptr(err::GeneralError(text)), false},
        {"ini write", std::make_exception_ptr(ini::WriteError(text)), false},
        {"standard", std::make_exception_ptr(std::runtime_error("x")), false},
        {"not an exception class", std::make_exception_ptr(42), false},
        {"none", std::exception_ptr(), false},
    };
    for (const FilterCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared each round, so the boxes counted below belong to this case alone.
        dialogs->clear();
        bool handled = false;
        FilterKnownExceptions(c.exception, handled);
        EXPECT_EQ(handled, c.handled);
        if (!c.handled) {
            EXPECT_TRUE(dialogs->shown().empty());
            continue;
        }
        ASSERT_EQ(dialogs->shown().size(), 1u);
        EXPECT_EQ(dialogs->shown()[0].caption, QStringLiteral("Error..."));
        EXPECT_EQ(dialogs->shown()[0].text, text);
        EXPECT_EQ(dialogs->shown()[0].icon, ui::Icon::Error);
        EXPECT_EQ(dialogs->shown()[0].buttons, ui::Buttons::Ok);
    }

    dialogs->clear();
    bool handled = false;
    // bad_alloc is also claimed, but the box shows a fixed text rather than the exception's
    // message.
    FilterKnownExceptions(std::make_exception_ptr(std::bad_alloc()), handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(dialogs->texts(), QStringList {QStringLiteral("Out of memory")});
}

TEST(GuardedApplication, RoutesExceptionsFromSlotsTimersAndHandlersThroughTheFilter)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KES_GUARD_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    // The child is this same test binary; the offscreen platform lets it show the button without a
    // display.
    child.start(QCoreApplication::applicationFilePath(), {});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    // Only the click and the timer produce boxes; the event handler's general error goes to the
    // crash report under its type name.
    EXPECT_EQ(QString::fromUtf8(child.readAllStandardOutput()),
              QStringLiteral("BOXES '12x' is not a valid integer value;Key violation\n"
                             "CRASHES err::ErrorOf<(err::Kind)9>|broken handler\n"));
}

} // namespace
