/*
 * Wraps file and folder work on Qt and the platform layer, turning failures into message boxes or
 * plain results. Listing and deleting share one wildcard lookup that includes hidden and system
 * entries, skips "." and "..", and sorts names without regard to case. The temporary-name builder
 * appends straight to GetTempDir's result, relying on its trailing slash.
 */
#include "foundation/VelFile.h"

#include "platform/os/FileMove.h"
#include "platform/os/Folders.h"
#include "platform/os/TempFiles.h"
#include "platform/ui/DialogService.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace {

QFileInfoList matchingEntries(const QString &folder, const QString &mask)
{
    // "*.*" matches every name on Windows, also one without a full stop.
    const QString filter = mask == QLatin1String("*.*") ? QStringLiteral("*") : mask;
    return QDir(folder).entryInfoList(
        {filter}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDir::Name | QDir::IgnoreCase);
}

} // namespace

quint16 AppendLineToFile(const QString &fileName, const QString &line)
{
    QFile file(fileName);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Append);
    if (ok) {
        const QByteArray bytes = line.toUtf8() + "\r\n";
        // Success needs every byte written, a successful flush and no error recorded after the
        // close; if any one of these fails, the error box is shown.
        ok = file.write(bytes) == bytes.size();
        ok = file.flush() && ok;
        file.close();
        ok = ok && file.error() == QFileDevice::NoError;
    }
    if (ok)
        return 0xFFFF;
    ui::dialogs().messageBox(QStringLiteral("Could not access ") + fileName,
                             QStringLiteral("Access Error"), ui::Icon::None, ui::Buttons::Ok);
    return 0;
}

bool MoveFileReplace(const QString &source, const QString &dest)
{
    return os::moveFileReplace(source, dest);
}

void LoadStringsGuarded(QStringList &list, const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ui::dialogs().messageBox(
            QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()),
            QStringLiteral("Exception"), ui::Icon::None, ui::Buttons::Ok);
        return;
    }
    QTextStream in(&file);
    // The lines are collected in a separate list, so `list` is replaced only after the whole file
    // has been read.
    QStringList lines;
    while (!in.atEnd())
        lines << in.readLine();
    list = lines;
}

QString GetWindowsDir()
{
    return os::appDataDir();
}

QString GetTempDir()
{
    return os::tempDir();
}

QString MakeTempFileName(quint16 unique, const QString &extension)
{
    const QString prefix = QStringLiteral("_QV");
    if (unique != 0)
        return GetTempDir() + prefix + QString::number(unique, 16).toUpper() + extension;
    return os::reserveTempFile(prefix, extension);
}

QString ListFileNames(const QString &folder, const QString &mask)
{
    QStringList names;
    for (const QFileInfo &entry : matchingEntries(folder, mask))
        names << ExtractFileBaseName(entry.fileName());
    return names.join(QStringLiteral("\r\n"));
}

QString ExtractFileBaseName(const QString &path)
{
    // lastIndexOf gives -1 when there is no "/", so the whole path is taken as the name.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return name;
    // Example: "a.b.b" has the extension ".b", which first occurs at index 1, giving "a".
    return name.left(name.indexOf(name.mid(dot)));
}

void DeleteMatchingFiles(const QString &folder, const QString &mask)
{
    // An empty QDir path means the current directory, so without this check the files there would
    // be deleted.
    if (folder.isEmpty())
        return;
    for (const QFileInfo &entry : matchingEntries(folder, mask))
        if (!entry.isDir())
            QFile::remove(entry.filePath());
}

QString NormalizeDir(const QString &path)
{
    const QString trimmed = path.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("/") : os::withTrailingSlash(trimmed);
}
