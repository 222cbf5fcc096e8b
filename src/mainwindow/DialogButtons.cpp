#include "mainwindow/DialogButtons.h"

#include <QDialog>
#include <QPushButton>

QDialogButtonBox *AddOkCancelButtons(QDialog &dialog, QPushButton *&OKBtn, QPushButton *&CancelBtn,
                                     QDialogButtonBox::ButtonRole okRole)
{
    auto *buttons = new QDialogButtonBox(&dialog);
    OKBtn = buttons->addButton(QStringLiteral("&OK"), okRole);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setToolTip(QStringLiteral("Quit and Save Changes"));
    OKBtn->setDefault(true);
    CancelBtn = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setToolTip(QStringLiteral("Quit and Do Not Save Changes"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}
