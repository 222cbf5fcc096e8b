#include "platform/db/FolderLock.h"

#include "platform/db/EngineCode.h"
#include "platform/errors/Exceptions.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

// The locks are open-file-description record locks over the whole file. Unlike flock, their
// conversion is atomic: a refused exclusive request leaves the shared lock exactly as it was, so
// two copies asking at the same moment are both refused and neither ever drops its shared lock.
// Each FolderLock opens the file itself, so two connections of one process exclude each other as
// two processes do.
namespace db {

namespace {

[[noreturn]] void inUse(const QString &path)
{
    throw err::EngineError(EngineCode::InUse,
                           QStringLiteral("The data folder of '%1' is in use by another copy of "
                                          "the program and cannot be opened exclusively")
                               .arg(path));
}

[[noreturn]] void lost(const QString &path)
{
    throw err::EngineError(EngineCode::InUse,
                           QStringLiteral("The lock on '%1' was lost").arg(path));
}

// One request, without waiting, for a lock of `type` (F_RDLCK or F_WRLCK) over the whole file.
bool setLock(int fd, short type)
{
    struct flock request
    {
    };
    request.l_type = type;
    request.l_whence = SEEK_SET;
    request.l_start = 0;
    request.l_len = 0; // up to the end of the file, however long it grows
    return ::fcntl(fd, F_OFD_SETLK, &request) == 0;
}

} // namespace

FolderLock::~FolderLock()
{
    release();
}

bool FolderLock::lockShared(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!setLock(m_fd, F_RDLCK)) {
        if (timer.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

void FolderLock::acquireShared(const QString &path, int timeoutMs)
{
    release();
    m_path = path;
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0)
        throw err::EngineError(EngineCode::CannotOpen,
                               QStringLiteral("Cannot open the lock file '%1'").arg(path));
    if (!lockShared(timeoutMs)) {
        release();
        inUse(path);
    }
}

void FolderLock::makeExclusive()
{
    if (setLock(m_fd, F_WRLCK))
        return;
    // The refused conversion kept the shared lock; asking for it again proves that it is held.
    if (!setLock(m_fd, F_RDLCK))
        lost(m_path);
    inUse(m_path);
}

void FolderLock::makeShared(int)
{
    // Turning a held exclusive lock into a shared one conflicts with no one, so it never waits.
    if (m_fd >= 0 && !setLock(m_fd, F_RDLCK))
        lost(m_path);
}

void FolderLock::takeOver(FolderLock &other) noexcept
{
    std::swap(m_fd, other.m_fd);
    std::swap(m_path, other.m_path);
}

void FolderLock::release()
{
    if (m_fd >= 0) {
        // Closing the only descriptor of the open file description releases its lock.
        ::close(m_fd);
        m_fd = -1;
    }
}

} // namespace db
