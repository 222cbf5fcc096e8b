#pragma once

#include "platform/ui/HelpService.h"

#include <QPointer>

class QTextBrowser;

namespace ui {

// Shows the help pages of a folder (a resource folder such as ":/kestrova/help/" or a folder on
// disk, ending with "/") in one help window that stays open beside the program's windows. Links
// between the pages work inside the window; links to the web open in the desktop's browser.
class QtHelpService : public HelpService
{
public:
    explicit QtHelpService(QString pagesFolder);
    ~QtHelpService() override;

    void showContext(int context) override;
    void showIndex() override;

    // The page that a context shows: its own page when the folder has one, else the index.
    QString pageOf(int context) const;

private:
    void showPage(const QString &page);

    QString m_folder;
    QPointer<QTextBrowser> m_window;
};

} // namespace ui
