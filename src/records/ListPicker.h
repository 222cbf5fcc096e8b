#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;
class TLanguage;

// The common frame of the day and list pickers: a caption, a multi-select list and the buttons
// "&OK" and "&Cancel", centred on its owner, translated from the language file when the
// configured language is not "English".
class ListPickerDialog : public QDialog
{
    Q_OBJECT

public:
    // `listName` is the list's component name; `translateItems` adds its items to what the
    // translation component sets.
    ListPickerDialog(const char *formName, const char *caption, const char *listName,
                     bool translateItems, QWidget *parent);

    // The selected items in list order.
    QStringList SelectedItems() const;

    QListWidget *List;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    TLanguage *Language1;

protected:
    void showEvent(QShowEvent *event) override;
};
