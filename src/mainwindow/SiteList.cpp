#include "mainwindow/SiteList.h"

#include "engine/DataMod.h"
#include "foundation/Config.h"
#include "foundation/Include.h"
#include "foundation/Security.h"
#include "foundation/VelFile.h"
#include "platform/errors/Exceptions.h"
#include "platform/widgets/ScheduleGridModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>

namespace {

constexpr int kFolderColumn = 1;

// The file written whole or not at all, so a failed save leaves the previous list as it was.
void WriteSiteFile(const widgets::ScheduleGridModel &grid, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw err::FileCreateError(QStringLiteral("Cannot create file \"%1\". %2")
                                       .arg(QDir::toNativeSeparators(path), file.errorString()));
    QTextStream out(&file);
    for (int row = 0; row < grid.rowCount(); ++row) {
        for (int col = 0; col < grid.columnCount(); ++col)
            out << grid.cell(col, row) << '\t';
        out << "\r\n";
    }
    out.flush();
    if (!file.commit())
        throw err::FileCreateError(QStringLiteral("Cannot write file \"%1\". %2")
                                       .arg(QDir::toNativeSeparators(path), file.errorString()));
}

} // namespace

QString SiteListPath()
{
    return AppConfig->DataDir + SiteListFileName;
}

QString StarterArchivePath()
{
    return AppDir + QStringLiteral("data.pk_");
}

void LoadSiteGrid(widgets::ScheduleGridModel &grid)
{
    const QString path = SiteListPath();
    if (!QFileInfo::exists(path)) {
        grid.setCell(0, 0, TranslateText(QStringLiteral("Site")));
        grid.setCell(1, 0, TranslateText(QStringLiteral("Network Path")));
        return;
    }
    QStringList lines;
    LoadStringsGuarded(lines, path);
    if (lines.size() > grid.rowCount())
        grid.setRowCount(int(lines.size()));
    for (int row = 0; row < lines.size(); ++row) {
        QStringList cells = lines[row].split(u'\t');
        // Each cell is written with a TAB after it, so an empty text after the last TAB is no
        // cell; a line whose closing TAB is missing keeps its last cell.
        if (cells.size() > 1 && cells.back().isEmpty())
            cells.removeLast();
        for (int col = 0; col < grid.columnCount() && col < cells.size(); ++col)
            grid.setCell(col, row, cells[col]);
    }
}

void SaveSiteGrid(widgets::ScheduleGridModel &grid)
{
    for (int row = 1; row < grid.rowCount(); ++row)
        if (!grid.cell(kFolderColumn, row).isEmpty())
            grid.setCell(kFolderColumn, row, NormalizeDir(grid.cell(kFolderColumn, row)));
    WriteSettings([&] { WriteSiteFile(grid, SiteListPath()); });

    if (!QFileInfo::exists(StarterArchivePath()))
        return;
    for (int row = 1; row < grid.rowCount(); ++row) {
        const QString folder = grid.cell(kFolderColumn, row);
        if (folder.isEmpty() || QFileInfo::exists(folder))
            continue;
        WriteSettings([&] { PrepareNewDataFolder(folder); });
    }
}

bool PrepareNewDataFolder(const QString &folder)
{
    TZipComponent &zip = DM->ZipMaster1;
    zip.ZipFileName = StarterArchivePath();
    if (!QDir().mkpath(folder))
        return false;
    zip.ExtrBaseDir = folder;
    if (zip.Extract() != archive::Ok)
        throw err::FileCreateError(zip.Message);
    // The new site works as every data folder does: with a security file (security off until
    // its administrator turns it on), and with the site list, so Open Site leads back.
    const QString target = NormalizeDir(folder);
    if (!QFileInfo::exists(target + SecurityFileName))
        CreateSecurityFile(target);
    if (QFileInfo::exists(SiteListPath()) && !QFileInfo::exists(target + SiteListFileName)
        && !QFile::copy(SiteListPath(), target + SiteListFileName))
        throw err::FileCreateError(QStringLiteral("Cannot create file \"%1\"")
                                       .arg(QDir::toNativeSeparators(target + SiteListFileName)));
    return true;
}
