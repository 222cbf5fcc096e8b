/*
 * Switches the program to another data folder chosen from the site list. OKBtnClick finds the
 * chosen name's folder in the tab-separated list, points AppConfig->DataDir at it and rereads the
 * options, fills an empty folder from the starter archive, opens the database, takes over the
 * folder's security and asks for a login when security is on. A refusal before the database is
 * opened restores only DataDir and the options; once the database is involved, ReturnToFolder also
 * reopens the old database and the login saved before the switch. All state is shared through the
 * globals AppConfig, Secure, DM and Form1.
 */
#include "mainwindow/fSite.h"

#include "engine/DataMod.h"
#include "foundation/Config.h"
#include "foundation/Include.h"
#include "foundation/Lang.h"
#include "foundation/Security.h"
#include "foundation/VelFile.h"
#include "foundation/VelStrings.h"
#include "mainwindow/SiteList.h"
#include "mainwindow/fMain.h"
#include "platform/errors/Guard.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/HelpService.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// The help topic this dialog registers through ui::setHelpContext.
constexpr int kHelpContext = 130;

} // namespace

TfrmSite::TfrmSite(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSite"));
    setWindowTitle(QStringLiteral("Choose Site"));
    ui::setHelpContext(*this, kHelpContext);
    auto *layout = new QVBoxLayout(this);
    lboxSites = new QListWidget(this);
    lboxSites->setObjectName(QStringLiteral("lboxSites"));
    layout->addWidget(lboxSites);

    auto *buttons = new QDialogButtonBox(this);
    // ActionRole, not AcceptRole, so the button box never accepts by itself; the dialog closes on
    // OK only through accept after a successful switch.
    OKBtn = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::ActionRole);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setToolTip(QStringLiteral("Switch to the selected site"));
    OKBtn->setDefault(true);
    CancelBtn = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Reopening the database may fail with the table engine's error, shown by the guard.
    connect(OKBtn, &QPushButton::clicked, this, [this] { err::guarded([this] { OKBtnClick(); }); });

    Language1 = new TLanguage(this);
    Language1->setObjectName(QStringLiteral("Language1"));
    Language1->Properties
        = {QStringLiteral("frmSite.Caption"), QStringLiteral("frmSite.OKBtn.Caption"),
           QStringLiteral("frmSite.OKBtn.Hint"), QStringLiteral("frmSite.CancelBtn.Caption")};
}

void TfrmSite::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmSite::FormShow()
{
    raise();
    activateWindow();
    // Language and site names are reloaded at every show, so changes since the dialog was created
    // appear.
    ApplyLanguage(*Language1, AppDir, AppConfig->Language);
    QStringList names;
    LoadSiteNames(names);
    lboxSites->clear();
    lboxSites->addItems(names);
}

void TfrmSite::TakeFolderSecurity()
{
    // A folder without a security file gets one, security off, as at start-up.
    if (!QFileInfo::exists(AppConfig->DataDir + SecurityFileName))
        CreateSecurityFile();
    LoadSecurity(*Secure);
    // With security off every user has administrator rights.
    AppConfig->IsAdmin = !Secure->Enabled;
    // Nobody is logged in to a folder without security: the previous folder's login ends here.
    if (!Secure->Enabled)
        Secure->UserName.clear();
}

// Captured before the switch so that ReturnToFolder can restore the old folder's login exactly.
TfrmSite::LoginState TfrmSite::CurrentLogin()
{
    return {Secure->Enabled, Secure->Code, Secure->UserName, AppConfig->IsAdmin};
}

void TfrmSite::ReturnToFolder(const QString &folder, const LoginState &login)
{
    AppConfig->DataDir = folder;
    AppConfig->ReadOptions();
    DM->OpenDatabase();
    Secure->Enabled = login.enabled;
    Secure->Code = login.code;
    Secure->UserName = login.userName;
    AppConfig->IsAdmin = login.admin;
    // Status panel 2 shows the user name, empty when nobody is logged in.
    Form1->UpdateLoginCommands(!login.userName.isEmpty());
    Form1->SetStatusPanel(2, login.userName);
    Form1->RefreshControls();
}

bool TfrmSite::PrepareSiteFolder(const QString &folder, const QString &previous)
{
    // Checks the folder DataDir points to, which the caller has already set to `folder`.
    if (TDM::AllDataFilesExist())
        return true;
    // Only an empty folder is filled, and only when the starter archive exists; a non-empty folder
    // lacking tables is refused.
    if (!QDir(folder).isEmpty() || !QFileInfo::exists(StarterArchivePath()))
        return false;
    // The new folder takes the site list in force, that of the folder the switch comes from.
    bool made = false;
    {
        AppConfig->DataDir = previous;
        // The guard restores DataDir to the new folder even when PrepareNewDataFolder throws.
        const auto chosen = qScopeGuard([&folder] { AppConfig->DataDir = folder; });
        made = PrepareNewDataFolder(folder);
    }
    if (!made)
        return false;
    // The starter archive brings the folder's shared settings.
    AppConfig->ReadOptions();
    // Checked again, so the archive counts only when it brought every data file.
    return TDM::AllDataFilesExist();
}

void TfrmSite::OKBtnClick()
{
    const QString siteList = SiteListPath();
    // Without a site list nothing happens and the dialog stays open.
    if (!QFileInfo::exists(siteList))
        return;
    QStringList lines;
    LoadStringsGuarded(lines, siteList);
    const QString previous = AppConfig->DataDir;
    const LoginState login = CurrentLogin();
    const QListWidgetItem *selected = lboxSites->currentItem();
    const auto cannotOpen
        = [] { ui::dialogs().showMessage(TranslateText(QStringLiteral("Could not open Site."))); };
    // A current item is not necessarily selected; both are required.
    if (!selected || !selected->isSelected()) {
        cannotOpen();
        return;
    }
    const QString name = selected->text();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (GetCsvField(lines[i], u'\t', 0) != name)
            continue;
        const QString folder = NormalizeDir(GetCsvField(lines[i], u'\t', 1));
        // Set before the checks, since ReadOptions and PrepareSiteFolder work on DataDir.
        AppConfig->DataDir = folder;
        AppConfig->ReadOptions();
        const auto backToPrevious = [&previous] {
            AppConfig->DataDir = previous;
            AppConfig->ReadOptions();
        };
        const auto refuse = [&](const QString &why) {
            ui::dialogs().showMessage(TranslateText(QStringLiteral("Directory:")) + QLatin1Char(' ')
                                      + folder + QLatin1Char(' ') + TranslateText(why));
            backToPrevious();
        };
        if (!QFileInfo(folder).isDir()) {
            refuse(QStringLiteral("does not exist."));
            return;
        }
        bool ready = false;
        try {
            ready = PrepareSiteFolder(folder, previous);
        } catch (...) {
            // The old folder and options are restored before the exception reaches the guard.
            backToPrevious();
            throw;
        }
        // A half-made or foreign folder would open on missing tables: the program stays where
        // it was.
        if (!ready) {
            refuse(QStringLiteral("holds no data tables."));
            return;
        }
        // A folder whose database cannot be opened leaves the program on the folder it had.
        try {
            // Only here does the open database change, so from now on a refusal needs the full
            // ReturnToFolder.
            DM->OpenDatabase();
        } catch (...) {
            ReturnToFolder(previous, login);
            throw;
        }
        TakeFolderSecurity();
        // A cancelled or failed login returns to the old folder and leaves this dialog open.
        if (Secure->Enabled && Login() != QDialog::Accepted) {
            ReturnToFolder(previous, login);
            return;
        }
        // An empty classes table still switches, but sends the user to the data manager first.
        if (DM->ClassesTableEmpty()) {
            ui::dialogs().showMessage(
                TranslateText(QStringLiteral("There is no data set up for this location")));
            // Through the main window's command, so that the data manager keeps its right.
            Form1->RunCommand(Form1->DataManager1);
        }
        Form1->RefreshControls();
        accept();
        return;
    }
    // No line of the site list named the selected site.
    cannotOpen();
}
