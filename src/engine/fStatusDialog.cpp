/*
 * Builds the progress window in code, shows its caption in the label, and turns Cancel or a close
 * from the frame into a flag that ShowProgress hands back to the running loop. TStatusDialogRun
 * ties one window to a scope through the global frmStatusDialog. ProgressPace limits how often a
 * caller shows progress.
 */
#include "engine/fStatusDialog.h"

#include "foundation/Include.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

QPointer<TfrmStatusDialog> frmStatusDialog;

namespace {
constexpr qint64 kProgressIntervalMs = 200;
}

TfrmStatusDialog::TfrmStatusDialog(QWidget *parent) : QDialog(parent), lblStatus(new QLabel(this))
{
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setGeometry(16, 12, 222, 36);
    lblStatus->setWordWrap(true);
    setObjectName(QStringLiteral("frmStatusDialog"));
    setWindowTitle(QStringLiteral("Status Dialog"));
    setFont(QFont(QStringLiteral("Arial"), 8));
    setFixedSize(334, 123);
    setWindowModality(Qt::ApplicationModal);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(16, 56, 305, 32);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);

    btnCancel = new QPushButton(TranslateText(QStringLiteral("Cancel")), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(246, 16, 75, 25);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmStatusDialog::reject);
}

void TfrmStatusDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centres the dialog over another active window, or else over the screen's available area;
    // when neither exists, the position Qt chose stays.
    const QWidget *owner = QApplication::activeWindow();
    const QRect area = owner && owner != this ? owner->geometry()
        : screen()                            ? screen()->availableGeometry()
                                              : QRect();
    if (area.isValid())
        move(area.center() - rect().center());
    FormShow();
}

void TfrmStatusDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowTitleChange)
        lblStatus->setText(windowTitle());
}

void TfrmStatusDialog::FormShow()
{
    raise();
    activateWindow();
}

bool TfrmStatusDialog::ShowProgress(int Position)
{
    ProgressBar1->setValue(Position);
    // Processing events here is what paints the bar and delivers the Cancel click; without it
    // m_cancelled could not change while a run is going.
    QCoreApplication::processEvents();
    return !m_cancelled;
}

void TfrmStatusDialog::reject()
{
    m_cancelled = true;
    // The dialog stays open: the flag reaches the run only through ShowProgress or Cancelled, and
    // TStatusDialogRun hides the window later.
    btnCancel->setEnabled(false);
}

TStatusDialogRun::TStatusDialogRun(const QString &caption) : m_dialog(new TfrmStatusDialog)
{
    frmStatusDialog = m_dialog;
    m_dialog->setWindowTitle(caption);
    m_dialog->show();
    QCoreApplication::processEvents();
}

TStatusDialogRun::~TStatusDialogRun()
{
    // A later TStatusDialogRun may have put its own window in the global, so only the run that set
    // it clears it.
    if (frmStatusDialog == m_dialog)
        frmStatusDialog = nullptr;
    if (m_dialog) {
        m_dialog->hide();
        m_dialog->deleteLater();
    }
}

bool ProgressPace::due()
{
    // An unstarted timer makes the first call due. For example, 150 ms after the last show this
    // returns false; at 200 ms it restarts the timer and returns true.
    if (m_sinceShown.isValid() && m_sinceShown.elapsed() < kProgressIntervalMs)
        return false;
    m_sinceShown.start();
    return true;
}
