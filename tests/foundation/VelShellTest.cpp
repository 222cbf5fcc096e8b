/*
 * Tests OpenUrl, LaunchFile, LaunchFileWithParams and GetSpecialFolderPath without reaching the
 * desktop. A RecordingShell, installed through os::installShell, logs each open or start request,
 * and ScopedScriptedDialogs supplies answers and collects the messages shown. One case instead
 * uses the real desktop shell with a fake xdg-mime placed on PATH.
 */
#include "foundation/VelShell.h"

#include "ScriptedDialogs.h"
#include "platform/os/Shell.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testing_support::ScopedScriptedDialogs;

// Records what would have gone to the desktop and answers with `succeed`.
class RecordingShell : public os::Shell
{
public:
    bool openUrl(const QUrl &url) override
    {
        calls << QStringLiteral("open ") + url.toString();
        return succeed;
    }
    // Program and arguments are joined with '|', so a single argument gives 'start gedit|<path>'.
    bool startProgram(const QString &program, const QStringList &arguments) override
    {
        calls << QStringLiteral("start ") + program + QLatin1Char('|') + arguments.join('|');
        return succeed;
    }

    QStringList calls;
    // Set to false to make every request report failure, like a desktop without a working browser.
    bool succeed = true;
};

class VelShellTest : public ::testing::Test
{
protected:
    // The raw pointer is taken before the move passes ownership to os::installShell. The shell it
    // replaces is kept so that the destructor can put it back for later tests.
    VelShellTest()
    {
        auto recording = std::make_unique<RecordingShell>();
        shell = recording.get();
        previous = os::installShell(std::move(recording));
    }
    ~VelShellTest() override { os::installShell(std::move(previous)); }

    ScopedScriptedDialogs dialogs;
    RecordingShell *shell;
    std::unique_ptr<os::Shell> previous;
};

TEST_F(VelShellTest, OpenUrlAsksFirstWhenToldAndReportsAFailedBrowser)
{
    // Answering No makes OpenUrl return false before any request reaches the shell.
    dialogs->answer(ui::Answer::No);
    EXPECT_FALSE(OpenUrl(QStringLiteral("https://example.org/"), true));
    EXPECT_TRUE(shell->calls.isEmpty());
    EXPECT_EQ(dialogs->texts(), QStringList {QStringLiteral("Connect to the Internet now?")});

    dialogs->answer(ui::Answer::Yes);
    EXPECT_TRUE(OpenUrl(QStringLiteral("https://example.org/"), true));
    EXPECT_TRUE(OpenUrl(QStringLiteral("/tmp/_QVab12.html"), false));
    EXPECT_EQ(shell->calls,
              (QStringList {QStringLiteral("open https://example.org/"),
                            QStringLiteral("open file:///tmp/_QVab12.html")}));

    dialogs->clear();
    // With the shell failing, OpenUrl returns false and shows exactly one message.
    shell->succeed = false;
    EXPECT_FALSE(OpenUrl(QStringLiteral("mailto:support@example.org"), false));
    EXPECT_EQ(dialogs->texts(),
              QStringList {QStringLiteral("Could not start your Internet browser")});
    EXPECT_EQ(dialogs->captions(), QStringList {QStringLiteral("Launch Error")});
}

TEST_F(VelShellTest, LaunchOpensFilesWithTheirProgramAndNeverRunsThem)
{
    // An empty file marked executable: LaunchFile must still open it as a document rather than
    // start it as a program.
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("query.sql"));
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    f.setPermissions(f.permissions() | QFile::ExeOwner);

    EXPECT_TRUE(LaunchFile(script));
    EXPECT_TRUE(LaunchFileWithParams(QStringLiteral("gedit"), script));
    EXPECT_EQ(shell->calls,
              (QStringList {QStringLiteral("open file://") + script,
                            QStringLiteral("start gedit|") + script}));
    EXPECT_TRUE(dialogs->shown().empty());

    const QString missing = dir.filePath(QStringLiteral("manual.pdf"));
    // A file that does not exist gives false and a message naming its path.
    EXPECT_FALSE(LaunchFile(missing));
    EXPECT_EQ(dialogs->texts(), QStringList {QStringLiteral("Could not launch ") + missing});
    EXPECT_EQ(dialogs->captions(), QStringList {QStringLiteral("Launch Error")});
}

// The desktop's own shell, on a desktop that names no program for PDF files: the manual is not
// handed to an opener that would fail unseen; the user is told.
TEST(DesktopShell, ADocumentWithoutAProgramIsNotLaunched)
{
    ScopedScriptedDialogs dialogs;
    QTemporaryDir dir;
    // The desktop's answer to "which program opens this type?".
    const auto tool = [&dir](const char *name, const char *body) {
        QFile script(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QByteArray("#!/bin/sh\n") + body);
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner);
    };
    tool("xdg-mime", "echo viewer.desktop\n");
    const QByteArray path = qgetenv("PATH");
    // PATH holds only the temporary folder, so the fake xdg-mime is the one found. The guard
    // restores PATH even when an assertion returns early.
    qputenv("PATH", dir.path().toLocal8Bit());
    const auto restore = qScopeGuard([&path] { qputenv("PATH", path); });

    const QString manual = dir.filePath(QStringLiteral("UserManual-en.pdf"));
    QFile pdf(manual);
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4\n");
    pdf.close();
    // A script that prints a desktop entry counts as a program for the file; one that prints
    // nothing does not, and LaunchFile then refuses the file.
    EXPECT_TRUE(os::hasProgramFor(manual));
    tool("xdg-mime", "exit 0\n");
    EXPECT_FALSE(os::hasProgramFor(manual));
    EXPECT_FALSE(LaunchFile(manual));
    EXPECT_EQ(dialogs->texts(), QStringList {QStringLiteral("Could not launch ") + manual});
    EXPECT_EQ(dialogs->captions(), QStringList {QStringLiteral("Launch Error")});
}

TEST(GetSpecialFolderPath, KnowsOnlyTheApplicationDataFolder)
{
    // Only CSIDL_APPDATA is known. It gives a non-empty folder ending in '/', while 36 gives an
    // empty string.
    const QString appData = GetSpecialFolderPath(CSIDL_APPDATA);
    EXPECT_FALSE(appData.isEmpty());
    EXPECT_TRUE(appData.endsWith(QLatin1Char('/')));
    EXPECT_EQ(GetSpecialFolderPath(36), QString());
}

} // namespace
