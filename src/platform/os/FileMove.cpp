/*
 * Moves a file with rename. Only when rename reports a cross-device move (EXDEV) does it fall back
 * to copying then deleting. Any other rename failure returns false without trying the copy.
 */
#include "platform/os/FileMove.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>

namespace os {

namespace {

// QSaveFile writes to a temporary file that commit puts in place of dest in one step. Every early
// return discards the uncommitted copy, leaving dest as it was.
bool copyReplace(const QString &source, const QString &dest)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(dest);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[65536];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (out.write(buffer, n) != n)
            return false;
    }
    if (!out.commit())
        return false;
    QFile::setPermissions(dest, in.permissions());
    return true;
}

} // namespace

bool moveFileReplace(const QString &source, const QString &dest)
{
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(dest).constData())
        == 0)
        return true;
    if (errno != EXDEV)
        return false;
    // The source is removed only after the copy has been committed.
    return copyReplace(source, dest) && QFile::remove(source);
}

} // namespace os
