#include "platform/report/export/ExportFile.h"

#include "platform/errors/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace report {
namespace {

WriteCall writeCall = &::write;

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void cannotCreate(const QString &path, const QString &reason)
{
    throw err::FileCreateError(QStringLiteral("Cannot create file %1. %2").arg(path, reason));
}

// A name beside `path` that no file has yet, opened for writing.
int createTemporary(const QString &path, QByteArray &name)
{
    const QFileInfo info(path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = QFile::encodeName(info.dir().filePath(
            QStringLiteral(".%1.%2.tmp")
                .arg(info.fileName())
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

void setWriteCallForTests(WriteCall call)
{
    writeCall = call ? call : &::write;
}

ExportFile::ExportFile(const QString &path) : m_path(path)
{
    m_fd = createTemporary(path, m_temporary);
    if (m_fd < 0)
        failWithErrno(errno);
    // A replaced file keeps its permissions.
    struct stat target;
    if (::stat(QFile::encodeName(path).constData(), &target) == 0)
        ::fchmod(m_fd, target.st_mode & 07777);
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

ExportFile::~ExportFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_committed)
        ::unlink(m_temporary.constData());
}

void ExportFile::failWithErrno(int error) const
{
    cannotCreate(m_path, systemReason(error));
}

void ExportFile::fail(const QString &reason) const
{
    cannotCreate(m_path, m_failure.isEmpty() ? reason : m_failure);
}

qint64 ExportFile::writeData(const char *data, qint64 size)
{
    if (!m_failure.isEmpty() || m_fd < 0)
        return -1;
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = writeCall(m_fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_failure = systemReason(n < 0 ? errno : ENOSPC);
            setErrorString(m_failure);
            return -1;
        }
        done += n;
    }
    return done;
}

void ExportFile::finish()
{
    if (!m_failure.isEmpty())
        fail(m_failure);
    QIODevice::close();
    const int fd = m_fd;
    m_fd = -1;
    // Some file systems report a full disk only when the data reaches it.
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        failWithErrno(error);
    }
    if (::close(fd) != 0)
        failWithErrno(errno);
}

void ExportFile::replaceTarget()
{
    if (::rename(m_temporary.constData(), QFile::encodeName(m_path).constData()) != 0)
        failWithErrno(errno);
    m_committed = true;
}

void ExportFile::commit()
{
    finish();
    replaceTarget();
}

ExportFile &ExportSeries::add(const QString &path)
{
    m_files.push_back(std::make_unique<ExportFile>(path));
    return *m_files.back();
}

void ExportSeries::commit()
{
    for (const auto &file : m_files)
        file->finish();
    for (const auto &file : m_files)
        file->replaceTarget();
}

} // namespace report
