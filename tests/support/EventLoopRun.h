#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include <functional>

namespace testing_support {

// Runs the program's event loop, set up as the program sets it (closing the last window does not
// end it), with `steps` playing the user inside it: they open, use and close the program's
// windows. The loop must still be running a moment after the steps; true when it was. A loop that
// never gets there ends after half a minute and gives false.
inline bool RunInEventLoop(const std::function<void()> &steps)
{
    const bool quitOnClose = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    bool aliveAfterSteps = false;
    QTimer::singleShot(0, [&] {
        steps();
        // Gives a quit that closing a window might have asked for time to end the loop first.
        QTimer::singleShot(200, [&] {
            aliveAfterSteps = true;
            QCoreApplication::quit();
        });
    });
    // Scoped, so that it cannot end a later test's loop.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::quit(); });
    guard.start(30000);
    QApplication::exec();
    QApplication::setQuitOnLastWindowClosed(quitOnClose);
    return aliveAfterSteps;
}

} // namespace testing_support
