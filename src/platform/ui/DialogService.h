#pragma once

#include <QColor>
#include <QString>

#include <memory>
#include <optional>

class QPrinter;

// Every message box, question and file, folder or printer dialog of the program goes through the
// one installed DialogService. The Qt implementation shows real dialogs; tests install a scripted
// one.
namespace ui {

inline const QString kApplicationTitle = QStringLiteral("Kestrova");

enum class Icon { None, Information, Warning, Error, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

// The progress window of a long job that the user may stop: a text, a bar and Cancel. It keeps
// the program painted while the job runs and goes when the object is destroyed.
class Progress
{
public:
    virtual ~Progress() = default;
    // Moves the bar to `done` of the job's steps and handles pending events; false once the user
    // has pressed Cancel.
    virtual bool advance(int done) = 0;
};

class DialogService
{
public:
    virtual ~DialogService() = default;

    // A message box with a caption of its own and the given buttons. `defaultButton` is the
    // button that Return presses (a question that deletes or replaces data names No or Cancel);
    // without one the first button is the default.
    virtual Answer messageBox(const QString &text, const QString &caption, Icon icon,
                              Buttons buttons, std::optional<Answer> defaultButton = std::nullopt)
        = 0;
    // A plain message with an OK button, captioned with the application title.
    void showMessage(const QString &text);
    // A confirmation question; the caption defaults to "Confirmation".
    Answer question(const QString &text, Buttons buttons = Buttons::YesNo,
                    const QString &caption = QStringLiteral("Confirmation"),
                    std::optional<Answer> defaultButton = std::nullopt);
    // A question before data is deleted or replaced: No (or Cancel) is the default button.
    Answer confirmDestructive(const QString &text, Buttons buttons = Buttons::YesNo,
                              const QString &caption = QStringLiteral("Confirmation"));

    // File and folder dialogs give an empty text when the user cancels.
    virtual QString openFileName(const QString &caption, const QString &folder,
                                 const QString &filter)
        = 0;
    virtual QString saveFileName(const QString &caption, const QString &folder,
                                 const QString &filter)
        = 0;
    virtual QString folderName(const QString &caption, const QString &folder) = 0;
    // The colour dialog, starting on `initial`; an invalid colour when the user cancels. A
    // service without one answers as if cancelled.
    virtual QColor colorName(const QColor &) { return {}; }
    // The printer set-up dialog on `printer`: the user picks the printer and its page settings
    // (orientation among them); false when the user cancels. A service without one answers as
    // if cancelled.
    virtual bool printerSetup(QPrinter &) { return false; }
    // The print dialog before a job of `pageCount` pages is sent to `printer`: the user picks the
    // printer, the copies and the pages (the range is left on the printer); false when the user
    // cancels. A service without one answers as if cancelled.
    virtual bool printDialog(QPrinter &, int /*pageCount*/) { return false; }
    // The progress window of a job of `total` steps, captioned `caption` and saying `text`; it
    // shows only once the job has run for a moment. A service without one gives a progress that
    // is never cancelled.
    virtual std::unique_ptr<Progress> progress(const QString &caption, const QString &text,
                                               int total);
};

// The service in use; a Qt one until another is installed.
DialogService &dialogs();
// Installs `service` and returns the one it replaces.
std::unique_ptr<DialogService> installDialogs(std::unique_ptr<DialogService> service);

} // namespace ui
