/*
 * Sends exceptions that reach the top level to the registered handlers or to a crash report, and
 * on std::terminate writes a report to the standard error and to a file before aborting. The
 * handlers, the presenter and the terminate report folder are function-local statics that last for
 * the whole run. reportException asks the handlers in order and builds a report only when none of
 * them handled the exception. makeCrashReport rethrows the exception so that describeCurrent can
 * read its type, its message and, for a KesError, the stack where it was raised.
 */
#include "platform/errors/CrashReporter.h"

#include "platform/errors/Exceptions.h"
#include "platform/errors/StackTrace.h"

#include <QDateTime>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <new>
#include <vector>

namespace err {

namespace {

// Kept in registration order, because reportException walks the vector front to back.
std::vector<ExceptionHandler> &handlers()
{
    static std::vector<ExceptionHandler> list;
    return list;
}

CrashReportPresenter &presenter()
{
    // The default presenter writes the report as UTF-8 to the standard error. The text already
    // ends with a newline.
    static CrashReportPresenter current = [](const CrashReport &report) {
        const QByteArray text = report.text().toUtf8();
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    };
    return current;
}

QString &terminateReportFolder()
{
    static QString folder;
    return folder;
}

// Message, type and throw-site stack of the exception being handled in the calling catch block.
void describeCurrent(CrashReport &report, std::vector<void *> &frames)
{
    report.type = demangled(abi::__cxa_current_exception_type()
                                ? abi::__cxa_current_exception_type()->name()
                                : nullptr);
    try {
        // The bare rethrow lets the catch clauses pick the exception by type. It needs an active
        // catch block, which makeCrashReport provides.
        throw;
    } catch (const KesError &e) {
        report.message = e.message();
        // A KesError's own stack, which only kind General records, replaces the frames the caller
        // passed in.
        if (!e.raisedAt().empty())
            frames = e.raisedAt();
    } catch (const std::exception &e) {
        report.message = QString::fromLocal8Bit(e.what());
    } catch (...) {
        report.message = QStringLiteral("(an exception that carries no message)");
    }
}

[[noreturn]] void onTerminate()
{
    // The current exception may be empty here, for example after a terminate without an exception.
    // makeCrashReport reports that case as ending without one.
    const CrashReport report = makeCrashReport(std::current_exception(), captureStack());
    const QByteArray text = report.text().toUtf8();
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    std::fputc('\n', stderr);
    const QString name = QStringLiteral("Kestrova-crash-%1.txt")
                             .arg(QDateTime::currentDateTime().toString(
                                 QStringLiteral("yyyy-MM-dd_hh-mm-ss-zzz")));
    QFile file(terminateReportFolder() + QLatin1Char('/') + name);
    // NewOnly refuses a file that already exists. The report is announced only after a complete
    // write; otherwise it stays only on the standard error.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(text) == text.size()) {
        file.close();
        std::fprintf(stderr, "The report was saved to %s\n",
                     QFile::encodeName(file.fileName()).constData());
    }
    std::abort();
}

} // namespace

void registerExceptionHandler(ExceptionHandler handler)
{
    handlers().push_back(std::move(handler));
}

QString CrashReport::text() const
{
    return QStringLiteral("Kestrova crash report\n"
                          "Time: %1\n"
                          "Exception: %2\n"
                          "Type: %3\n"
                          "Stack trace:\n%4\n")
        .arg(time, message, type, stackTrace);
}

CrashReport makeCrashReport(std::exception_ptr exception, const std::vector<void *> &frames)
{
    CrashReport report;
    report.time = QDateTime::currentDateTime().toString(Qt::ISODate);
    // Copied so that describeCurrent can replace it with the exception's own stack.
    std::vector<void *> stack = frames;
    if (exception) {
        try {
            std::rethrow_exception(exception);
        } catch (...) {
            describeCurrent(report, stack);
        }
    } else {
        report.message = QStringLiteral("The program was ended without an exception.");
        report.type = QStringLiteral("(none)");
    }
    report.stackTrace = describeStack(stack);
    return report;
}

CrashReportPresenter setCrashReportPresenter(CrashReportPresenter replacement)
{
    // The previous presenter ends up in `replacement` and is returned, so the caller can restore
    // it.
    std::swap(presenter(), replacement);
    return replacement;
}

void reportException(std::exception_ptr exception) noexcept
{
    try {
        bool handled = false;
        for (const ExceptionHandler &handler : handlers()) {
            // The first handler that sets handled to true ends the reporting; later handlers are
            // not asked.
            handler(exception, handled);
            if (handled)
                return;
        }
        // An empty exception that no handler took is dropped without a report.
        if (exception)
            presenter()(makeCrashReport(exception, captureStack()));
    } catch (const std::bad_alloc &) {
        std::fputs("Kestrova: out of memory while reporting an error\n", stderr);
    } catch (...) {
        // A failing handler or report dialog leaves the first error unreported; the program
        // continues rather than ending in std::terminate.
        std::fputs("Kestrova: an error occurred while reporting an error\n", stderr);
    }
}

void installTerminateHandler(const QString &reportFolder)
{
    terminateReportFolder() = reportFolder;
    // Replaces any earlier terminate handler. The folder is read only when onTerminate runs.
    std::set_terminate(onTerminate);
}

} // namespace err
