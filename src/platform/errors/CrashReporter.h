#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <vector>

// What happens to an exception that no code of the program caught: the registered handlers see it
// first and may mark it handled; when none does, the crash report is shown.
namespace err {

// A handler of escaping exceptions. `exception` may be empty; setting `handled` to true ends the
// reporting of that exception.
using ExceptionHandler = std::function<void(std::exception_ptr exception, bool &handled)>;

// Adds a handler; handlers are asked in the order of registration and stay for the whole run.
void registerExceptionHandler(ExceptionHandler handler);

struct CrashReport
{
    QString time; // when it was reported, ISO form
    QString message; // the exception's message
    QString type; // the exception's type
    QString stackTrace; // where it was raised, when known, else where it was reported
    // The whole report as it is shown and saved.
    QString text() const;
};

// The report of `exception`; `frames` is the stack to show when the exception carries none.
CrashReport makeCrashReport(std::exception_ptr exception, const std::vector<void *> &frames);

// Shows a crash report: written to the standard error until a program with windows installs
// the crash report dialog (platform/ui) or a test installs a presenter of its own.
using CrashReportPresenter = std::function<void(const CrashReport &)>;
CrashReportPresenter setCrashReportPresenter(CrashReportPresenter presenter);

// Hands an exception that reached the top level to the handlers and, when none handled it, to
// the crash report. Never throws.
void reportException(std::exception_ptr exception) noexcept;

// On std::terminate (an exception that escaped everything, or a broken noexcept) the report is
// written to a new file in `reportFolder` and to the standard error before the process aborts.
void installTerminateHandler(const QString &reportFolder);

} // namespace err
