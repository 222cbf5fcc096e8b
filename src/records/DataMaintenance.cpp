/*
 * Carries out the data manager's backup, mailing of that backup, re-index and CSV export.
 * MakeDataBackup is the shared core. It makes the Backup folder, writes a database snapshot into a
 * temporary folder inside it, and passes the snapshot and the settings file to the data module's
 * zip component, driving an application-modal progress dialog from the component's progress
 * callback. BackupData and EmailDataBackup differ only in what they do with its result, and both
 * read the archive's name back from the component afterwards.
 */
#include "records/DataMaintenance.h"

#include "engine/DataMod.h"
#include "foundation/Config.h"
#include "foundation/DatabaseRepair.h"
#include "foundation/Include.h"
#include "foundation/Installation.h"
#include "foundation/VelDBISAM.h"
#include "foundation/Velkor.h"
#include "foundation/fMail.h"
#include "platform/db/DelimitedText.h"
#include "platform/db/EngineCode.h"
#include "platform/db/Table.h"
#include "platform/errors/Exceptions.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/FileFilter.h"
#include "platform/ui/ReplaceQuestion.h"
#include "platform/ui/WaitCursor.h"
#include "records/DetailGrid.h"
#include "records/SystemFormats.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTemporaryDir>

namespace {

// The progress dialog's range; a share of 0.37 shows as value 370.
constexpr int kProgressSteps = 1000;

// The zip component's error as the backup command shows it (not translated).
void showZipError(const TZipComponent &zip)
{
    ui::dialogs().showMessage(QStringLiteral("Error: ") + QString::number(zip.ErrCode)
                              + QLatin1Char(' ') + zip.Message);
}

} // namespace

// Zero-padded fields from the year down to the second make the names sort in time order.
QString BackupArchiveName(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + QStringLiteral(".zip");
}

// DataDir gets names appended with no separator between them, so it must end in one.
int MakeDataBackup(TDM &dm, const QDateTime &time)
{
    const QString dataDir = AppConfig->DataDir;
    const QString backupDir = dataDir + QStringLiteral("Backup");
    // Reports the path and yields kBackupNotAttempted; it serves both the folder check and the
    // snapshot-folder check.
    const auto unusable = [&backupDir] {
        ui::dialogs().showMessage(TranslateText(QStringLiteral("Invalid data path:"))
                                  + QLatin1Char(' ') + backupDir);
        return kBackupNotAttempted;
    };
    // mkpath's result is not checked; the isDir test covers both a failed make and a path that is
    // a file.
    QDir().mkpath(backupDir);
    if (!QFileInfo(backupDir).isDir())
        return unusable();

    ui::WaitCursor wait;
    // The snapshot is written beside the archive, on the same disk, and removed with its folder.
    QTemporaryDir snapshotDir(backupDir + QStringLiteral("/Snapshot-XXXXXX"));
    if (!snapshotDir.isValid())
        return unusable();
    const QString snapshot = snapshotDir.filePath(db::kDatabaseFileName);
    dm.DB.snapshotTo(snapshot);
    QStringList files {snapshot};
    // The settings file is included only when it exists, so a backup still succeeds without one.
    if (QFileInfo::exists(dataDir + ConfigFileName))
        files << dataDir + ConfigFileName;

    QProgressDialog progress(TranslateText(QStringLiteral("Backing up data...")),
                             TranslateText(QStringLiteral("Cancel")), 0, kProgressSteps,
                             QApplication::activeWindow());
    // Application-modal: the events let through to keep the program painted and to reach
    // Cancel start no other command.
    progress.setWindowModality(Qt::ApplicationModal);
    // The dialog appears only when the work lasts longer than half a second.
    progress.setMinimumDuration(500);
    // Set before Add. Both callers read it back to name the archive in their message or
    // attachment.
    dm.ZipMaster1.ZipFileName = backupDir + QLatin1Char('/') + BackupArchiveName(time);
    // The callback scales the share to dialog steps and processes events so the dialog paints and
    // Cancel can be pressed. It returns false once Cancel has been pressed.
    return dm.ZipMaster1.Add(files, [&progress](double done) {
        progress.setValue(int(done * kProgressSteps));
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
}

// Zero means the archive was written. kBackupNotAttempted has already been reported, so only the
// remaining codes show the zip error.
void BackupData(TDM &dm)
{
    const int result = MakeDataBackup(dm);
    if (result == 0)
        ui::dialogs().showMessage(TranslateText(QStringLiteral("Data backed up to "))
                                  + dm.ZipMaster1.ZipFileName + QLatin1Char('.'));
    else if (result != kBackupNotAttempted)
        showZipError(dm.ZipMaster1);
}

void EmailDataBackup(TDM &dm)
{
    const int result = MakeDataBackup(dm);
    if (result == kBackupNotAttempted)
        return;
    if (result != 0) {
        showZipError(dm.ZipMaster1);
        return;
    }
    // The mail settings object is shared, and its fields are overwritten on every call.
    TMail &mail = *AppConfig->Mail;
    mail.MailTo = Installation().SupportMailbox;
    mail.MailFrom = DefaultSender(mail);
    mail.Subject = QStringLiteral("Kestrova data");
    mail.Body = QStringLiteral("Please enter a detailed description of the problem you are "
                               "having.");
    mail.Attachment = dm.ZipMaster1.ZipFileName;
    ShowMailWindow(QApplication::activeWindow());
}

// The table is closed first because the repair needs the data to itself. The inner catch turns
// engine errors into the message. Any other exception reopens the table and is thrown again. The
// wait cursor's scope ends before the message appears.
void ReindexTable(TDM &dm, db::Table &table)
{
    table.close();
    QString outcome;
    try {
        ui::WaitCursor wait;
        try {
            RepairDamagedDatabase(dm.DB);
            outcome = TranslateText(QStringLiteral("Re-Indexing successful."));
        } catch (const err::EngineError &e) {
            // InUse gets a plain explanation; any other engine error shows its code and text.
            outcome = e.code() == db::EngineCode::InUse
                ? QStringLiteral("Re-index failed: To re-index this table no one else can have "
                                 "it open.")
                : QStringLiteral("Error: \"%1\" \"%2\"").arg(e.code()).arg(e.message());
        }
    } catch (...) {
        OpenTable(table);
        throw;
    }
    ui::dialogs().showMessage(outcome);
    OpenTable(table);
}

// A chosen name without a suffix gets ".CSV", so "pupils" is written as "pupils.CSV". mayReplace
// is given both the chosen name and the final path, and a false answer ends the export before
// anything is written.
void ExportToCsv(db::DataSet &set, const QString &suggestedName)
{
    const QString chosen = ui::dialogs().saveFileName(
        {}, AppConfig->DataDir + suggestedName,
        ui::qtFileFilter(TranslateText(QStringLiteral("CSV Files|*.CSV|Text Files|*.TXT|All "
                                                      "Files|*.*"))));
    if (chosen.isEmpty())
        return;
    QString path = chosen;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".CSV");
    if (!ui::mayReplace(chosen, {path}))
        return;
    ui::WaitCursor wait;
    // A default QLocale is the user's locale; the date, time and decimal forms are all taken from
    // it.
    const QLocale locale;
    db::DelimitedFormat format;
    format.delimiter = QLatin1Char(',');
    format.header = false;
    format.dateFormat = SystemShortDateFormat(locale);
    format.timeFormat = SystemLongTimeFormat(locale);
    format.decimal = locale.decimalPoint().front();
    // Card numbers, card security codes and password hashes leave as the grid shows them.
    format.shown = [](const db::FieldDef &def, const QString &text) {
        return DetailGridModel::shownText(def, text);
    };
    db::exportDelimited(set, path, format);
}
