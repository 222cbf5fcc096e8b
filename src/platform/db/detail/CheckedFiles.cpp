/*
 * Keeps a process-wide map, guarded by one mutex, from a database file's path to the stamp it had
 * when it passed the whole-file check. A caller reads the file's current stamp with stampOf and
 * asks passedCheck whether it still matches. rememberPassed and forgetPassed add and drop entries.
 * After this process's own writes, rememberOwnWrites bumps the file's modification time and
 * records the new stamp, so the next connection can skip the check.
 */
#include "platform/db/detail/CheckedFiles.h"

#include <QFile>
#include <QHash>

#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>

namespace db::detail {

namespace {

std::mutex passedMutex;

QHash<QString, FileStamp> &passedFiles()
{
    // Created on first use, so the map exists before any caller needs it regardless of static
    // initialisation order.
    static QHash<QString, FileStamp> files;
    return files;
}

qint64 nanoseconds(const timespec &time)
{
    // Folds a timespec into one count, e.g. 2 s and 5 ns give 2000000005, so two stamps compare as
    // plain integers.
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

std::optional<FileStamp> stampOf(const QString &path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileStamp {quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
                      nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
}

bool passedCheck(const QString &path, const FileStamp &stamp)
{
    const std::lock_guard guard(passedMutex);
    const auto it = passedFiles().constFind(path);
    return it != passedFiles().constEnd() && *it == stamp;
}

void rememberPassed(const QString &path, const FileStamp &stamp)
{
    const std::lock_guard guard(passedMutex);
    passedFiles().insert(path, stamp);
}

void forgetPassed(const QString &path)
{
    const std::lock_guard guard(passedMutex);
    passedFiles().remove(path);
}

void rememberOwnWrites(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info
    {
    };
    // A file that can no longer be stat'ed loses its entry, so its next connection runs the whole
    // check.
    if (::stat(name.constData(), &info) != 0) {
        forgetPassed(path);
        return;
    }
    // UTIME_OMIT leaves the access time alone; the modification time is the current one plus one
    // nanosecond.
    timespec times[2] = {{0, UTIME_OMIT}, info.st_mtim};
    // Carries into the seconds, e.g. 7.999999999 s becomes 8.000000000 s.
    if (++times[1].tv_nsec == 1'000'000'000) {
        times[1].tv_nsec = 0;
        ++times[1].tv_sec;
    }
    // The stamp is read after the times are set, because setting them also moves the change time
    // that the stamp holds.
    const std::optional<FileStamp> marked
        = ::utimensat(AT_FDCWD, name.constData(), times, 0) == 0 ? stampOf(path) : std::nullopt;
    // A file system that keeps coarser times loses the mark; a later write in the same instant
    // would then pass unseen, so such a file is checked again.
    if (marked && marked->modifiedNs == nanoseconds(times[1]))
        rememberPassed(path, *marked);
    else
        forgetPassed(path);
}

} // namespace db::detail
