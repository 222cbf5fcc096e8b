/*
 * Returns the program's standard folders, each passed through withTrailingSlash so callers can
 * append file names directly. An empty location stays empty rather than becoming "/".
 */
#include "platform/os/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace os {

QString withTrailingSlash(const QString &path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

QString appDataDir()
{
    return withTrailingSlash(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

QString programDir()
{
    return withTrailingSlash(QCoreApplication::applicationDirPath());
}

QString tempDir()
{
    return withTrailingSlash(QDir::tempPath());
}

} // namespace os
