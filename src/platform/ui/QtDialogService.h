#pragma once

#include "platform/ui/DialogService.h"

namespace ui {

// Shows real Qt dialogs, owned by the active window and brought to the foreground.
class QtDialogService : public DialogService
{
public:
    Answer messageBox(const QString &text, const QString &caption, Icon icon, Buttons buttons,
                      std::optional<Answer> defaultButton = std::nullopt) override;
    QString openFileName(const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &folder,
                         const QString &filter) override;
    QString folderName(const QString &caption, const QString &folder) override;
    QColor colorName(const QColor &initial) override;
    bool printerSetup(QPrinter &printer) override;
    bool printDialog(QPrinter &printer, int pageCount) override;
    // A progress dialog over the active window that takes the application's input while it is
    // up, so the events it lets through paint the windows and reach Cancel but start no other
    // command.
    std::unique_ptr<Progress> progress(const QString &caption, const QString &text,
                                       int total) override;
};

} // namespace ui
