/*
 * Builds the dialog that the day and list pickers share: a multi-select list above OK and Cancel
 * buttons. Each part gets an object name, so the translation keys built from the form name reach
 * it. The caller fills List and runs the dialog, then reads the result back through SelectedItems.
 * showEvent places the dialog over its owner each time it appears.
 */
#include "records/ListPicker.h"

#include "foundation/Config.h"
#include "foundation/Lang.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

ListPickerDialog::ListPickerDialog(const char *formName, const char *caption, const char *listName,
                                   bool translateItems, QWidget *parent)
    : QDialog(parent)
{
    const QString form = QString::fromLatin1(formName);
    setObjectName(form);
    setWindowTitle(QString::fromUtf8(caption));
    // Only a title, a system menu and a close button; the dialog offers no minimize or maximize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    List = new QListWidget(this);
    List->setObjectName(QString::fromLatin1(listName));
    // A click toggles an item without clearing the others, so several items can be picked.
    List->setSelectionMode(QAbstractItemView::MultiSelection);
    layout->addWidget(List);
    auto *buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    Language1 = new TLanguage(this);
    // Each key is the form's name, a component's name and a property, such as
    // "<form>.btnOK.Caption".
    Language1->Properties
        = {form + QStringLiteral(".Caption"), form + QStringLiteral(".btnOK.Caption"),
           form + QStringLiteral(".btnCancel.Caption")};
    if (translateItems)
        Language1->Properties << form + QLatin1Char('.') + List->objectName()
                + QStringLiteral(".Items");
}

QStringList ListPickerDialog::SelectedItems() const
{
    QStringList items;
    // Walks the list by index, so the result keeps list order rather than the order of clicks.
    for (int i = 0; i < List->count(); ++i)
        if (List->item(i)->isSelected())
            items << List->item(i)->text();
    return items;
}

void ListPickerDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Aligns the dialog's centre with the owner's geometry; without an owner it stays where the
    // window system puts it.
    if (QWidget *owner = parentWidget())
        move(owner->geometry().center() - rect().center());
    // Brings the dialog to the front and gives it focus over the owner.
    raise();
    activateWindow();
}
