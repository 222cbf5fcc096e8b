#pragma once

#include "records/ListPicker.h"

// The list picker (unit fSelector), filled with the class types.
class TfrmSelector : public ListPickerDialog
{
    Q_OBJECT

public:
    explicit TfrmSelector(QWidget *parent = nullptr);

    // Every class type, in the order of the ClassTypes table.
    void LoadClassTypes();

    QListWidget *lbSelections;
};

// The list picker while SelectClassTypes shows it.
extern TfrmSelector *frmSelector;
