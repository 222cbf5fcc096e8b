/*
 * QTemporaryFile fills in the six X's with a unique part and creates the file exclusively.
 */
#include "platform/os/TempFiles.h"

#include "platform/os/Folders.h"

#include <QTemporaryFile>

namespace os {

QString reserveTempFile(const QString &prefix, const QString &suffix)
{
    QTemporaryFile file(tempDir() + prefix + QStringLiteral("XXXXXX") + suffix);
    // Without this the file would be deleted when `file` is destroyed at return.
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    return file.fileName();
}

} // namespace os
