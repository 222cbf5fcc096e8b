#pragma once

#include "platform/ui/DialogService.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace testing_support {

// A dialog service for tests: records every dialog shown and answers from queues.
// A message box with only an OK button answers Ok without using the queue; any other question,
// or a file or printer dialog, with an empty queue fails the running test and answers Cancel (or
// ""). A progress window handles the pending events at every step, as the real one does, and is
// cancelled at the step its answer names; without an answer it runs to the end.
class ScriptedDialogs : public ui::DialogService
{
public:
    enum class Kind { MessageBox, OpenFile, SaveFile, Folder, Color, Printer, Print, Progress };
    struct Shown
    {
        Kind kind;
        QString caption;
        // a file or folder dialog's starting folder, a colour dialog's colour, a print dialog's
        // page count, a progress window's text
        QString text;
        ui::Icon icon = ui::Icon::None;
        ui::Buttons buttons = ui::Buttons::Ok;
        // a message box's default button, when it names one
        std::optional<ui::Answer> defaultButton {};
    };

    ui::Answer messageBox(const QString &text, const QString &caption, ui::Icon icon,
                          ui::Buttons buttons,
                          std::optional<ui::Answer> defaultButton = std::nullopt) override;
    QString openFileName(const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString folderName(const QString &caption, const QString &folder) override;
    // Answers from the colour queue; with an empty queue it fails the test and cancels.
    QColor colorName(const QColor &initial) override;
    // Sends the print to the PDF file of the next printer answer; an empty answer cancels.
    bool printerSetup(QPrinter &printer) override;
    // Sends the print to the PDF file of the next print answer, with its page range; an empty
    // answer cancels.
    bool printDialog(QPrinter &printer, int pageCount) override;
    std::unique_ptr<ui::Progress> progress(const QString &caption, const QString &text,
                                           int total) override;

    void answer(ui::Answer a) { m_answers.push_back(a); }
    void answerPath(const QString &path) { m_paths.push_back(path); }
    // An invalid colour answers Cancel.
    void answerColor(const QColor &color) { m_colors.push_back(color); }
    void answerPrinter(const QString &pdfFile) { m_printers.push_back(pdfFile); }
    // Pages `from` to `to` (from 1); 0 for both prints all.
    void answerPrint(const QString &pdfFile, int from = 0, int to = 0)
    {
        m_prints.push_back({pdfFile, from, to});
    }

    // The next progress window answers Cancel once it is moved to `done` or beyond.
    void cancelProgressAt(int done) { m_cancels.push_back(done); }
    // The steps the progress windows were moved to, in order.
    const std::vector<int> &progressSteps() const { return m_steps; }

    const std::vector<Shown> &shown() const { return m_shown; }
    // The texts of the message boxes shown, in order.
    QStringList texts() const;
    // The texts of the message boxes captioned `caption`, in order.
    QStringList texts(const QString &caption) const;
    QStringList captions() const;
    void clear() { m_shown.clear(); }

private:
    struct PrintAnswer
    {
        QString pdfFile;
        int from;
        int to;
    };

    QString nextPath(Kind kind, const QString &caption, const QString &folder);
    // Points the printer at `pdfFile`; false for an empty name, a cancel.
    static bool sendToPdf(QPrinter &printer, const QString &pdfFile);

    std::vector<Shown> m_shown;
    std::deque<ui::Answer> m_answers;
    std::deque<QString> m_paths;
    std::deque<QColor> m_colors;
    std::deque<QString> m_printers;
    std::deque<PrintAnswer> m_prints;
    std::deque<int> m_cancels;
    std::vector<int> m_steps;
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
