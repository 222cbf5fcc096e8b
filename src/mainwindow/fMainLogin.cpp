// The main window's login commands and the login that start-up and the site dialog run.
#include "mainwindow/fMain.h"

#include "foundation/Config.h"
#include "foundation/Include.h"
#include "foundation/Security.h"
#include "mainwindow/fChangePassword.h"
#include "mainwindow/fPwd.h"
#include "platform/ui/DialogService.h"

#include <QAction>
#include <QFileInfo>
#include <QToolButton>

#include <memory>

int Login()
{
    // The path is DataDir and the file name joined directly, with no separator added between them.
    const QString file = AppConfig->DataDir + SecurityFileName;
    if (!QFileInfo::exists(file)) {
        ui::dialogs().showMessage(TranslateText(QStringLiteral("Cannot find")) + QLatin1Char(' ')
                                  + file);
        // Without the file no dialog is shown, and the login commands and status panel are left as
        // they were.
        return QDialog::Rejected;
    }
    int result = QDialog::Rejected;
    {
        auto dialog = std::make_unique<TPasswordDlg>(Form1);
        // PasswordDlg points at the dialog only while it runs; clearGlobal is destroyed before
        // dialog, so the global is null again before the dialog is deleted, even if exec throws.
        PasswordDlg = dialog.get();
        struct ClearGlobal
        {
            ~ClearGlobal() { PasswordDlg = nullptr; }
        } clearGlobal;
        result = dialog->exec();
    }
    // Runs once the dialog is gone: an accepted login disables Login and enables Logout and Change
    // Password, then the status panel shows the user name.
    Form1->UpdateLoginCommands(result == QDialog::Accepted);
    Form1->SetStatusPanel(2, Secure->UserName);
    return result;
}

void TForm1::UpdateLoginCommands(bool loggedIn)
{
    SetItemEnabled(Login1, !loggedIn);
    SetItemEnabled(Logout1, loggedIn);
    SetItemEnabled(ChangePassword1, loggedIn);
    const bool admin = AppConfig->IsAdmin;
    for (QObject *item : std::initializer_list<QObject *> {
             DataManager1, Options1, AssignRoomstoClasses1, AssignInstructorstoClasses1,
             AssignStudentstoGroups1, AutoSchedulebyRequirements1, btnData, btnConfig})
        SetItemEnabled(item, admin);
    // The planner follows the rights too: which items keep their day, and Delete class.
    RefreshSchedule();
}

void TForm1::Login1Click()
{
    Login();
}

void TForm1::Logout1Click()
{
    // Rights are dropped before UpdateLoginCommands, so the administrators' items it sets end up
    // disabled and the planner is rebuilt under ordinary-user rules.
    AppConfig->IsAdmin = false;
    Secure->UserName.clear();
    UpdateLoginCommands(false);
    SetStatusPanel(2, QStringLiteral("not logged in"));
}

void TForm1::ChangePassword1Click()
{
    // The start-up's instance stays the global's once this one is gone.
    TfrmChangePassword *const startUpInstance = frmChangePassword;
    // The global points at this dialog only while exec runs and is restored before unique_ptr
    // deletes the dialog at the end of the function.
    auto dialog = std::make_unique<TfrmChangePassword>(this);
    frmChangePassword = dialog.get();
    dialog->exec();
    frmChangePassword = startUpInstance;
}
