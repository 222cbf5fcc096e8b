#pragma once

#include "mainwindow/fMain.h"

#include <QDialog>
#include <QStringList>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class TCompletingComboBox;
class TLanguage;

// The roster window (unit fRoster): a chosen class's seats left, room, days, start time and
// enrolled students, its roster as an HTML page in the browser (or every class's that has
// students when none is chosen) and its roster as a CSV file. Leaves the data module's qry
// closed.
class TfrmRoster : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmRoster(QWidget *parent = nullptr);

    QLabel *lblClass;
    TCompletingComboBox *cboClass;
    QLabel *Label6;
    QLineEdit *edtSeatsLeft;
    QLabel *lblRoom;
    QLineEdit *edtRoom;
    QLabel *Label2;
    QLineEdit *edtDays;
    QLabel *Label4;
    QLineEdit *edtTime;
    QLabel *lblStudent;
    QListWidget *lboxStudents;
    QPushButton *btnPrint;
    QPushButton *BitBtn1;
    QMenuBar *MainMenu1;
    QMenu *File1;
    QAction *PrintPreview1;
    QAction *ExporttoCSV1;
    QAction *Exit1;
    TFileDialogSettings SaveDialog1;
    TLanguage *Language1;

    void FormCreate();
    void FormShow();
    void cboClassChange();
    // Writes the roster page to a new temporary ".html" file and opens it in the browser.
    void btnPrintClick();
    void ExporttoCSV1Click();
    void Exit1Click();

    // The lines of the roster page: the chosen class's, or with an empty class box every
    // class's that has students. Every value in it is HTML-escaped.
    QStringList RosterPage();
    // The lines of the CSV roster of the shown class.
    QStringList RosterCsv() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct ClassBlock
    {
        QString key, days, room, time;
        QStringList names;
    };
    void AddClassBlock(QStringList &lines, const ClassBlock &block, bool lastRule) const;
    QStringList StudentNames(const QString &cls, bool sorted);
};
