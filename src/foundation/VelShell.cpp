/*
 * Starts files, programs and web addresses through the platform shell, showing a "Launch Error"
 * box on failure. Both file launchers share one path: an existing file is opened by its
 * association, and otherwise a name without "/" is run as a program.
 */
#include "foundation/VelShell.h"

#include "platform/os/Folders.h"
#include "platform/os/Shell.h"
#include "platform/ui/DialogService.h"

#include <QFileInfo>
#include <QUrl>

namespace {

void launchError(const QString &text)
{
    ui::dialogs().messageBox(text, QStringLiteral("Launch Error"), ui::Icon::None, ui::Buttons::Ok);
}

bool launch(const QString &fileName, const QStringList &arguments)
{
    const QFileInfo file(fileName);
    if (file.isFile())
        return os::shell().openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
    // A path that contains "/" but is not an existing file is never tried as a program, so it
    // fails.
    if (!fileName.isEmpty() && !fileName.contains(QLatin1Char('/')))
        return os::shell().startProgram(fileName, arguments);
    return false;
}

bool launchOrReport(const QString &fileName, const QStringList &arguments)
{
    if (launch(fileName, arguments))
        return true;
    launchError(QStringLiteral("Could not launch ") + fileName);
    return false;
}

} // namespace

QString GetSpecialFolderPath(int folder)
{
    return folder == CSIDL_APPDATA ? os::appDataDir() : QString();
}

bool OpenUrl(const QString &url, bool ask)
{
    if (ask
        && ui::dialogs().question(QStringLiteral("Connect to the Internet now?"))
            != ui::Answer::Yes)
        return false;
    // fromUserInput also accepts text without a scheme, such as a host name or a local path.
    if (os::shell().openUrl(QUrl::fromUserInput(url)))
        return true;
    launchError(QStringLiteral("Could not start your Internet browser"));
    return false;
}

bool LaunchFile(const QString &fileName)
{
    return launchOrReport(fileName, {});
}

bool LaunchFileWithParams(const QString &fileName, const QString &params)
{
    // An empty `params` gives no argument at all rather than one empty argument; the parameters
    // are never split on spaces.
    return launchOrReport(fileName, params.isEmpty() ? QStringList() : QStringList {params});
}
