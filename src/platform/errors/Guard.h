#pragma once

#include "platform/errors/CrashReporter.h"

#include <QApplication>

#include <utility>

// Every event handler and slot of the program runs through the guard: an exception that escapes
// it goes to the program's error handlers (and, when none handles it, to the crash report)
// instead of unwinding through Qt, which cannot carry exceptions.
namespace err {

// Runs `f`; an escaping exception is reported. True when `f` ran to its end.
template<typename F> bool guarded(F &&f) noexcept
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        reportException(std::current_exception());
        return false;
    }
}

// Wraps a lambda (say, one connected to a signal) so that each call runs guarded.
template<typename F> auto guard(F f)
{
    return [f = std::move(f)](auto &&...args) mutable {
        guarded([&] { f(std::forward<decltype(args)>(args)...); });
    };
}

// The program's application object: every event, and so every slot and handler run from the
// event loop, is delivered through the guard.
class GuardedApplication : public QApplication
{
public:
    GuardedApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace err
