#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class TCompletingComboBox;
class TLanguage;

// The class selector: the classes of one student (or group). In manual mode the left list holds
// the enrolled sections and Save replaces the student's enrolment rows by it in one transaction;
// in automatic mode the left list holds the wanted class types and Save hands every conflict-free
// combination of their sections to the candidate-schedule dialog, which enrols the student.
class TfrmSelectClass : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSelectClass(QWidget *parent = nullptr);

    void FormShow();
    // Refills the lists for the combo's text, also a partly typed one.
    void cboStudentChange();
    void MoveLeft(bool All);
    void MoveRight(bool All);
    // Moves the item at DragIndex of `Source` to `Index` of `Target` (either list, the same one
    // included) and rebuilds the right list.
    void lboxEnrollDragDrop(QListWidget *Source, QListWidget *Target, int Index);
    void lboxEnrollDblClick(QListWidget *Sender);
    void btnOKClick();

    QLabel *lblStudent;
    TCompletingComboBox *cboStudent;
    QCheckBox *chkOverridePreReqs;
    QLabel *lblEnrolled;
    QListWidget *lboxEnroll;
    QLabel *lblAvailable;
    QListWidget *lboxAvail;
    QPushButton *btnAllLeft;
    QPushButton *btnLeft;
    QPushButton *btnRight;
    QPushButton *btlAllRight;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    TLanguage *Language1;

    int DragIndex = -1;
    // Set by the opener before the dialog is shown; fixed for the dialog's life.
    bool AutoMode = false;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void RebuildAvailable();
    void SaveAutomatic();
    void SaveManual();
    // False, after telling the user, when an ordinary user's save would add or drop a class
    // that only administrators may change.
    bool MayChangeEnrolment(const QStringList &Before, const QStringList &After);
    void SendDropNotice(const QString &StudentID, const QString &Class);
};

// The dialog while the automatic-scheduling command shows it; the candidate-schedule dialog reads
// the student from it.
extern TfrmSelectClass *frmSelectClass;

// Why ID cannot be enrolled when TDM::EnrolleeExists says it names nobody, translated: "No
// student with ID " + ID (a group under scheduling by groups). `asReason` gives it in lower case,
// as one reason in a list.
QString NoEnrolleeText(const QString &ID, bool asReason = false);
