#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Changes the logged-in user's password: the old one once, the new one twice. Its texts and
// messages are never translated.
class TfrmChangePassword : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmChangePassword(QWidget *parent = nullptr);

    void FormShow();
    // Checks the entries and changes the password; the dialog stays open on every refusal.
    void OKBtnClick();
    void BitBtn1Click();

    QLabel *Label2;
    QLineEdit *edtOldPassword;
    QLabel *Label1;
    QLineEdit *edtNewPassword;
    QLabel *Label3;
    QLineEdit *edtNewPassword2;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QPushButton *BitBtn1;

protected:
    void showEvent(QShowEvent *event) override;
};

// The dialog that start-up creates (never shown), or the one the password command shows while
// it is open.
extern TfrmChangePassword *frmChangePassword;
