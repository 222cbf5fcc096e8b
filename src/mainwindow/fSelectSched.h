#pragma once

#include "platform/report/Report.h"

#include <QDialog>
#include <QString>
#include <QVariant>

#include <memory>

class QListWidget;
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
    // Loads the "Student schedule" template, frames its cells unless lines are off, and fills
    // the in-memory Schedule table with the candidate `Line`'s week under the key "StudentID".
    void PrepareCandidateReport(const QString &Line);
    QVariant frxReport1UserFunction(const QString &MethodName, const QVariantList &Params) const;

    QListWidget *ListBox1;
    QPushButton *bitbtnPreview;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    TLanguage *Language1;
    // The preview report, loaded from its template at each preview.
    report::Report frxReport1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString StudentID() const;
    void FillPreviewGrid(const QString &Line);

    std::unique_ptr<widgets::ScheduleGridModel> m_grid;
};

// The dialog while the class selector shows it.
extern TfrmSelectSched *frmSelectSched;
