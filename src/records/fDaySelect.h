#pragma once

#include "records/ListPicker.h"

// The day picker (unit fDaySelect): the day abbreviations of the current language.
class TfrmDaySelect : public ListPickerDialog
{
    Q_OBJECT

public:
    explicit TfrmDaySelect(QWidget *parent = nullptr);

    QListWidget *lboxDays;
};
