#include "engine/DataMod.h"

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

// True when the database file opens and SQLite's integrity check passes.
bool databaseIsSound(const QString &folder)
{
    try {
        db::Database archived;
        archived.setDirectory(folder);
        archived.connect();
        if (archived.damageCode() != 0)
            return false;
        db::Query check(archived);
        check.setSql(QStringLiteral("PRAGMA integrity_check"));
        check.open();
        return !check.isEmpty() && check.field(0).asString() == QLatin1String("ok");
    } catch (const err::KesError &) {
        return false;
    }
}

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
               ui::Buttons::OkCancel)
            != ui::Answer::Ok)
        return;

    ui::WaitCursor wait;
    // The archive is unpacked beside the data, so the checked database is read from the same
    // disk it replaces; only what a backup writes is taken from it.
    QTemporaryDir unpacked(QDir(dataDir).filePath(QStringLiteral("Restore-XXXXXX")));
    QString database;
    QString settings;
    try {
        if (!unpacked.isValid())
            throw err::FileCreateError(unpacked.errorString());
        ZipMaster1.ZipFileName = ZipFileName;
        ZipMaster1.ExtrBaseDir = unpacked.path();
        if (ZipMaster1.Extract() != 0) {
            ui::dialogs().showMessage(
                TranslateText(QStringLiteral("Error:")) + QString::number(ZipMaster1.ErrCode)
                + QLatin1Char(' ')
                + TranslateText(QStringLiteral("Not all tables may have been restored.")));
            return;
        }
        database = extractedFile(unpacked.path(), db::kDatabaseFileName);
        settings = extractedFile(unpacked.path(), ConfigFileName);
        if (!database.isEmpty() && !databaseIsSound(unpacked.path())) {
            say("The database in this archive is damaged. Nothing was restored.");
            return;
        }
    } catch (const std::exception &) {
        say("Error in Extract.");
        return;
    }

    try {
        if (!DB.isConnected())
            OpenDatabase();
        if (!database.isEmpty())
            DB.restoreFrom(database);
        if (!settings.isEmpty())
            replaceSettingsFile(settings, dataDir + ConfigFileName);
    } catch (const err::EngineError &e) {
        if (e.code() == db::EngineCode::InUse)
            say("The data cannot be restored while another copy of the program is using it. "
                "Close the program everywhere else and try again.");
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
