/*
 * Wraps archive::ZipArchive for the program's zip archives: each call opens the archive named by
 * ZipFileName. Add and Extract record the result's code and message in ErrCode and Message through
 * keep and return that code.
 */
#include "engine/ZipComponent.h"

#include <QFileInfo>

TZipComponent::TZipComponent()
{
    AddOptions.level = 9;
    // Formats that are compressed already gain nothing from deflate.
    AddOptions.storedSuffixes = {
        QStringLiteral("gif"), QStringLiteral("png"), QStringLiteral("z"),   QStringLiteral("zip"),
        QStringLiteral("zoo"), QStringLiteral("arc"), QStringLiteral("lzh"), QStringLiteral("arj"),
        QStringLiteral("taz"), QStringLiteral("tgz"), QStringLiteral("lha"), QStringLiteral("rar"),
        QStringLiteral("ace"), QStringLiteral("cab"), QStringLiteral("gz"),  QStringLiteral("gzip"),
        QStringLiteral("jar"),
    };
}

// Each file is stored under its bare file name, without its folder, so two files of the same name
// from different folders get the same entry name.
int TZipComponent::Add(const QStringList &files, const archive::Progress &progress)
{
    QList<archive::SourceFile> sources;
    for (const QString &file : files)
        sources.append({file, QFileInfo(file).fileName()});
    return keep(archive::ZipArchive(ZipFileName).add(sources, AddOptions, progress));
}

int TZipComponent::Extract()
{
    return keep(archive::ZipArchive(ZipFileName).extract(ExtrBaseDir));
}

// Both the code and the message are kept, so a caller can read Message after a nonzero return.
int TZipComponent::keep(const archive::Result &result)
{
    ErrCode = result.code;
    Message = result.message;
    return ErrCode;
}
