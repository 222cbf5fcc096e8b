#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress window of the long runs (instructor and room assignment, timetable builder): the
// run's state in the caption, repeated in the window where it can be read, a progress bar and
// Cancel. It is shown without a modal loop but
// takes the application's input while it is up, so the run's own event processing paints the
// windows and lets Cancel through without starting any other command.
class TfrmStatusDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmStatusDialog(QWidget *parent = nullptr);

    void FormShow();

    // Sets the bar and handles pending events; false once the user has pressed Cancel.
    bool ShowProgress(int Position);
    bool Cancelled() const { return m_cancelled; }

    QLabel *lblStatus; // what the run is doing: the caption's text
    QProgressBar *ProgressBar1;
    QPushButton *btnCancel;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Closing the window by its frame counts as Cancel.
    void reject() override;

private:
    bool m_cancelled = false;
};

// The progress window while a run shows it.
extern QPointer<TfrmStatusDialog> frmStatusDialog;

// Creates the progress window with `caption`, shows it and holds it in frmStatusDialog for the
// lifetime of the object; then releases it (it goes once pending events have been handled).
class TStatusDialogRun
{
public:
    explicit TStatusDialogRun(const QString &caption);
    ~TStatusDialogRun();
    TStatusDialogRun(const TStatusDialogRun &) = delete;
    TStatusDialogRun &operator=(const TStatusDialogRun &) = delete;

    TfrmStatusDialog &dialog() { return *m_dialog; }

private:
    QPointer<TfrmStatusDialog> m_dialog;
};

// When a run whose steps are short shows its progress: on the first call, then once a fifth of a
// second has passed since the last time. Showing it paints the window, which costs far more than
// such a step; a few times a second keeps the bar moving and Cancel answering.
class ProgressPace
{
public:
    bool due();

private:
    QElapsedTimer m_sinceShown;
};
