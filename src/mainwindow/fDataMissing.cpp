/*
 * A modal dialog that reports missing data files in a folder and lets the user type or browse for
 * another. AskDataLocation sets DataLocation before exec, so FormShow, run on every show, can put
 * that folder into both the message and the edit. The global frmDataMissing points at the dialog
 * only while AskDataLocation runs. Whatever button closes it, the edit's text is read back into
 * the caller's string before the dialog is destroyed.
 */
#include "mainwindow/fDataMissing.h"

#include "foundation/VelFile.h"
#include "mainwindow/DialogButtons.h"
#include "platform/ui/DialogService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

TfrmDataMissing *frmDataMissing = nullptr;

TfrmDataMissing::TfrmDataMissing(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDataMissing"));
    setWindowTitle(QStringLiteral("Data missing"));
    auto *layout = new QVBoxLayout(this);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setMinimumWidth(360);
    layout->addWidget(Label1);

    auto *folderRow = new QHBoxLayout;
    diredtDataPath = new QLineEdit(this);
    diredtDataPath->setObjectName(QStringLiteral("diredtDataPath"));
    folderRow->addWidget(diredtDataPath, 1);
    btnBrowseDataLoc = new QToolButton(this);
    btnBrowseDataLoc->setObjectName(QStringLiteral("btnBrowseDataLoc"));
    btnBrowseDataLoc->setText(QStringLiteral("..."));
    btnBrowseDataLoc->setToolTip(QStringLiteral("Show folder browse dialog"));
    folderRow->addWidget(btnBrowseDataLoc);
    layout->addLayout(folderRow);

    layout->addWidget(AddOkCancelButtons(*this, OKBtn, CancelBtn, QDialogButtonBox::AcceptRole));
    connect(btnBrowseDataLoc, &QToolButton::clicked, this, [this] { btnBrowseDataLocClick(); });
}

void TfrmDataMissing::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmDataMissing::FormShow()
{
    raise();
    activateWindow();
    Label1->setText(QStringLiteral("At least some data files are missing from ") + DataLocation
                    + QStringLiteral(". Press cancel and attempt re-installation or enter new "
                                     "data folder location."));
    diredtDataPath->setText(DataLocation);
}

void TfrmDataMissing::btnBrowseDataLocClick()
{
    const QString folder
        = ui::dialogs().folderName(QStringLiteral("Data folder"), diredtDataPath->text());
    // A cancelled browse gives an empty name and leaves the edit unchanged.
    if (!folder.isEmpty())
        diredtDataPath->setText(folder);
}

bool AskDataLocation(QString &DataDir)
{
    // Owned here and deleted on return, after its edit has been read.
    auto dialog = std::make_unique<TfrmDataMissing>();
    frmDataMissing = dialog.get();
    dialog->DataLocation = DataDir;
    const bool ok = dialog->exec() == QDialog::Accepted;
    DataDir = NormalizeDir(dialog->diredtDataPath->text());
    // Reset before returning, so the global never points at the deleted dialog.
    frmDataMissing = nullptr;
    return ok;
}
