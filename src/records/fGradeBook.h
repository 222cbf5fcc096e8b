#pragma once

#include "platform/report/Report.h"

#include <QDialog>

class DetailGrid;
class QLabel;
class QPushButton;
class TCompletingComboBox;
class TLanguage;

// The grade book (module fGradeBook): the grade rows of a chosen student, or group when
// scheduling by groups, in a grid over the data module's GradeBook table, and their report card
// from the template "frReportCard" of the program folder's "Reports/".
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
    void bitbtnPreviewClick();
    void bitbtnPrintClick();
    // The report card of the student in the box (of every student when it is empty),
    // previewed or printed on the default printer.
    void PrintReportCard(bool Preview);
    // Opens the report card's query on the data module's qry and loads its template; false,
    // after saying so, when the template is missing.
    bool PrepareReportCard();

    report::Report frxReport1;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    bool m_closed = false;
};
