#pragma once

#include <QDialogButtonBox>

class QPushButton;

// The program's OK and Cancel pair ("&OK", the default, "Quit and Save Changes"; "&Cancel",
// which rejects the dialog, "Quit and Do Not Save Changes"), named OKBtn and CancelBtn. With
// `okRole` AcceptRole OK accepts the dialog; with ActionRole the caller decides what OK does.
QDialogButtonBox *AddOkCancelButtons(QDialog &dialog, QPushButton *&OKBtn, QPushButton *&CancelBtn,
                                     QDialogButtonBox::ButtonRole okRole);

// Makes `button` the dialog's cancel button: Escape clicks it (so the dialog ends with what that
// button gives, OK where OK is also the cancel button) instead of rejecting the dialog.
void SetCancelButton(QDialog &dialog, QPushButton &button);
