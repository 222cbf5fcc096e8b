/*
 * Defines the start-up mark as a function that ignores its argument.
 */
#include "mainwindow/VelWin.h"

void CreateRunningMutexes(const QString &) { }
