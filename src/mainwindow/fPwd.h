#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TLanguage;

// The login dialog: a login name and a password checked against the Security table. OK closes it
// only for a login that matches; Cancel closes it with the Rejected result.
class TPasswordDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TPasswordDlg(QWidget *parent = nullptr);

    void FormShow();
    // One try: logs in and accepts, or says why not and stays open.
    void OKBtnClick();

    QLabel *lblLoginID;
    QLineEdit *LoginID;
    QLabel *Label1;
    QLineEdit *Password;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    TLanguage *Language1;

protected:
    void showEvent(QShowEvent *event) override;
};

// The login dialog while Login shows it.
extern TPasswordDlg *PasswordDlg;
