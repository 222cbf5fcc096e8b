#pragma once

#include "platform/ui/DialogService.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <vector>

namespace testing_support {

// A dialog service for tests: records every dialog shown and answers from queues.
// A message box with only an OK button answers Ok without using the queue; any other question,
// or a file or printer dialog, with an empty queue fails the running test and answers Cancel (or
// "").
class ScriptedDialogs : public ui::DialogService
{
public:
    enum class Kind { MessageBox, OpenFile, SaveFile, Folder, Color, Printer };
    struct Shown
    {
        Kind kind;
        QString caption;
        QString text; // a file or folder dialog's starting folder, a colour dialog's colour
        ui::Icon icon = ui::Icon::None;
        ui::Buttons buttons = ui::Buttons::Ok;
    };

    ui::Answer messageBox(const QString &text, const QString &caption, ui::Icon icon,
                          ui::Buttons buttons) override;
    QString openFileName(const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString folderName(const QString &caption, const QString &folder) override;
    // Answers from the colour queue; with an empty queue it fails the test and cancels.
    QColor colorName(const QColor &initial) override;
    // Sends the print to the PDF file of the next printer answer; an empty answer cancels.
    bool printerSetup(QPrinter &printer) override;

    void answer(ui::Answer a) { m_answers.push_back(a); }
    void answerPath(const QString &path) { m_paths.push_back(path); }
    // An invalid colour answers Cancel.
    void answerColor(const QColor &color) { m_colors.push_back(color); }
    void answerPrinter(const QString &pdfFile) { m_printers.push_back(pdfFile); }

    const std::vector<Shown> &shown() const { return m_shown; }
    // The texts of the message boxes shown, in order.
    QStringList texts() const;
    QStringList captions() const;
    void clear() { m_shown.clear(); }

private:
    QString nextPath(Kind kind, const QString &caption, const QString &folder);

    std::vector<Shown> m_shown;
    std::deque<ui::Answer> m_answers;
    std::deque<QString> m_paths;
    std::deque<QColor> m_colors;
    std::deque<QString> m_printers;
};

// Installs a ScriptedDialogs for the lifetime of the object and restores the previous service.
class ScopedScriptedDialogs
{
public:
    ScopedScriptedDialogs();
    ~ScopedScriptedDialogs();
    ScopedScriptedDialogs(const ScopedScriptedDialogs &) = delete;
    ScopedScriptedDialogs &operator=(const ScopedScriptedDialogs &) = delete;

    ScriptedDialogs *operator->() { return m_dialogs; }
    ScriptedDialogs &operator*() { return *m_dialogs; }

private:
    ScriptedDialogs *m_dialogs;
    std::unique_ptr<ui::DialogService> m_previous;
};

} // namespace testing_support
