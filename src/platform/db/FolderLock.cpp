#include "platform/db/FolderLock.h"

#include "platform/db/EngineCode.h"
#include "platform/errors/Exceptions.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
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

bool FolderLock::lockShared(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (::flock(m_fd, LOCK_SH | LOCK_NB) != 0) {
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
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
        return;
    // A refused conversion may have dropped the shared lock; take it again before reporting.
    lockShared(60000);
    inUse(m_path);
}

void FolderLock::makeShared(int timeoutMs)
{
    if (m_fd >= 0)
        lockShared(timeoutMs);
}

void FolderLock::takeOver(FolderLock &other) noexcept
{
    std::swap(m_fd, other.m_fd);
    std::swap(m_path, other.m_path);
}

void FolderLock::release()
{
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
}

} // namespace db
