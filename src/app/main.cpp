#include "foundation/ExceptionFilterUnit.h"
#include "platform/errors/Guard.h"
#include "platform/os/Folders.h"

#include <QMainWindow>

int main(int argc, char **argv)
{
    err::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrova"));
    err::installTerminateHandler(os::tempDir());
    RegisterExceptionFilter();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kestrova"));
    window.show();
    return QApplication::exec();
}
