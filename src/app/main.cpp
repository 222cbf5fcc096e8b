/*
 * Starts the application: tunes the allocator, builds the guarded application object and names it,
 * installs the terminate handler and crash report dialog, registers the exception filter and
 * records commands, then runs the main window and returns its exit code.
 */
#include "foundation/ExceptionFilterUnit.h"
#include "mainwindow/Kestrova.h"
#include "platform/errors/Guard.h"
#include "platform/os/Allocator.h"
#include "platform/os/Folders.h"
#include "platform/ui/CrashReportDialog.h"
#include "records/RecordsCommands.h"

int main(int argc, char **argv)
{
    os::tuneAllocator();
    err::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrova"));
    err::installTerminateHandler(os::tempDir());
    ui::installCrashReportDialog();
    RegisterExceptionFilter();
    RegisterRecordsCommands();
    return RunKestrova();
}
