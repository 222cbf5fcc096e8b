#pragma once

#include "platform/zip/ZipArchive.h"

#include <QString>
#include <QStringList>

// The data module's zip component: an archive name and an extraction folder that stay set between
// uses (after a backup it names the last archive made), the add options of the backups, and the
// outcome of the last operation for the caller to show.
class TZipComponent
{
public:
    TZipComponent();

    QString ZipFileName;
    QString ExtrBaseDir; // extraction folder; must exist
    archive::AddOptions AddOptions;

    // Adds the files to ZipFileName, each under its bare name; the result is ErrCode. The
    // progress callback may cancel (archive::Cancelled), leaving the archive as it was.
    int Add(const QStringList &files, const archive::Progress &progress = {});
    // Extracts every entry of ZipFileName into ExtrBaseDir; the result is ErrCode.
    int Extract();

    int ErrCode = 0;
    QString Message;

private:
    int keep(const archive::Result &result);
};
