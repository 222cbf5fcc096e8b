#pragma once

#include <QByteArray>
#include <QString>

// The hidden temporary files and folders that exports write beside their targets: a name like
// ".Class list.pdf.1f2e3d4c.kestrova.tmp", held under an exclusive lock (flock) for as long as an
// export writes it, so that a later export can tell what a killed one left behind.
namespace report {

// A hidden name beside `path` that no file has yet, encoded for the system calls.
QByteArray hiddenTemporaryName(const QString &path);
// Takes the exclusive lock on an open file or folder, without waiting; false when another holds
// it or the file system has no locks.
bool lockExclusively(int fd);
// Removes the hidden temporary files and folders of exports in the folder of `path` that belong
// to this user and that no running export holds: what killed exports left there, and what
// earlier versions of the program left beside `path` itself (".Class list.pdf.1f2e3d4c.tmp").
void removeExportLeftovers(const QString &path);

} // namespace report
