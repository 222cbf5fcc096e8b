#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TLanguage;

// The student finder: searches the students by a class they are enrolled in and by their
// classification text. The matches are left in the data module's qryFind, on its first row, for
// the main window's Find Next; the dialog does not touch the planner.
class TfrmFind : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmFind(QWidget *parent = nullptr);

    // Runs the search; closes the dialog with the OK result when a student matches, else says so
    // and stays open.
    void btnFindClick();

    QLabel *lbClass;
    QLineEdit *edtClass;
    QLabel *lblClassification;
    QLineEdit *edtClassification;
    QPushButton *btnFind;
    QPushButton *CancelBtn;
    TLanguage *Language1;

protected:
    void showEvent(QShowEvent *event) override;
};

// The message that no further student matches: "No more Students match search criteria." with
// the configured word for students.
QString NoMoreStudentsText();
