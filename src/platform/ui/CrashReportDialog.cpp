/*
 * Shows an error report in a read-only text view inside a modal dialog and lets the user write the
 * same text to a file. The constructor fills the view from its own copy of the report. saveReport,
 * wired to the Save button, asks the installed dialog service for a path and reports a failed
 * write through that service. installCrashReportDialog registers a presenter that opens this
 * dialog, with no parent, for each report it is given.
 */
#include "platform/ui/CrashReportDialog.h"

#include "platform/ui/DialogService.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

CrashReportDialog::CrashReportDialog(const err::CrashReport &report, QWidget *parent)
    : QDialog(parent), m_report(report), m_view(new QPlainTextEdit(this))
{
    setWindowTitle(kApplicationTitle + QStringLiteral(" - Error report"));
    auto *intro = new QLabel(QStringLiteral("The program met an error it could not handle:\n")
                                 + report.message
                                 + QStringLiteral("\n\nSave the report below and send it to "
                                                  "your support contact."),
                             this);
    intro->setWordWrap(true);
    m_view->setReadOnly(true);
    m_view->setPlainText(report.text());
    // Turning off wrapping keeps each report line whole, and long lines scroll sideways.
    m_view->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    m_save = buttons->addButton(QStringLiteral("&Save Report..."), QDialogButtonBox::ActionRole);
    connect(m_save, &QPushButton::clicked, this, &CrashReportDialog::saveReport);
    // The Close button rejects the dialog, which ends exec just as Escape does.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(m_view, 1);
    layout->addWidget(buttons);
    resize(640, 420);
}

bool CrashReportDialog::saveReport()
{
    const QString path = dialogs().saveFileName(QStringLiteral("Save Report"), QString(),
                                                QStringLiteral("Text files (*.txt)"));
    // An empty path means the user cancelled, so nothing is written or shown.
    if (path.isEmpty())
        return false;
    QFile file(path);
    const QByteArray bytes = m_report.text().toUtf8();
    // Success needs all three steps: the file opens with old content truncated, every byte is
    // written, and the flush succeeds. Any failure falls through to the error box.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size()
        && file.flush())
        return true;
    dialogs().messageBox(
        QStringLiteral("Could not save the report to %1: %2").arg(path, file.errorString()),
        QStringLiteral("Error"), Icon::Error, Buttons::Ok);
    return false;
}

void installCrashReportDialog()
{
    err::setCrashReportPresenter([](const err::CrashReport &report) {
        CrashReportDialog dialog(report);
        dialog.exec();
    });
}

} // namespace ui
