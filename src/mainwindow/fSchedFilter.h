#pragma once

#include <QDialog>

class QButtonGroup;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TCompletingComboBox;
class TLanguage;

// The view filter dialog: one class, room, student (or group) or instructor, or a free condition
// on the Classes table, with a term or a date. Everything it edits lives in ScheduleFilter; the
// dialog keeps nothing of its own.
class TfrmSchedFilter : public QDialog
{
    Q_OBJECT

public:
    // Fills the lists and shows the view filter's choices.
    explicit TfrmSchedFilter(QWidget *parent = nullptr);
    // The chosen date-filter kind is kept whichever button closed the dialog.
    ~TfrmSchedFilter() override;

    // Empties the class, room, student and instructor boxes whose component name is not `Keep`.
    void ClearFilters(const QString &Keep);
    // The term box for the "Term" kind, the date picker for "Date".
    void rgDateFilterClick();
    void memSQLEnter();
    // Stores the choices and rebuilds the planner; a condition in the memo that the table engine
    // refuses is reported and the dialog stays open with the view filter unchanged.
    void OKBtnClick();

    QLabel *lblClass;
    TCompletingComboBox *cboClass;
    QLabel *lblRoom;
    TCompletingComboBox *cboRoom;
    QLabel *lblStudent;
    TCompletingComboBox *cboStudent;
    QLabel *lblInstructor;
    TCompletingComboBox *cboInstructor;
    QLabel *lblTerm;
    TCompletingComboBox *cboTerm;
    QLabel *lblSQL;
    QPlainTextEdit *memSQL;
    QGroupBox *rgDateFilter;
    // The items of rgDateFilter: 0 "Term", 1 "Date".
    QButtonGroup *rgDateFilterItems;
    QLabel *lblDate;
    QDateEdit *dtpDate;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    TLanguage *Language1;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Whether the memo's condition can be used: it must open as a query on Classes under a user's
    // read-only access and be taken by the planner, which lets it read only classes and
    // enrolments. A condition stopped at the time limit of user SQL passes its error on.
    bool ConditionIsUsable(const QString &Condition);

    // Set while ClearFilters empties boxes, whose own change handlers then stay quiet.
    bool m_clearing = false;
};
