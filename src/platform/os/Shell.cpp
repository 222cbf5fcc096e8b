/*
 * Provides a replaceable Shell. The default, DesktopShell, opens URLs through QDesktopServices and
 * starts programs found on the search path, detached. installShell swaps in another Shell and
 * hands back the previous one. hasProgramFor asks xdg-mime for the default program of a file's
 * MIME type, and answers true whenever it cannot tell.
 */
#include "platform/os/Shell.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace os {

namespace {

// How long the desktop may take to name the program of a file type.
constexpr int kQueryMsecs = 3000;

class DesktopShell : public Shell
{
public:
    bool openUrl(const QUrl &url) override
    {
        // A local file whose type has no program is refused before the desktop is asked.
        if (!url.isValid() || (url.isLocalFile() && !hasProgramFor(url.toLocalFile())))
            return false;
        return QDesktopServices::openUrl(url);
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

bool hasProgramFor(const QString &path)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return true;
    QProcess query;
    query.start(xdgMime,
                {QStringLiteral("query"), QStringLiteral("default"),
                 QMimeDatabase().mimeTypeForFile(path).name()});
    // On timeout the query is killed and reaped, and the answer is true.
    if (!query.waitForFinished(kQueryMsecs)) {
        query.kill();
        query.waitForFinished();
        return true;
    }
    // Only a clean zero exit with empty output means no program; anything else counts as having
    // one.
    return query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0
        || !query.readAllStandardOutput().trimmed().isEmpty();
}

Shell &shell()
{
    return *current();
}

std::unique_ptr<Shell> installShell(std::unique_ptr<Shell> replacement)
{
    // The swap leaves the new shell installed and returns the old one to the caller.
    std::swap(current(), replacement);
    return replacement;
}

} // namespace os
