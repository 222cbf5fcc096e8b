/*
 * Holds the one process-wide dialog service and the shared helpers that build on messageBox.
 */
#include "platform/ui/DialogService.h"

#include "platform/ui/QtDialogService.h"

namespace ui {

namespace {

std::unique_ptr<DialogService> &current()
{
    // The service is created at the first call of dialogs or installDialogs, so a Qt service
    // always exists to be swapped out.
    static std::unique_ptr<DialogService> service = std::make_unique<QtDialogService>();
    return service;
}

class NoProgress : public Progress
{
public:
    bool advance(int) override { return true; }
};

} // namespace

std::unique_ptr<Progress> DialogService::progress(const QString &, const QString &, int)
{
    return std::make_unique<NoProgress>();
}

void DialogService::showMessage(const QString &text)
{
    messageBox(text, kApplicationTitle, Icon::None, Buttons::Ok);
}

Answer DialogService::question(const QString &text, Buttons buttons, const QString &caption,
                               std::optional<Answer> defaultButton)
{
    return messageBox(text, caption, Icon::Question, buttons, defaultButton);
}

Answer DialogService::confirmDestructive(const QString &text, Buttons buttons,
                                         const QString &caption)
{
    // Only the two button sets that include Cancel default to Cancel; every other set defaults to
    // No.
    const Answer safe = buttons == Buttons::OkCancel || buttons == Buttons::YesNoCancel
        ? Answer::Cancel
        : Answer::No;
    return question(text, buttons, caption, safe);
}

DialogService &dialogs()
{
    return *current();
}

std::unique_ptr<DialogService> installDialogs(std::unique_ptr<DialogService> service)
{
    // The caller takes ownership of the previous service, so a test can put it back afterwards.
    std::swap(current(), service);
    return service;
}

} // namespace ui
