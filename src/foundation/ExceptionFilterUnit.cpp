/*
 * Rethrows the captured exception to sort it by type. A KesError of a listed kind, or bad_alloc,
 * gets an error box and sets handled; anything else leaves handled untouched for the crash
 * reporter.
 */
#include "foundation/ExceptionFilterUnit.h"

#include "platform/errors/CrashReporter.h"
#include "platform/errors/Exceptions.h"
#include "platform/ui/DialogService.h"

#include <new>

namespace {

bool isKnownKind(err::Kind kind)
{
    switch (kind) {
    case err::Kind::MaskEdit:
    case err::Kind::DataSet:
    case err::Kind::Engine:
    case err::Kind::Socket:
    case err::Kind::Printer:
    case err::Kind::Parser:
    case err::Kind::FileCreate:
    case err::Kind::FileOpen:
    case err::Kind::Conversion:
        return true;
    case err::Kind::General:
        return false;
    }
    // This is reached only for a Kind value outside the enumerators, which counts as unknown.
    return false;
}

void showError(const QString &message)
{
    ui::dialogs().messageBox(message, QStringLiteral("Error..."), ui::Icon::Error, ui::Buttons::Ok);
}

} // namespace

void FilterKnownExceptions(std::exception_ptr exception, bool &handled)
{
    if (!exception)
        return;
    try {
        std::rethrow_exception(exception);
    } catch (const err::KesError &e) {
        if (isKnownKind(e.kind())) {
            showError(e.message());
            handled = true;
        }
    } catch (const std::bad_alloc &) {
        // The out-of-memory text is fixed and untranslated, so showing it needs no lookup.
        showError(QStringLiteral("Out of memory"));
        handled = true;
    } catch (...) {
        // Any other exception goes on to the crash report.
    }
}

void RegisterExceptionFilter()
{
    err::registerExceptionHandler(FilterKnownExceptions);
}
