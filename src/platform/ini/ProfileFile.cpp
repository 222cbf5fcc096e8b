/*
 * Reads profile files through QFile and writes them with POSIX calls. edit opens the real target
 * and takes an exclusive flock lock with a bounded wait. It then checks that the locked file is
 * still the one at the path, parses its current bytes and applies the change. Only when the text
 * changed does it write a temporary file beside the target and rename it over the target. Reads
 * take no lock, and each write failure becomes a WriteError naming the path.
 */
#include "platform/ini/ProfileFile.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ini {

namespace {

// How long a writer waits for another program's write before it gives up.
constexpr int kLockWaitMs = 10000;
// A lock that stays busy is retried about 1000 times within kLockWaitMs (10000 / 10).
constexpr int kLockPollMs = 10;

// Closes the descriptor, and so releases its lock, on every exit including a throw. Copying is
// deleted so the descriptor is closed only once.
class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd) { }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

[[noreturn]] void fail(const QString &path, const QString &why)
{
    throw WriteError(QStringLiteral("Unable to write to %1: %2").arg(path, why));
}

[[noreturn]] void failErrno(const QString &path)
{
    fail(path, QString::fromLocal8Bit(std::strerror(errno)));
}

bool lockWithin(int fd, int waitMs)
{
    for (int waited = 0;; waited += kLockPollMs) {
        // The non-blocking attempt keeps the wait bounded.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        // Only a lock held elsewhere is waited out; any other error gives up at once.
        if (errno != EWOULDBLOCK || waited >= waitMs)
            return false;
        QThread::msleep(kLockPollMs);
    }
}

QByteArray readAll(int fd, const QString &path)
{
    QByteArray bytes;
    char buffer[8192];
    // Reads from the start whatever the descriptor's position.
    if (::lseek(fd, 0, SEEK_SET) < 0)
        failErrno(path);
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failErrno(path);
        if (n == 0)
            return bytes;
        bytes.append(buffer, n);
    }
}

void writeAll(int fd, const QByteArray &bytes, const QString &path)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // write may take fewer bytes than asked, so the loop continues from where it stopped.
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failErrno(path);
        p += n;
        left -= n;
    }
}

// Writes `bytes` to a new file next to `target` and renames it over `target`.
void replaceFile(const QByteArray &target, mode_t mode, const QByteArray &bytes,
                 const QString &path)
{
    const qsizetype slash = target.lastIndexOf('/');
    // Example: /etc/app.ini gives /etc/.app.ini.XXXXXX. With no '/', slash is -1 and the pattern
    // is ".app.ini.XXXXXX". The temporary file shares the target's folder, so the rename stays on
    // one file system.
    QByteArray pattern = target.left(slash + 1) + '.' + target.mid(slash + 1) + ".XXXXXX";
    const int tmp = ::mkstemp(pattern.data());
    if (tmp < 0)
        failErrno(path);
    Fd tmpFd(tmp);
    try {
        // mkstemp creates the file owner-only, so the old file's permission bits are copied over.
        if (::fchmod(tmp, mode & 07777) != 0)
            failErrno(path);
        writeAll(tmp, bytes, path);
        // Flushed before the rename, so the name never points at data that has not reached the
        // disk.
        if (::fsync(tmp) != 0)
            failErrno(path);
        if (::rename(pattern.constData(), target.constData()) != 0)
            failErrno(path);
    } catch (...) {
        ::unlink(pattern.constData());
        // On any failure the temporary file is unlinked, and the same exception goes on to the
        // caller.
        throw;
    }
}

} // namespace

ProfileFile::ProfileFile(const QString &path) : m_path(path) { }

ProfileDocument ProfileFile::load() const
{
    QFile file(m_path);
    // A missing or unreadable file reads as an empty document, so every key gives its default.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ProfileDocument::parse(file.readAll());
}

QString ProfileFile::readString(const QString &section, const QString &key,
                                const QString &defaultValue) const
{
    return load().readString(section, key, defaultValue);
}

int ProfileFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    return load().readInteger(section, key, defaultValue);
}

bool ProfileFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return load().readBool(section, key, defaultValue);
}

bool ProfileFile::valueExists(const QString &section, const QString &key) const
{
    return load().valueExists(section, key);
}

void ProfileFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // Checked before the file is opened, so a name or value that cannot be stored leaves the file
    // untouched.
    const QString why = ProfileDocument::cannotStore(section, key, value);
    if (!why.isEmpty())
        fail(m_path, why);
    edit(true, [&](ProfileDocument &doc) { return doc.writeString(section, key, value); });
}

void ProfileFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void ProfileFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void ProfileFile::deleteKey(const QString &section, const QString &key)
{
    // Without create, deleting from a missing file does not create it.
    edit(false, [&](ProfileDocument &doc) { return doc.deleteKey(section, key); });
}

void ProfileFile::edit(bool create, const std::function<bool(ProfileDocument &)> &change)
{
    // Replace the file a symbolic link points to, not the link.
    const QFileInfo info(m_path);
    // A dangling link is used as given.
    const QString real = info.isSymLink() && info.exists() ? info.canonicalFilePath() : m_path;
    const QByteArray target = QFile::encodeName(real);

    // The lock lives on the file itself. A writer that waited may hold the lock of a file that
    // another writer has meanwhile replaced; it notices by the changed inode and locks anew.
    for (;;) {
        // O_CLOEXEC keeps the descriptor, and its lock, out of child processes.
        Fd fd(::open(target.constData(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0666));
        // A missing file without create means there is nothing to change.
        if (fd.get() < 0 && !create && errno == ENOENT)
            return;
        if (fd.get() < 0)
            failErrno(m_path);
        if (!lockWithin(fd.get(), kLockWaitMs))
            fail(m_path, QStringLiteral("the file is locked by another program"));
        struct stat locked
        {
        };
        struct stat current
        {
        };
        if (::fstat(fd.get(), &locked) != 0)
            failErrno(m_path);
        // If the path is gone or now names another file, the lock guards a stale file, so the loop
        // closes it and starts over.
        if (::stat(target.constData(), &current) != 0 || current.st_ino != locked.st_ino
            || current.st_dev != locked.st_dev)
            continue;

        // Read under the lock, so keys that an earlier writer just stored are kept.
        ProfileDocument doc = ProfileDocument::parse(readAll(fd.get(), m_path));
        // locked.st_mode carries the old file's permissions over to the replacement.
        if (change(doc))
            replaceFile(target, locked.st_mode, doc.serialize(), m_path);
        return;
    }
}

} // namespace ini
