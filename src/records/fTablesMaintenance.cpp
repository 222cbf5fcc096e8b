/*
 * Runs the maintenance commands through DataMaintenance and the data module, adding the window's
 * checks around them.
 */
#include "records/fTables.h"

#include "engine/DataMod.h"
#include "foundation/Config.h"
#include "foundation/Include.h"
#include "platform/db/Table.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/FileFilter.h"
#include "records/DataMaintenance.h"
#include "records/fImportCsv.h"

#include <QScopeGuard>

// The data manager's maintenance commands: import, export, re-index, backup, restore and the
// e-mailed backup. The work itself is DataMaintenance's; these add the window's own checks.

int TfrmTables::MakeBackup()
{
    return MakeDataBackup(*DM);
}

void TfrmTables::ImportCSVFile1Click()
{
    TfrmImportCSV wizard(this);
    // The global frmImportCSV points at the wizard only while it runs; the scope guard clears it
    // on every way out, an exception included.
    frmImportCSV = &wizard;
    const auto release = qScopeGuard([] { frmImportCSV = nullptr; });
    wizard.DataModule = DM;
    wizard.exec();
}

void TfrmTables::ExporttoCSV1Click()
{
    // Does nothing when the navigator has no data set; the export is named after the set's
    // component in the data module.
    if (db::DataSet *set = NavigatorDataSet())
        ExportToCsv(*set, DM->ComponentName(set));
}

void TfrmTables::Repair1Click()
{
    if (RefuseOffDetail())
        return;
    db::DataSet *shown = GridDataSet();
    // Bound controls stop following the grid's set during the re-index; the guard turns them back
    // on on every return, "Cannot repair" included.
    if (shown)
        shown->disableControls();
    const auto resume = qScopeGuard([shown] {
        if (shown)
            shown->enableControls();
    });
    db::Table *table = GridTable();
    if (!table) {
        ui::dialogs().showMessage(QStringLiteral("Cannot repair this dataset"));
        return;
    }
    ReindexTable(*DM, *table);
}

void TfrmTables::Backup1Click()
{
    BackupData(*DM);
}

void TfrmTables::RestoreData1Click()
{
    // The caller's folder is restored after the dialog, so the Backup folder does not become the
    // next default.
    const QString remembered = OpenDialog1.InitialDir;
    OpenDialog1.DefaultExt = QStringLiteral("*.ZIP");
    OpenDialog1.Filter = TranslateText(QStringLiteral("ZIP Files|*.ZIP|All Files|*.*"));
    OpenDialog1.InitialDir = AppConfig->DataDir + QStringLiteral("Backup");
    const QString chosen = ui::dialogs().openFileName({}, OpenDialog1.InitialDir,
                                                      ui::qtFileFilter(OpenDialog1.Filter));
    OpenDialog1.InitialDir = remembered;
    if (!chosen.isEmpty())
        DM->RestoreBackup(chosen);
    // The navigator's set is reopened whether or not a file was chosen.
    if (db::DataSet *set = NavigatorDataSet())
        set->open();
}

void TfrmTables::EmailDataBackup1Click()
{
    EmailDataBackup(*DM);
}
