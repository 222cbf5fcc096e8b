#pragma once

#include <QString>

#include <memory>

class QWidget;

// The program's help: a book of HTML pages, one page per help context named "<context>.html",
// and the page "index.html" that lists them. Every help command and every window's F1 goes
// through the one installed HelpService; tests install a recording one.
namespace ui {

class HelpService
{
public:
    virtual ~HelpService() = default;
    // Shows the page of `context`; a context without a page of its own shows the index.
    virtual void showContext(int context) = 0;
    // Shows the index page, from which every topic is reached.
    virtual void showIndex() = 0;
};

// The service in use; until another is installed, a help window on the pages built into the
// program (":/kestrova/help/").
HelpService &help();
// Installs `service` and returns the one it replaces.
std::unique_ptr<HelpService> installHelp(std::unique_ptr<HelpService> service);

// F1 pressed in `window` (or any of its children) shows the help page of `context`.
void setHelpContext(QWidget &window, int context);

} // namespace ui
