#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

// Hands addresses and documents to the desktop: a web address or a document opens in the
// program the desktop associates with it (a document is never run, even when it is executable).
// Tests install a recording shell, so that no test starts a browser.
namespace os {

class Shell
{
public:
    virtual ~Shell() = default;
    // Opens a web address, mailto: address or local file with its associated program; false
    // when it cannot, also when the desktop has no program for the local file's type.
    virtual bool openUrl(const QUrl &url) = 0;
    // Starts the program `program` (found on the PATH) with `arguments`, detached. No shell
    // interprets the arguments.
    virtual bool startProgram(const QString &program, const QStringList &arguments) = 0;
};

// Whether the desktop names a program for the type of the file `path` (asked through xdg-mime).
// Without one the desktop's opener fails only after it has started, which Qt reports as success;
// the desktop's shell therefore opens no local file without one. True when the desktop cannot be
// asked, leaving the opener to try.
bool hasProgramFor(const QString &path);

// The shell in use; the desktop's until another is installed.
Shell &shell();
// Installs `replacement` and returns the one it replaces.
std::unique_ptr<Shell> installShell(std::unique_ptr<Shell> replacement);

} // namespace os
