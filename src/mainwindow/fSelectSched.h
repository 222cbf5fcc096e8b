#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QListWidget;
class QPagedPaintDevice;
class QPushButton;
class TLanguage;

namespace widgets {
class ScheduleGridModel;
}

// The candidate schedules the combination search found for the student of the class selector's
// automatic mode (one TAB-separated line of class keys each): a printable preview of a candidate's
// week, and OK, which enrols the student in the selected candidate in one transaction.
class TfrmSelectSched : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSelectSched(QWidget *parent = nullptr);
    ~TfrmSelectSched() override;

    void FormShow();
    void btnOKClick();
    void bitbtnPreviewClick();
    // The week of the candidate `Line` for the student, printed on `Device`: the title, the
    // student and the grid of periods and days, over as many pages as it takes. The in-memory
    // Schedule table then holds the grid's rows under the key "StudentID".
    void PrintCandidate(const QString &Line, QPagedPaintDevice &Device);

    QListWidget *ListBox1;
    QPushButton *bitbtnPreview;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    TLanguage *Language1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString StudentID() const;
    void FillPreviewGrid(const QString &Line);

    std::unique_ptr<widgets::ScheduleGridModel> m_grid;
};

// The dialog while the class selector shows it.
extern TfrmSelectSched *frmSelectSched;
