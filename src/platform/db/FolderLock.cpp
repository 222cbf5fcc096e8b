#include "platform/db/FolderLock.h"

#include "platform/db/EngineCode.h"
#include "platform/errors/Exceptions.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

namespace db {

namespace {

[[noreturn]] void inUse(const QString &path)
{
    throw err::EngineError(EngineCode::InUse,
                           QStringLiteral("The data folder of '%1' is in use by another copy of "
                                          "the program and cannot be opened exclusively")
                               .arg(path));
}

} // namespace

FolderLock::~FolderLock()
{
    release();
}

bool FolderLock::setLock(short type) const
{
    struct flock request
    {
    };
    request.l_type = type;
    request.l_whence = SEEK_SET;
    request.l_start = 0;
    request.l_len = 0; // the whole file
    return ::fcntl(m_fd, F_OFD_SETLK, &request) == 0;
}

void FolderLock::acquireShared(const QString &path, int timeoutMs)
{
    release();
    m_path = path;
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0)
        throw err::EngineError(EngineCode::CannotOpen,
                               QStringLiteral("Cannot open the lock file '%1'").arg(path));
    QElapsedTimer timer;
    timer.start();
    while (!setLock(F_RDLCK)) {
        if (timer.elapsed() >= timeoutMs) {
            release();
            inUse(path);
        }
        QThread::msleep(20);
    }
}

void FolderLock::makeExclusive()
{
    if (m_exclusiveDepth > 0) {
        ++m_exclusiveDepth;
        return;
    }
    if (setLock(F_WRLCK)) {
        m_exclusiveDepth = 1;
        return;
    }
    // The refused conversion left the shared lock in place; asking for it again proves it.
    if (!setLock(F_RDLCK))
        throw err::EngineError(EngineCode::InUse,
                               QStringLiteral("The lock on '%1' was lost").arg(m_path));
    inUse(m_path);
}

void FolderLock::makeShared()
{
    if (m_fd < 0 || m_exclusiveDepth == 0 || --m_exclusiveDepth > 0)
        return;
    // Turning an exclusive lock into a shared one cannot conflict with anyone.
    if (!setLock(F_RDLCK))
        throw err::EngineError(EngineCode::InUse,
                               QStringLiteral("The lock on '%1' was lost").arg(m_path));
}

void FolderLock::takeOver(FolderLock &other) noexcept
{
    std::swap(m_fd, other.m_fd);
    std::swap(m_path, other.m_path);
    std::swap(m_exclusiveDepth, other.m_exclusiveDepth);
}

void FolderLock::release()
{
    if (m_fd >= 0) {
        // Closing the only descriptor of the open file description releases its lock.
        ::close(m_fd);
        m_fd = -1;
        m_exclusiveDepth = 0;
    }
}

} // namespace db
