#pragma once

#include "platform/os/Shell.h"

#include <QStringList>
#include <QUrl>

#include <memory>

namespace testing_support {

// Records what would have gone to the desktop and succeeds: local files as their paths, other
// addresses as text, programs by name.
class RecordingShell : public os::Shell
{
public:
    bool openUrl(const QUrl &url) override
    {
        opened << (url.isLocalFile() ? url.toLocalFile() : url.toString());
        return true;
    }
    bool startProgram(const QString &program, const QStringList &) override
    {
        opened << program;
        return true;
    }

    QStringList opened;
};

// Installs a RecordingShell for the lifetime of the object and restores the previous shell.
class ScopedRecordingShell
{
public:
    ScopedRecordingShell()
    {
        auto shell = std::make_unique<RecordingShell>();
        m_shell = shell.get();
        m_previous = os::installShell(std::move(shell));
    }
    ~ScopedRecordingShell() { os::installShell(std::move(m_previous)); }
    ScopedRecordingShell(const ScopedRecordingShell &) = delete;
    ScopedRecordingShell &operator=(const ScopedRecordingShell &) = delete;

    RecordingShell *operator->() { return m_shell; }

private:
    RecordingShell *m_shell;
    std::unique_ptr<os::Shell> m_previous;
};

} // namespace testing_support
