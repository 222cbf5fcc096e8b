#include "platform/report/export/ExportFile.h"

#include "platform/errors/Exceptions.h"
#include "platform/report/export/ExportTemporary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace report {
namespace {

WriteCall writeCall = &::write;

// Tries for a free hidden name before giving up.
constexpr int kNameAttempts = 100;

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void cannotCreate(const QString &path, const QString &reason)
{
    throw err::FileCreateError(QStringLiteral("Cannot create file %1. %2").arg(path, reason));
}

QString folderOf(const QString &path)
{
    return QFileInfo(path).dir().path();
}

// A hidden file beside `path` that no file has yet, opened for writing, for file systems that
// have no unnamed files.
int createHidden(const QString &path, QByteArray &name)
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        name = hiddenTemporaryName(path);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Gives the unnamed file `fd` a hidden name beside `path`; false, with errno, when it cannot.
bool linkHidden(int fd, const QString &path, QByteArray &name)
{
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        name = hiddenTemporaryName(path);
        if (::linkat(AT_FDCWD, self, AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        // Without /proc a privileged process can still link the file itself.
        if (errno == ENOENT && ::linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0)
            return true;
        if (errno != EEXIST) {
            name.clear();
            return false;
        }
    }
    name.clear();
    errno = EEXIST;
    return false;
}

} // namespace

void setWriteCallForTests(WriteCall call)
{
    writeCall = call ? call : &::write;
}

ExportFile::ExportFile(const QString &path) : m_path(path), m_placeAs(QFile::encodeName(path))
{
    removeExportLeftovers(path);
    create();
}

ExportFile::ExportFile(const QString &path, const QByteArray &placeAs)
    : m_path(path), m_placeAs(placeAs)
{
    create();
}

void ExportFile::create()
{
    const QString placeAs = QFile::decodeName(m_placeAs);
    // An unnamed file vanishes with the program, whenever it ends.
    m_fd = ::open(QFile::encodeName(folderOf(placeAs)).constData(),
                  O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (m_fd < 0)
        m_fd = createHidden(placeAs, m_named);
    if (m_fd < 0)
        failWithErrno(errno);
    // Held until the file is in place, so no other export takes it for a leftover.
    lockExclusively(m_fd);
    // A replaced file keeps its permissions.
    struct stat target;
    if (::stat(QFile::encodeName(m_path).constData(), &target) == 0)
        ::fchmod(m_fd, target.st_mode & 07777);
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

ExportFile::~ExportFile()
{
    if (!m_named.isEmpty())
        ::unlink(m_named.constData());
    if (m_fd >= 0)
        ::close(m_fd);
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

void ExportFile::commit()
{
    if (!m_failure.isEmpty())
        fail(m_failure);
    QIODevice::close();
    // Some file systems report a full disk only when the data reaches it.
    if (::fsync(m_fd) != 0)
        failWithErrno(errno);
    if (m_named.isEmpty() && !linkHidden(m_fd, QFile::decodeName(m_placeAs), m_named))
        failWithErrno(errno);
    if (::rename(m_named.constData(), m_placeAs.constData()) != 0)
        failWithErrno(errno);
    m_named.clear();
    // The data is on the disk and in place; closing can report nothing more.
    ::close(std::exchange(m_fd, -1));
}

ExportSeries::ExportSeries(const QString &firstPath) : m_firstPath(firstPath)
{
    removeExportLeftovers(firstPath);
    for (int attempt = 0; attempt < kNameAttempts && m_folderFd < 0; ++attempt) {
        m_folder = hiddenTemporaryName(firstPath);
        if (::mkdir(m_folder.constData(), 0700) == 0)
            m_folderFd = ::open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        else if (errno != EEXIST)
            break;
    }
    if (m_folderFd < 0)
        cannotCreate(firstPath, systemReason(errno));
    lockExclusively(m_folderFd);
}

ExportSeries::~ExportSeries()
{
    m_current.reset();
    removeSeriesFiles(m_folderFd);
    ::rmdir(m_folder.constData());
    ::close(m_folderFd);
}

void ExportSeries::finishCurrent()
{
    if (!m_current)
        return;
    m_current->commit();
    m_current.reset();
}

ExportFile &ExportSeries::add(const QString &path)
{
    finishCurrent();
    const QByteArray staged = stagedName(m_entries.size());
    m_current.reset(new ExportFile(path, m_folder + '/' + staged));
    m_entries.push_back({path, QFile::encodeName(path), staged, false, false});
    return *m_current;
}

QByteArray ExportSeries::stagedName(std::size_t index)
{
    return "new-" + QByteArray::number(qulonglong(index));
}

void ExportSeries::writePlan()
{
    QList<SeriesPlanEntry> plan;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const Entry &e = m_entries[i];
        struct stat st;
        if (::fstatat(m_folderFd, e.staged.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            cannotCreate(e.path, systemReason(errno));
        plan.push_back({qint64(i), quint64(st.st_dev), quint64(st.st_ino),
                        QFile::encodeName(QFileInfo(e.path).fileName())});
    }
    const QByteArray text = writeSeriesPlan(plan);
    const int fd
        = ::openat(m_folderFd, kSeriesPlanName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        cannotCreate(m_firstPath, systemReason(errno));
    qsizetype done = 0;
    while (done < text.size()) {
        const ssize_t n = writeCall(fd, text.constData() + done, size_t(text.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            ::close(fd);
            cannotCreate(m_firstPath, systemReason(error));
        }
        done += n;
    }
    ::close(fd);
}

void ExportSeries::restore(std::size_t count)
{
    for (std::size_t i = count; i-- > 0;) {
        Entry &e = m_entries[i];
        if (e.aside) {
            if (::renameat(m_folderFd, seriesAsideName(qsizetype(i)).constData(), AT_FDCWD,
                           e.target.constData())
                == 0)
                e.aside = false;
        } else if (e.placed) {
            ::unlink(e.target.constData());
        }
    }
}

void ExportSeries::commit()
{
    finishCurrent();
    // Written before any file moves, so that the next export can put back what a program
    // killed during the renames below had moved aside.
    writePlan();
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        Entry &e = m_entries[i];
        struct stat st;
        // A folder in the way is never moved: the rename below fails on it.
        if (::lstat(e.target.constData(), &st) == 0 && !S_ISDIR(st.st_mode)) {
            if (::renameat(AT_FDCWD, e.target.constData(), m_folderFd,
                           seriesAsideName(qsizetype(i)).constData())
                != 0) {
                const int error = errno;
                restore(i);
                cannotCreate(e.path, systemReason(error));
            }
            e.aside = true;
        }
        if (::renameat(m_folderFd, e.staged.constData(), AT_FDCWD, e.target.constData()) != 0) {
            const int error = errno;
            restore(i + 1);
            cannotCreate(e.path, systemReason(error));
        }
        e.placed = true;
    }
    // Every file is in place: the ones they replaced go, even should the program be killed now.
    ::renameat(m_folderFd, kSeriesPlanName, m_folderFd, kSeriesPlacedName);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (std::exchange(m_entries[i].aside, false))
            ::unlinkat(m_folderFd, seriesAsideName(qsizetype(i)).constData(), 0);
    }
}

} // namespace report
