#include "platform/report/export/ExportTemporary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace report {
namespace {

// Enough of the target's name to recognise it, short enough that the whole name fits any file
// system.
constexpr qsizetype kNameKept = 100;

const QString kMarker = QStringLiteral(".kestrova.tmp");

const QRegularExpression &leftoverPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.[0-9a-f]{8}")
                                            + QRegularExpression::escape(kMarker)
                                            + QLatin1Char('$'));
    return pattern;
}

// Removes `path`, a file or a folder of files, when no export holds it.
void removeUnheld(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0 || st.st_uid != ::geteuid())
        return;
    const bool folder = S_ISDIR(st.st_mode);
    if (!folder && !S_ISREG(st.st_mode))
        return;
    const int fd
        = ::open(name.constData(),
                 O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return;
    if (lockExclusively(fd)) {
        if (folder) {
            const QDir dir(path);
            for (const QString &file : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
                ::unlink(QFile::encodeName(dir.filePath(file)).constData());
            ::rmdir(name.constData());
        } else {
            ::unlink(name.constData());
        }
    }
    ::close(fd);
}

} // namespace

QByteArray hiddenTemporaryName(const QString &path)
{
    const QFileInfo info(path);
    return QFile::encodeName(info.dir().filePath(
        QStringLiteral(".%1.%2%3")
            .arg(info.fileName().left(kNameKept))
            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
            .arg(kMarker)));
}

bool lockExclusively(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

void removeExportLeftovers(const QString &path)
{
    const QFileInfo target(path);
    const QDir dir = target.dir();
    const QRegularExpression earlier(QLatin1String("^\\.")
                                     + QRegularExpression::escape(target.fileName())
                                     + QLatin1String("\\.[0-9a-f]{8}\\.tmp$"));
    const QStringList names = dir.entryList({QStringLiteral(".*.tmp")},
                                            QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System
                                                | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (leftoverPattern().match(name).hasMatch() || earlier.match(name).hasMatch())
            removeUnheld(dir.filePath(name));
    }
}

} // namespace report
