#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// Asks for another data folder when the configured one lacks table files. Its texts are never
// translated.
class TfrmDataMissing : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmDataMissing(QWidget *parent = nullptr);

    void FormShow();
    void btnBrowseDataLocClick();

    QLabel *Label1;
    QLineEdit *diredtDataPath;
    QToolButton *btnBrowseDataLoc;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

    // The folder being tested; set before the dialog is shown.
    QString DataLocation;

protected:
    void showEvent(QShowEvent *event) override;
};

// The dialog while AskDataLocation shows it.
extern TfrmDataMissing *frmDataMissing;

// Shows the data-folder dialog for `DataDir`; true when the user pressed OK. Either way DataDir
// becomes the edited folder, trimmed and ending with "/" (an emptied edit gives "/").
bool AskDataLocation(QString &DataDir);
