#pragma once

#include "platform/errors/CrashReporter.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace ui {

// Shows the report of an exception that nobody handled and lets the user save it to a file for
// the support desk.
class CrashReportDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CrashReportDialog(const err::CrashReport &report, QWidget *parent = nullptr);

    QPlainTextEdit *reportView() const { return m_view; }
    QPushButton *saveButton() const { return m_save; }

    // Asks for a file name and writes the report there; false when cancelled or not written
    // (the reason is shown).
    bool saveReport();

private:
    err::CrashReport m_report;
    QPlainTextEdit *m_view;
    QPushButton *m_save;
};

// Makes this dialog the presenter of crash reports (in place of the standard error), for a
// program that has windows.
void installCrashReportDialog();

} // namespace ui
