#pragma once

#include <QDialog>
#include <QString>

class QListWidget;
class QPushButton;
class TLanguage;

// Switches the running program to the data folder of a site chosen from the site list: the
// options, the security settings and the open database all follow the new folder.
class TfrmSite : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSite(QWidget *parent = nullptr);

    void FormShow();
    // Opens the selected site and closes the dialog, or says why not and stays open.
    void OKBtnClick();

    QListWidget *lboxSites;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    TLanguage *Language1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Takes the security settings of the data folder in force, as start-up does after a change of
    // folder.
    static void TakeFolderSecurity();
    // Who was logged in, and with which rights, before a switch.
    struct LoginState
    {
        bool enabled;
        QString code;
        QString userName;
        bool admin;
    };
    static LoginState CurrentLogin();
    // Puts the program back on `folder`: its options, its database, and the security settings
    // and login it had there, with the main window's commands to match.
    static void ReturnToFolder(const QString &folder, const LoginState &login);
    // True when the chosen `folder`, the data folder now in force, holds the tables; an empty
    // one is first made a data folder from the starter archive, as the site editor makes a new
    // site's folder, with the site list of `previous` so that Open Site leads back.
    static bool PrepareSiteFolder(const QString &folder, const QString &previous);
};
