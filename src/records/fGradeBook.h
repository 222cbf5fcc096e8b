#pragma once

#include <QDialog>

class DetailGrid;
class QLabel;
class QPushButton;
class TCompletingComboBox;
class TLanguage;

// The grade book (module fGradeBook): the grade rows of a chosen student, or group when
// scheduling by groups, in a grid over the data module's GradeBook table. The report card's
// preview and print buttons stay disabled: this program has no report engine to run its
// template.
class TfrmGradeBook : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmGradeBook(QWidget *parent = nullptr);
    ~TfrmGradeBook() override;

    QLabel *lblStudent;
    TCompletingComboBox *cboStudent;
    DetailGrid *DBGrid1;
    QPushButton *bitbtnPreview;
    QPushButton *bitbtnPrint;
    TLanguage *Language1;

    void FormCreate();
    void FormShow();
    void FormClose();
    // Shows the rows of the student in the box: every class below fifteen tildes, and for a
    // class of fifteen tildes the rows up to a year from today.
    void cboStudentChange();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    bool m_closed = false;
};
