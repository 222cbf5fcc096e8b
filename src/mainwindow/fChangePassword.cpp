/*
 * Builds the password-change dialog with three masked entries and OK, Cancel and Help buttons.
 * Clicking OK runs OKBtnClick, which checks the entries in a fixed order: each box's length, then
 * whether the two new entries match, then whether the new one is blank. Only after those checks
 * does it ask DM to change the password of Secure's user name. Every refusal shows a message and
 * returns with the dialog still open. Showing the dialog brings it to the front, and Help opens
 * the same context the dialog itself is tagged with.
 */
#include "mainwindow/fChangePassword.h"

#include "engine/DataMod.h"
#include "foundation/Security.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/HelpService.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Starts null; the dialog it points to is created elsewhere.
TfrmChangePassword *frmChangePassword = nullptr;

namespace {

// Shared by setHelpContext and the Help button so that both lead to the same help topic.
constexpr int kHelpContext = 312;

} // namespace

TfrmChangePassword::TfrmChangePassword(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmChangePassword"));
    setWindowTitle(QStringLiteral("Change Password"));
    // With CustomizeWindowHint and only the title hint, the title bar has no close button, so the
    // dialog is left through Cancel, Escape or a successful OK.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ui::setHelpContext(*this, kHelpContext);

    auto *layout = new QVBoxLayout(this);
    // The lambda captures layout by reference, so the entries stack in call order. Each label is
    // made the buddy of its masked edit.
    const auto entry = [&](QLabel *&label, const char *labelName, const char *caption,
                           QLineEdit *&edit, const char *editName) {
        label = new QLabel(QString::fromLatin1(caption), this);
        label->setObjectName(QString::fromLatin1(labelName));
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(editName));
        edit->setEchoMode(QLineEdit::Password);
        label->setBuddy(edit);
        layout->addWidget(label);
        layout->addWidget(edit);
    };
    entry(Label2, "Label2", "Enter old password:", edtOldPassword, "edtOldPassword");
    entry(Label1, "Label1", "Enter new password:", edtNewPassword, "edtNewPassword");
    entry(Label3, "Label3", "Re-enter new password:", edtNewPassword2, "edtNewPassword2");

    auto *buttons = new QDialogButtonBox(this);
    // OK is given ActionRole rather than AcceptRole, so the button box never emits accepted for
    // it. The dialog closes only when OKBtnClick reaches accept().
    OKBtn = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::ActionRole);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    // As the default button, OK is pressed by Enter from any of the edits.
    OKBtn->setDefault(true);
    CancelBtn = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    BitBtn1 = buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    layout->addWidget(buttons);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    // Cancel has RejectRole, so it reaches QDialog::reject through the box's rejected signal.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TfrmChangePassword::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs after the base handler, so the dialog is already visible when it is raised and
    // activated.
    FormShow();
}

void TfrmChangePassword::FormShow()
{
    raise();
    activateWindow();
}

void TfrmChangePassword::OKBtnClick()
{
    ui::DialogService &dialogs = ui::dialogs();
    // A password is taken whole or refused, never cut: each box is checked as typed.
    for (const QLineEdit *edit : {edtOldPassword, edtNewPassword, edtNewPassword2}) {
        const QString tooLong = PasswordTooLongMessage(edit->text());
        if (!tooLong.isEmpty()) {
            dialogs.showMessage(tooLong);
            return;
        }
    }
    // The match test comes before the blank test. If both new boxes are empty they match, so the
    // blank message is the one shown.
    if (edtNewPassword->text() != edtNewPassword2->text()) {
        dialogs.showMessage(QStringLiteral("Passwords do not match."));
        return;
    }
    if (edtNewPassword->text().isEmpty()) {
        dialogs.showMessage(QStringLiteral("Passwords cannot be blank."));
        return;
    }
    // Any false result from ChangePassword is reported as "Invalid password." and nothing else is
    // changed.
    if (!DM->ChangePassword(Secure->UserName, edtOldPassword->text(), edtNewPassword->text())) {
        dialogs.showMessage(QStringLiteral("Invalid password."));
        return;
    }
    dialogs.showMessage(QStringLiteral("Password changed."));
    // The success message is shown before the dialog closes with an accepted result.
    accept();
}

void TfrmChangePassword::BitBtn1Click()
{
    ui::help().showContext(kHelpContext);
}
