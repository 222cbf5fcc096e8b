/*
 * Keeps the installed help service, created on first use over the built-in pages, and binds F1 in
 * a window to a help context.
 */
#include "platform/ui/HelpService.h"

#include "platform/ui/QtHelpService.h"

#include <QShortcut>
#include <QWidget>

namespace ui {

namespace {

std::unique_ptr<HelpService> &current()
{
    static std::unique_ptr<HelpService> service
        = std::make_unique<QtHelpService>(QStringLiteral(":/kestrova/help/"));
    return service;
}

} // namespace

HelpService &help()
{
    return *current();
}

std::unique_ptr<HelpService> installHelp(std::unique_ptr<HelpService> service)
{
    std::swap(current(), service);
    return service;
}

void setHelpContext(QWidget &window, int context)
{
    auto *f1 = new QShortcut(QKeySequence::HelpContents, &window);
    // The shortcut belongs to the window and fires while focus is anywhere inside it. It shows the
    // captured context through whichever service is installed at that moment.
    f1->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(f1, &QShortcut::activated, &window,
                     [context] { help().showContext(context); });
}

} // namespace ui
