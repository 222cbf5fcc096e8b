/*
 * Runs the login check when OK is pressed. It opens the Security table, makes sure an
 * Administrator row exists if the installation supplies a usable initial password, then looks up
 * the typed login and compares its stored password with the typed one. A match stores the user
 * name in Secure, sets AppConfig's admin flag only for the Administrator login, and accepts the
 * dialog. Any other outcome clears the user name and the password box and leaves the dialog open.
 * Each time the dialog is shown, it centres itself on Form1 and applies the language again.
 */
#include "mainwindow/fPwd.h"

#include "engine/DataMod.h"
#include "foundation/Config.h"
#include "foundation/Include.h"
#include "foundation/Installation.h"
#include "foundation/Lang.h"
#include "foundation/Security.h"
#include "foundation/VelDBISAM.h"
#include "mainwindow/DialogButtons.h"
#include "mainwindow/fMain.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/HelpService.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TPasswordDlg *PasswordDlg = nullptr;

namespace {

constexpr int kHelpContext = 347;
const QString kAdministrator = QStringLiteral("Administrator");

// Gives the "Administrator" login its first password when the Security table has no such row.
// Without an initial password in the installation settings no row is made: an administrator
// login that nobody set up must not open with an empty password.
void EnsureAdministratorRow(db::Table &security)
{
    // An existing Administrator row is left as it is, whatever its password. findKey searches with
    // the index currently set, which OKBtnClick clears before calling this.
    if (security.findKey({kAdministrator}))
        return;
    const QString initial = Installation().InitialAdminPassword;
    // Two cases stop here: the setting reduces to empty login text, or PasswordTooLongMessage
    // returns a non-empty message because it is too long to store.
    if (LoginPasswordText(initial).isEmpty() || !PasswordTooLongMessage(initial).isEmpty())
        return;
    security.append();
    security.fieldByName(QStringLiteral("LoginID")).setAsString(kAdministrator);
    // The row keeps the StoredPasswordText form of the setting, not the raw text.
    security.fieldByName(QStringLiteral("Password")).setAsString(StoredPasswordText(initial));
    security.post();
    // The row is flushed right after posting, because the caller looks the login up straight
    // afterwards.
    security.flushBuffers();
}

} // namespace

TPasswordDlg::TPasswordDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PasswordDlg"));
    setWindowTitle(QStringLiteral("Login Dialog"));
    // Only title-bar hints are set, so the window has no close or minimise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ui::setHelpContext(*this, kHelpContext);

    auto *layout = new QVBoxLayout(this);
    lblLoginID = new QLabel(QStringLiteral("Enter LoginID:"), this);
    lblLoginID->setObjectName(QStringLiteral("lblLoginID"));
    // The login box starts filled with Administrator, the one login this file can create.
    LoginID = new QLineEdit(kAdministrator, this);
    LoginID->setObjectName(QStringLiteral("LoginID"));
    lblLoginID->setBuddy(LoginID);
    Label1 = new QLabel(QStringLiteral("Enter password:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Password = new QLineEdit(this);
    Password->setObjectName(QStringLiteral("Password"));
    Password->setEchoMode(QLineEdit::Password);
    Label1->setBuddy(Password);
    for (QWidget *w : std::initializer_list<QWidget *> {lblLoginID, LoginID, Label1, Password})
        layout->addWidget(w);

    // AddOkCancelButtons assigns OKBtn and CancelBtn through its reference arguments; the connect
    // below needs OKBtn to be set.
    layout->addWidget(AddOkCancelButtons(*this, OKBtn, CancelBtn, QDialogButtonBox::ActionRole));
    // OK is wired to OKBtnClick rather than accept, so a failed check keeps the dialog open.
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });

    Language1 = new TLanguage(this);
    Language1->Properties = {
        QStringLiteral("PasswordDlg.Caption"),
        QStringLiteral("PasswordDlg.lblLoginID.Caption"),
        QStringLiteral("PasswordDlg.Label1.Caption"),
        QStringLiteral("PasswordDlg.OKBtn.Caption"),
        QStringLiteral("PasswordDlg.OKBtn.Hint"),
        QStringLiteral("PasswordDlg.CancelBtn.Caption"),
        QStringLiteral("PasswordDlg.CancelBtn.Hint"),
    };
}

void TPasswordDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The dialog is centred over the main form when one exists; otherwise the window system's
    // placement stands.
    if (Form1)
        move(Form1->geometry().center() - rect().center());
    FormShow();
}

void TPasswordDlg::FormShow()
{
    raise();
    activateWindow();
    ApplyLanguage(*Language1, AppDir, AppConfig->Language);
    // Emptied on every show, so the text of an earlier attempt never carries over.
    Password->clear();
}

void TPasswordDlg::OKBtnClick()
{
    // Cleared before any check, so a refused or failed attempt ends without admin rights.
    AppConfig->IsAdmin = false;
    db::Table &security = DM->tblSecure;
    OpenTable(security);
    security.setIndexName(QString());
    EnsureAdministratorRow(security);

    // The login is trimmed, but the password is taken exactly as typed, spaces included.
    const QString login = LoginID->text().trimmed();
    const QString typed = Password->text();
    // An overlong password is refused before any lookup and gets its own message, not the generic
    // failure.
    const QString tooLong = PasswordTooLongMessage(typed);
    if (!tooLong.isEmpty()) {
        ui::dialogs().showMessage(TranslateText(tooLong));
        Password->clear();
        return;
    }
    // The password is read from the record that findKey moved to; when the login is not found, it
    // is never read. An unknown login and a wrong password end in the same branch and message.
    const bool success = security.findKey({login})
        && LoginPasswordMatches(DM->tblSecurePassword().asString(), typed);
    if (success) {
        // QString equality is case-sensitive, so only the exact Administrator login gets admin
        // rights; other matching logins are ordinary users.
        if (login == kAdministrator)
            AppConfig->IsAdmin = true;
        Secure->UserName = login;
        accept();
        return;
    }
    Secure->UserName.clear();
    ui::dialogs().showMessage(TranslateText(QStringLiteral("Invalid loginID or password.")));
    Password->clear();
}
