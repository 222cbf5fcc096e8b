#pragma once

#include <QStringList>

class QButtonGroup;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QWidget;
class TCompletingComboBox;
class TDM;

// The controls that the view filter dialog and the reports window share: labelled completing
// boxes for student, class, room, instructor and term, the "Term"/"Date" choice, the date and the
// SQL condition.

// Adds a label and its completing box on the next row of `grid`.
void AddFilterBox(QWidget *owner, QGridLayout *grid, int &row, QLabel *&label,
                  TCompletingComboBox *&combo, const char *labelName, const char *comboName);

// Adds the "Date filter" group with its items 0 "Term" and 1 "Date" across the next row of
// `grid`; returns the group's buttons.
QButtonGroup *AddDateFilterGroup(QWidget *owner, QGridLayout *grid, int &row, QGroupBox *&group);

// Adds "Date:" and its date box (today, with a calendar) on the next row of `grid`.
void AddDateBox(QWidget *owner, QGridLayout *grid, int &row, QLabel *&label, QDateEdit *&date);

// Adds "SQL Filter:" and its text box (Tab moves on) on the next row of `grid`.
void AddSqlBox(QWidget *owner, QGridLayout *grid, int &row, QLabel *&label, QPlainTextEdit *&sql);

// Fills `combo` from the data module's list, with an empty first item when asked; nothing is
// selected afterwards, so the filter decides what the box shows.
void FillFilterBox(TCompletingComboBox *combo, void (TDM::*fillList)(QStringList &),
                   bool emptyFirst);
