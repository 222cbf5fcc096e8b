#include "engine/DataMod.h"

#include "engine/RestoreLeftovers.h"

#include "foundation/Config.h"
#include "foundation/Include.h"
#include "platform/db/EngineCode.h"
#include "platform/errors/Exceptions.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/WaitCursor.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {

void say(const char *text)
{
    ui::dialogs().showMessage(TranslateText(QString::fromLatin1(text)));
}

// The extracted file of the archive whose bare name is `name` (letter case ignored), or empty.
QString extractedFile(const QString &folder, const QString &name)
{
    const QStringList found = QDir(folder).entryList({name}, QDir::Files);
    return found.isEmpty() ? QString() : QDir(folder).filePath(found.first());
}

// Archives are unpacked into a folder of this pattern beside the data, so the database is read
// from the same disk it replaces; RemoveRestoreLeftovers() removes those of killed restores.
const QString kUnpackPattern = QStringLiteral("Restore-XXXXXX");

// Replaces the data folder's settings file by `source` in one step: readers see the old file or
// the new one, never a part of it.
void replaceSettingsFile(const QString &source, const QString &target)
{
    QFile in(source);
    QSaveFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)
        || out.write(in.readAll()) < 0 || !out.commit())
        throw err::FileCreateError(
            QStringLiteral("Cannot write '%1': %2").arg(target, out.errorString()));
}

} // namespace

void TDM::RestoreBackup(const QString &ZipFileName)
{
    const QString dataDir = AppConfig->DataDir;
    if (QFile::exists(ZipFileName)
        && ui::dialogs().messageBox(
               TranslateText(QStringLiteral("Are you sure you want to overwrite your existing "
                                            "data in"))
                   + QLatin1Char(' ') + dataDir + QLatin1Char(' ')
                   + TranslateText(QStringLiteral("with this archived data?")),
               TranslateText(QStringLiteral("Confirmation")), ui::Icon::Question,
               ui::Buttons::OkCancel, ui::Answer::Cancel)
            != ui::Answer::Ok)
        return;

    ui::WaitCursor wait;
    QString database;
    try {
        if (!DB.isConnected())
            OpenDatabase();
        RemoveRestoreLeftovers(*this);
        QTemporaryDir unpacked(QDir(dataDir).filePath(kUnpackPattern));
        if (!unpacked.isValid())
            throw err::FileCreateError(unpacked.errorString());
        ZipMaster1.ZipFileName = ZipFileName;
        ZipMaster1.ExtrBaseDir = unpacked.path();
        if (ZipMaster1.Extract() != 0) {
            // The archive is unpacked whole or not at all, so a refused one changed nothing.
            ui::dialogs().showMessage(TranslateText(QStringLiteral("Error:"))
                                      + QString::number(ZipMaster1.ErrCode) + QLatin1Char(' ')
                                      + ZipMaster1.Message + QLatin1Char('\n')
                                      + TranslateText(QStringLiteral("Nothing was restored.")));
            return;
        }
        database = extractedFile(unpacked.path(), db::kDatabaseFileName);
        // A backup always holds the database; an archive without one is no backup, and its
        // other files alone would leave settings that do not belong to the data.
        if (database.isEmpty()) {
            ui::dialogs().showMessage(
                TranslateText(QStringLiteral("This archive holds no database (%1), so it is not a "
                                             "backup of this program. Nothing was restored."))
                    .arg(db::kDatabaseFileName));
            return;
        }
        const QString settings = extractedFile(unpacked.path(), ConfigFileName);
        // The restore checks the very file it puts in place and needs the folder to itself.
        DB.restoreFrom(database);
        if (!settings.isEmpty())
            replaceSettingsFile(settings, dataDir + ConfigFileName);
    } catch (const err::EngineError &e) {
        if (e.code() == db::EngineCode::InUse)
            say("The data cannot be restored while another copy of the program is using it. "
                "Close the program everywhere else and try again.");
        else if (e.code() == db::EngineCode::FileCorrupt && !database.isEmpty())
            say("The database in this archive is damaged. Nothing was restored.");
        else
            say("Error in Extract.");
        return;
    } catch (const std::exception &) {
        say("Error in Extract.");
        return;
    }

    try {
        OpenDatabase();
    } catch (const std::exception &) {
        say("Could not close database, data files may be open.");
        return;
    }
    say("Data restored.");
}

void RemoveRestoreLeftovers(TDM &dm)
{
    try {
        const db::ExclusiveAccess exclusive(dm.DB);
        const QDir folder(dm.DB.directory());
        const QStringList leftovers = folder.entryList({QStringLiteral("Restore-??????")},
                                                       QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &name : leftovers)
            QDir(folder.filePath(name)).removeRecursively();
    } catch (const err::EngineError &e) {
        if (e.code() != db::EngineCode::InUse)
            throw;
    }
}
