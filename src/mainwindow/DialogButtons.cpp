/*
 * Builds the program's OK/Cancel button box and lets a dialog send Escape to a button of its
 * choosing. AddOkCancelButtons connects the box's accepted and rejected signals to the dialog.
 * SetCancelButton installs a key filter on the dialog that clicks the chosen button on the Cancel
 * key sequence and consumes the key, so the dialog's own reject on Escape never runs.
 */
#include "mainwindow/DialogButtons.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

namespace {

class CancelButtonFilter : public QObject
{
public:
    // The dialog is the filter's parent, so the filter is deleted along with it.
    CancelButtonFilter(QDialog &dialog, QPushButton &button)
        : QObject(&dialog), m_button(button) { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress
            || !static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel))
            return QObject::eventFilter(watched, event);
        m_button.click();
        // Returning true keeps the key from reaching the dialog's own handling.
        return true;
    }

private:
    QPushButton &m_button;
};

} // namespace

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

void SetCancelButton(QDialog &dialog, QPushButton &button)
{
    dialog.installEventFilter(new CancelButtonFilter(dialog, button));
}
