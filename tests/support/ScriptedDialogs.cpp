/*
 * Carries out the scripted dialog service: each call first appends a Shown record and then takes
 * its answer from the front of the matching queue. Because of this, the queues must be filled in
 * the order the code under test asks. An empty queue marks the test failed without stopping it and
 * returns a cancel-like value. Progress windows share the service's step list. The scoped holder
 * swaps the service in and puts the previous one back.
 */
#include "ScriptedDialogs.h"

#include <QCoreApplication>
#include <QPrinter>

#include <gtest/gtest.h>

namespace testing_support {

namespace {

class ScriptedProgress : public ui::Progress
{
public:
    ScriptedProgress(std::vector<int> &steps, std::optional<int> cancelAt)
        : m_steps(steps), m_cancelAt(cancelAt)
    {
    }

    // The cancel is sticky: with cancelAt 3, advance(1) gives true, advance(3) gives false, and a
    // later advance(2) still gives false. Steps are still recorded after the cancel. m_steps
    // belongs to the service, which must outlive this window.
    bool advance(int done) override
    {
        m_steps.push_back(done);
        QCoreApplication::processEvents();
        m_cancelled = m_cancelled || (m_cancelAt && done >= *m_cancelAt);
        return !m_cancelled;
    }

private:
    std::vector<int> &m_steps;
    std::optional<int> m_cancelAt;
    bool m_cancelled = false;
};

} // namespace

ui::Answer ScriptedDialogs::messageBox(const QString &text, const QString &caption, ui::Icon icon,
                                       ui::Buttons buttons, std::optional<ui::Answer> defaultButton)
{
    // Recorded before the answer is chosen, so a box that fails the test still shows in shown()
    // and texts().
    m_shown.push_back({Kind::MessageBox, caption, text, icon, buttons, defaultButton});
    // An OK-only box never takes a queued answer, so tests queue answers only for real questions.
    if (buttons == ui::Buttons::Ok)
        return ui::Answer::Ok;
    if (m_answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << caption.toStdString() << ": "
                      << text.toStdString();
        return ui::Answer::Cancel;
    }
    const ui::Answer a = m_answers.front();
    m_answers.pop_front();
    return a;
}

QString ScriptedDialogs::nextPath(Kind kind, const QString &caption, const QString &folder)
{
    // The starting folder is stored in the text field, and an empty path queue yields an empty
    // name.
    m_shown.push_back({kind, caption, folder, ui::Icon::None, ui::Buttons::Ok});
    if (m_paths.empty()) {
        ADD_FAILURE() << "unexpected file dialog: " << caption.toStdString();
        return {};
    }
    QString path = m_paths.front();
    m_paths.pop_front();
    return path;
}

QString ScriptedDialogs::openFileName(const QString &caption, const QString &folder,
                                      const QString &)
{
    return nextPath(Kind::OpenFile, caption, folder);
}

QString ScriptedDialogs::saveFileName(const QString &caption, const QString &folder,
                                      const QString &)
{
    return nextPath(Kind::SaveFile, caption, folder);
}

QString ScriptedDialogs::folderName(const QString &caption, const QString &folder)
{
    return nextPath(Kind::Folder, caption, folder);
}

QColor ScriptedDialogs::colorName(const QColor &initial)
{
    // There is no caption, so the text holds the initial colour in its #RRGGBB form.
    m_shown.push_back({Kind::Color, {}, initial.name(), ui::Icon::None, ui::Buttons::Ok});
    if (m_colors.empty()) {
        ADD_FAILURE() << "unexpected colour dialog";
        return {};
    }
    const QColor color = m_colors.front();
    m_colors.pop_front();
    return color;
}

bool ScriptedDialogs::printerSetup(QPrinter &printer)
{
    m_shown.push_back({Kind::Printer, {}, {}, ui::Icon::None, ui::Buttons::Ok});
    if (m_printers.empty()) {
        ADD_FAILURE() << "unexpected printer dialog";
        return false;
    }
    const QString pdfFile = m_printers.front();
    m_printers.pop_front();
    return sendToPdf(printer, pdfFile);
}

bool ScriptedDialogs::printDialog(QPrinter &printer, int pageCount)
{
    m_shown.push_back(
        {Kind::Print, {}, QString::number(pageCount), ui::Icon::None, ui::Buttons::Ok});
    if (m_prints.empty()) {
        ADD_FAILURE() << "unexpected print dialog";
        return false;
    }
    const PrintAnswer answer = m_prints.front();
    m_prints.pop_front();
    // A from of 0 selects all pages. For example, answerPrint(file, 2, 3) sets PageRange with
    // pages 2 to 3.
    printer.setPrintRange(answer.from > 0 ? QPrinter::PageRange : QPrinter::AllPages);
    printer.setFromTo(answer.from, answer.to);
    return sendToPdf(printer, answer.pdfFile);
}

std::unique_ptr<ui::Progress> ScriptedDialogs::progress(const QString &caption, const QString &text,
                                                        int)
{
    m_shown.push_back(
        {Kind::Progress, caption, text, ui::Icon::None, ui::Buttons::Ok, std::nullopt});
    // Cancel points are taken one per window, in the order the windows open. The total argument is
    // not used.
    std::optional<int> cancelAt;
    if (!m_cancels.empty()) {
        cancelAt = m_cancels.front();
        m_cancels.pop_front();
    }
    return std::make_unique<ScriptedProgress>(m_steps, cancelAt);
}

bool ScriptedDialogs::sendToPdf(QPrinter &printer, const QString &pdfFile)
{
    // Checked before the printer is touched, so a cancelled dialog leaves the printer's output
    // settings as they were.
    if (pdfFile.isEmpty())
        return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfFile);
    return true;
}

QStringList ScriptedDialogs::texts() const
{
    QStringList result;
    // Only message boxes count here; file, colour, print and progress records are skipped.
    for (const Shown &s : m_shown)
        if (s.kind == Kind::MessageBox)
            result << s.text;
    return result;
}

QStringList ScriptedDialogs::texts(const QString &caption) const
{
    QStringList result;
    for (const Shown &s : m_shown)
        if (s.kind == Kind::MessageBox && s.caption == caption)
            result << s.text;
    return result;
}

QStringList ScriptedDialogs::captions() const
{
    QStringList result;
    for (const Shown &s : m_shown)
        if (s.kind == Kind::MessageBox)
            result << s.caption;
    return result;
}

ScopedScriptedDialogs::ScopedScriptedDialogs()
{
    auto dialogs = std::make_unique<ScriptedDialogs>();
    // The raw pointer is taken before the move, because after it `dialogs` no longer owns the
    // object.
    m_dialogs = dialogs.get();
    m_previous = ui::installDialogs(std::move(dialogs));
}

ScopedScriptedDialogs::~ScopedScriptedDialogs()
{
    ui::installDialogs(std::move(m_previous));
}

} // namespace testing_support
