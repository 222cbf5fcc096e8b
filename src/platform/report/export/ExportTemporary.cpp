#include "platform/report/export/ExportTemporary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace report {
namespace {

// Enough of the target's name to recognise it, short enough in bytes that the whole name fits
// any file system.
constexpr qsizetype kNameKept = 100;

const QString kMarker = QStringLiteral(".kestrova.tmp");

const QRegularExpression &leftoverPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.[0-9a-f]{8}")
                                            + QRegularExpression::escape(kMarker)
                                            + QLatin1Char('$'));
    return pattern;
}

// The longest start of `name` whose encoded form takes at most kNameKept bytes, ending between
// two characters as a reader sees them (a letter keeps its accents, an emoji all its parts).
QString keptStart(const QString &name)
{
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, name);
    qsizetype kept = 0;
    qsizetype bytes = 0;
    for (qsizetype end = characters.toNextBoundary(); end > 0; end = characters.toNextBoundary()) {
        bytes += QFile::encodeName(name.mid(kept, end - kept)).size();
        if (bytes > kNameKept)
            break;
        kept = end;
    }
    return name.left(kept);
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True while `name` in the folder `parent` is still the file `st` describes.
bool stillNamed(int parent, const char *name, const struct stat &st)
{
    struct stat now;
    return ::fstatat(parent, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(now, st);
}

// The names in the open folder `fd`, "." and ".." left out.
QList<QByteArray> namesIn(int fd)
{
    QList<QByteArray> names;
    const int listed = ::dup(fd);
    DIR *dir = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!dir) {
        if (listed >= 0)
            ::close(listed);
        return names;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(dir);
    return names;
}

// Moves `name` of the folder `from` to `target` in the folder `to`, unless a file is there.
void putBack(int from, const QByteArray &name, int to, const QByteArray &target)
{
    if (::renameat2(from, name.constData(), to, target.constData(), RENAME_NOREPLACE) == 0
        || (errno != EINVAL && errno != ENOSYS))
        return;
    // A file system that cannot rename without replacing can still link.
    if (::linkat(from, name.constData(), to, target.constData(), 0) == 0)
        ::unlinkat(from, name.constData(), 0);
}

// Puts back, from the leftover folder `fd` of a series killed while it put its files in place,
// the files it had moved aside (seriesAsideName) into the folder `parent`: where the killed
// series' own file stands it is replaced, where nothing stands the file returns, and where a
// newer file took the place the moved-aside one stays where it is.
void putBackMovedAside(int parent, int fd)
{
    const int planFd = ::openat(fd, kSeriesPlanName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (planFd < 0)
        return;
    QFile planFile;
    planFile.open(planFd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    const QList<SeriesPlanEntry> plan = readSeriesPlan(planFile.readAll());
    for (const SeriesPlanEntry &entry : plan) {
        const QByteArray aside = seriesAsideName(entry.index);
        struct stat asideSt;
        const bool hasAside = ::fstatat(fd, aside.constData(), &asideSt, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(asideSt.st_mode);
        struct stat standing;
        if (::fstatat(parent, entry.target.constData(), &standing, AT_SYMLINK_NOFOLLOW) != 0) {
            if (hasAside && errno == ENOENT)
                putBack(fd, aside, parent, entry.target);
            continue;
        }
        if (standing.st_dev != entry.device || standing.st_ino != entry.inode)
            continue;
        if (hasAside)
            ::renameat(fd, aside.constData(), parent, entry.target.constData());
        else
            ::unlinkat(parent, entry.target.constData(), 0);
    }
}

// Removes the entry `name` of the open folder `parent`, a file or a folder of files, when it
// belongs to this user and no export holds it. Everything is done through handles of the
// folder and of the entry, checked and locked, never through a name looked up again, so that a
// name swapped for a link to another folder meanwhile leads nowhere.
void removeUnheld(int parent, const QByteArray &name)
{
    struct stat st;
    if (::fstatat(parent, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0
        || st.st_uid != ::geteuid())
        return;
    const bool folder = S_ISDIR(st.st_mode);
    if (!folder && !S_ISREG(st.st_mode))
        return;
    const int fd
        = ::openat(parent, name.constData(),
                   O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return;
    struct stat opened;
    if (::fstat(fd, &opened) == 0 && sameFile(opened, st) && lockExclusively(fd)) {
        if (folder) {
            putBackMovedAside(parent, fd);
            removeSeriesFiles(fd);
        }
        if (stillNamed(parent, name.constData(), opened))
            ::unlinkat(parent, name.constData(), folder ? AT_REMOVEDIR : 0);
    }
    ::close(fd);
}

} // namespace

const char *const kSeriesPlanName = "pages";
const char *const kSeriesPlacedName = "placed";

QByteArray seriesAsideName(qsizetype index)
{
    return "old-" + QByteArray::number(index);
}

QByteArray writeSeriesPlan(const QList<SeriesPlanEntry> &plan)
{
    QByteArray text;
    for (const SeriesPlanEntry &entry : plan)
        text += QByteArray::number(entry.index) + ' ' + QByteArray::number(entry.device) + ' '
            + QByteArray::number(entry.inode) + ' ' + entry.target.toHex() + '\n';
    return text;
}

QList<SeriesPlanEntry> readSeriesPlan(const QByteArray &text)
{
    QList<SeriesPlanEntry> plan;
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != 4)
            continue;
        SeriesPlanEntry entry;
        bool ok[3] = {};
        entry.index = fields[0].toLongLong(&ok[0]);
        entry.device = fields[1].toULongLong(&ok[1]);
        entry.inode = fields[2].toULongLong(&ok[2]);
        entry.target = QByteArray::fromHex(fields[3]);
        if (ok[0] && ok[1] && ok[2] && !entry.target.isEmpty() && !entry.target.contains('/'))
            plan << entry;
    }
    return plan;
}

void removeSeriesFiles(int fd)
{
    static const QRegularExpression staged(QStringLiteral("^new-[0-9]+$"));
    static const QRegularExpression aside(QStringLiteral("^old-[0-9]+$"));
    const QList<QByteArray> names = namesIn(fd);
    // Once every file was in place, the files moved aside were replaced for good.
    const bool placed = names.contains(kSeriesPlacedName);
    bool asideLeft = false;
    const auto remove = [fd](const QByteArray &name) {
        struct stat st;
        if (::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode))
            ::unlinkat(fd, name.constData(), 0);
    };
    for (const QByteArray &name : names) {
        const QString decoded = QFile::decodeName(name);
        const bool isAside = aside.match(decoded).hasMatch();
        asideLeft = asideLeft || (isAside && !placed);
        if ((isAside && placed) || staged.match(decoded).hasMatch()
            || leftoverPattern().match(decoded).hasMatch())
            remove(name);
    }
    // The records go last, and the plan only when nothing it tells of is left.
    if (!asideLeft)
        remove(kSeriesPlanName);
    if (placed)
        remove(kSeriesPlacedName);
}

QByteArray hiddenTemporaryName(const QString &path)
{
    const QFileInfo info(path);
    const QString unique
        = QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    // Joined, not substituted: a name may hold "%1" itself.
    return QFile::encodeName(info.dir().filePath(QLatin1Char('.') + keptStart(info.fileName())
                                                 + QLatin1Char('.') + unique + kMarker));
}

bool lockExclusively(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

void removeExportLeftovers(const QString &path)
{
    const QFileInfo target(path);
    const int folder = ::open(QFile::encodeName(target.dir().path()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    const QRegularExpression earlier(QLatin1String("^\\.")
                                     + QRegularExpression::escape(target.fileName())
                                     + QLatin1String("\\.[0-9a-f]{8}\\.tmp$"));
    for (const QByteArray &name : namesIn(folder)) {
        const QString decoded = QFile::decodeName(name);
        if (leftoverPattern().match(decoded).hasMatch() || earlier.match(decoded).hasMatch())
            removeUnheld(folder, name);
    }
    ::close(folder);
}

} // namespace report
