#include "platform/os/Shell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace os {

namespace {

class DesktopShell : public Shell
{
public:
    bool openUrl(const QUrl &url) override
    {
        return url.isValid() && QDesktopServices::openUrl(url);
    }

    bool startProgram(const QString &program, const QStringList &arguments) override
    {
        const QString path = QStandardPaths::findExecutable(program);
        return !path.isEmpty() && QProcess::startDetached(path, arguments);
    }
};

std::unique_ptr<Shell> &current()
{
    static std::unique_ptr<Shell> instance = std::make_unique<DesktopShell>();
    return instance;
}

} // namespace

Shell &shell()
{
    return *current();
}

std::unique_ptr<Shell> installShell(std::unique_ptr<Shell> replacement)
{
    std::swap(current(), replacement);
    return replacement;
}

} // namespace os
