/*
 * Implements the dialog service with Qt's standard dialogs. Each dialog is parented to the active
 * window and runs while a NormalCursor is held. The Icon, Buttons and Answer enums are translated
 * to Qt, and the pressed button is translated back. progress returns a DialogProgress that owns a
 * QProgressDialog for the whole job.
 */
#include "platform/ui/QtDialogService.h"

#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>

#include <algorithm>

namespace ui {

namespace {

// Shown once a job has run this long, so a short one flashes no window.
constexpr int kProgressDelayMs = 500;

class DialogProgress : public Progress
{
public:
    // The range runs from 0 to at least 1, so a job of zero or negative steps still has a valid
    // bar.
    DialogProgress(const QString &caption, const QString &text, int total)
        : m_dialog(text, QStringLiteral("Cancel"), 0, std::max(1, total),
                   QApplication::activeWindow())
    {
        m_dialog.setWindowTitle(caption);
        m_dialog.setWindowModality(Qt::ApplicationModal);
        m_dialog.setMinimumDuration(kProgressDelayMs);
        // Without these two settings, reaching the maximum would reset and hide the dialog. With
        // them, it stays until the object is destroyed.
        m_dialog.setAutoReset(false);
        m_dialog.setAutoClose(false);
        m_dialog.setValue(0);
    }

    bool advance(int done) override
    {
        // Steps past the end are clamped, so the bar stays full.
        m_dialog.setValue(std::min(done, m_dialog.maximum()));
        // Pending events are handled first, so windows repaint and a click on Cancel registers
        // before wasCanceled is read.
        QCoreApplication::processEvents();
        return !m_dialog.wasCanceled();
    }

private:
    QProgressDialog m_dialog;
};

QMessageBox::Icon toQt(Icon icon)
{
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::None:
        break;
    }
    // Icon::None, and any value outside the switch, gives no icon.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toQt(Buttons buttons)
{
    switch (buttons) {
    case Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButton toQt(Answer answer)
{
    switch (answer) {
    case Answer::Yes:
        return QMessageBox::Yes;
    case Answer::No:
        return QMessageBox::No;
    case Answer::Ok:
        return QMessageBox::Ok;
    case Answer::Cancel:
        break;
    }
    return QMessageBox::Cancel;
}

Answer fromQt(int button)
{
    switch (button) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Ok:
        return Answer::Ok;
    default:
        // Any other button code is read as Cancel.
        return Answer::Cancel;
    }
}

} // namespace

Answer QtDialogService::messageBox(const QString &text, const QString &caption, Icon icon,
                                   Buttons buttons, std::optional<Answer> defaultButton)
{
    const NormalCursor normal;
    QMessageBox box(toQt(icon), caption, text, toQt(buttons), QApplication::activeWindow());
    if (defaultButton)
        box.setDefaultButton(toQt(*defaultButton));
    // The box is raised and activated so it comes to the front even when called while another
    // window is in the foreground.
    box.raise();
    box.activateWindow();
    return fromQt(box.exec());
}

QString QtDialogService::openFileName(const QString &caption, const QString &folder,
                                      const QString &filter)
{
    const NormalCursor normal;
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, folder, filter);
}

QString QtDialogService::saveFileName(const QString &caption, const QString &folder,
                                      const QString &filter)
{
    const NormalCursor normal;
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, folder, filter);
}

QString QtDialogService::folderName(const QString &caption, const QString &folder)
{
    const NormalCursor normal;
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, folder);
}

QColor QtDialogService::colorName(const QColor &initial)
{
    const NormalCursor normal;
    return QColorDialog::getColor(initial, QApplication::activeWindow());
}

bool QtDialogService::printerSetup(QPrinter &printer)
{
    const NormalCursor normal;
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    // Accepted means the user confirmed the choices made for printer.
    return dialog.exec() == QDialog::Accepted;
}

bool QtDialogService::printDialog(QPrinter &printer, int pageCount)
{
    const NormalCursor normal;
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Print"));
    // The dialog offers printing to a file, a page range, collated copies and the page size.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange
                      | QAbstractPrintDialog::PrintCollateCopies
                      | QAbstractPrintDialog::PrintShowPageSize);
    // Pages run from 1 to the job's count, and at least to 1, so an empty job still offers a valid
    // range.
    dialog.setMinMax(1, std::max(1, pageCount));
    // The range is reset to all pages before the dialog opens, so a range chosen for an earlier
    // job does not carry over. The user's new choice stays on the printer afterwards.
    printer.setPrintRange(QPrinter::AllPages);
    return dialog.exec() == QDialog::Accepted;
}

std::unique_ptr<Progress> QtDialogService::progress(const QString &caption, const QString &text,
                                                    int total)
{
    return std::make_unique<DialogProgress>(caption, text, total);
}

} // namespace ui
