/*
 * Writes export files so that every failure raises FileCreateError, "Cannot create file <path>.
 * <reason>". writeWholeFile streams into a QSaveFile that replaces the target only on commit.
 * writeThroughTemporary serves writers that need a file name: it reserves a name beside the
 * target, lets the callback fill it, then renames it over the target.
 */
#include "platform/report/ExportWrite.h"

#include "platform/errors/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace report {
namespace {

[[noreturn]] void cannotCreate(const QString &path, const QString &reason)
{
    throw err::FileCreateError(QStringLiteral("Cannot create file %1. %2").arg(path, reason));
}

} // namespace

void raiseWriteFailure(const QIODevice &device, const QString &path)
{
    cannotCreate(path, device.errorString());
}

void checkedWrite(QIODevice &device, const QByteArray &bytes, const QString &path)
{
    // A short write counts as a failure, just like an error.
    if (device.write(bytes) != bytes.size())
        raiseWriteFailure(device, path);
}

void writeWholeFile(const QString &path, const std::function<void(QIODevice &)> &write)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        cannotCreate(path, file.errorString());
    write(file);
    // The target changes only if commit succeeds; if `write` throws, the uncommitted QSaveFile is
    // discarded.
    if (!file.commit())
        cannotCreate(path, file.errorString());
}

void writeThroughTemporary(const QString &path,
                           const std::function<QString(const QString &temporary)> &write)
{
    const QFileInfo target(path);
    // The name is reserved in the target's folder, so the final rename cannot cross file systems.
    QTemporaryFile reserved(
        target.dir().filePath(QStringLiteral(".%1.XXXXXX.part").arg(target.fileName())));
    if (!reserved.open())
        cannotCreate(path, reserved.errorString());
    // Closed so the callback can open the file by its name; the file itself stays until
    // auto-remove.
    reserved.close();
    // Widens the temporary file's owner-only default to owner read-write and read for group and
    // others.
    reserved.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                            | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const QString temporary = reserved.fileName();
    // The callback returns an empty string on success, otherwise the reason, which ends up in the
    // raised error.
    const QString failure = write(temporary);
    if (!failure.isEmpty())
        cannotCreate(path, failure);
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData())
        != 0)
        cannotCreate(path, QString::fromLocal8Bit(std::strerror(errno)));
    // After the rename the temporary name no longer exists, so auto-remove is turned off.
    reserved.setAutoRemove(false);
}

} // namespace report
