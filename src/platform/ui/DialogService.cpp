#include "platform/ui/DialogService.h"

#include "platform/ui/QtDialogService.h"

namespace ui {

namespace {

std::unique_ptr<DialogService> &current()
{
    static std::unique_ptr<DialogService> service = std::make_unique<QtDialogService>();
    return service;
}

} // namespace

void DialogService::showMessage(const QString &text)
{
    messageBox(text, kApplicationTitle, Icon::None, Buttons::Ok);
}

Answer DialogService::question(const QString &text, Buttons buttons, const QString &caption)
{
    return messageBox(text, caption, Icon::Question, buttons);
}

DialogService &dialogs()
{
    return *current();
}

std::unique_ptr<DialogService> installDialogs(std::unique_ptr<DialogService> service)
{
    std::swap(current(), service);
    return service;
}

} // namespace ui
