/*
 * Writes the lines as UTF-8 with CR LF endings through QSaveFile inside WriteSettings, throwing
 * FileCreateError with the path and the file's error text when the file cannot be opened or
 * committed.
 */
#include "records/TextLines.h"

#include "foundation/Config.h"
#include "platform/errors/Exceptions.h"

#include <QDir>
#include <QSaveFile>

void WriteTextLines(const QString &path, const QStringList &lines)
{
    WriteSettings([&] {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw err::FileCreateError(
                QStringLiteral("Cannot create file \"%1\". %2")
                    .arg(QDir::toNativeSeparators(path), file.errorString()));
        for (const QString &line : lines) {
            file.write(line.toUtf8());
            file.write("\r\n");
        }
        // Until commit succeeds the existing file at path is left unchanged, so a failed write
        // never leaves half a file.
        if (!file.commit())
            throw err::FileCreateError(
                QStringLiteral("Cannot write file \"%1\". %2")
                    .arg(QDir::toNativeSeparators(path), file.errorString()));
    });
}
