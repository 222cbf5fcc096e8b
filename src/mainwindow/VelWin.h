#pragma once

#include <QString>

// Start-up's named marks of a running copy, `Name` and the same name in the global namespace.
// Nothing in the program ever looks for them and further copies start and run normally, so on
// this platform no process-wide object is made.
void CreateRunningMutexes(const QString &Name);
