/*
 * Delivers every Qt event through guarded, so an exception thrown by a receiver is reported.
 */
#include "platform/errors/Guard.h"

namespace err {

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) { }

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    // Stays false when the receiver threw.
    bool result = false;
    guarded([&] { result = QApplication::notify(receiver, event); });
    return result;
}

} // namespace err
