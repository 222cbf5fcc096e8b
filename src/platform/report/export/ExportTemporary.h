#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The hidden temporary files and folders that exports write beside their targets: a name like
// ".Class list.pdf.1f2e3d4c.kestrova.tmp", held under an exclusive lock (flock) for as long as an
// export writes it, so that a later export can tell what a killed one left behind.
namespace report {

// A hidden name beside `path` that no file has yet, encoded for the system calls; it keeps at
// most 100 bytes of the target's name, cut between two characters.
QByteArray hiddenTemporaryName(const QString &path);
// Takes the exclusive lock on an open file or folder, without waiting; false when another holds
// it or the file system has no locks.
bool lockExclusively(int fd);
// Removes the hidden temporary files and folders of exports in the folder of `path` that belong
// to this user and that no running export holds: what killed exports left there, and what
// earlier versions of the program left beside `path` itself (".Class list.pdf.1f2e3d4c.tmp").
// Of a series killed while it put its files in place, the files it had moved aside go back
// where no newer file took their place; only the series' own files are removed.
void removeExportLeftovers(const QString &path);

// What a series records in its hidden folder, before it moves any file, for each file it puts
// in place: the file's number, the identity (device and inode) of the file it puts there, and
// the target's name in the folder that holds the hidden folder.
struct SeriesPlanEntry
{
    qint64 index = 0;
    quint64 device = 0;
    quint64 inode = 0;
    QByteArray target; // encoded file name
};

// The plan's name in the series' folder, and the name it takes once every file is in place.
extern const char *const kSeriesPlanName;
extern const char *const kSeriesPlacedName;
// The name under which the series' folder keeps the file that target `index` replaces.
QByteArray seriesAsideName(qsizetype index);
QByteArray writeSeriesPlan(const QList<SeriesPlanEntry> &plan);
// The entries of a plan's text; lines that are not whole entries are left out.
QList<SeriesPlanEntry> readSeriesPlan(const QByteArray &text);
// Removes from the open series folder `fd` the files a series makes there; the plan stays while
// a moved-aside file is left in it.
void removeSeriesFiles(int fd);

} // namespace report
