#pragma once

#include "../foundation/SettingsFixture.h"

#include "engine/DataMod.h"
#include "engine/Tables.h"
#include "foundation/Schedule.h"
#include "foundation/Security.h"
#include "mainwindow/Kestrova.h"
#include "mainwindow/fMain.h"
#include "platform/db/Database.h"
#include "platform/os/Shell.h"
#include "platform/ui/HelpService.h"

#include <QStringList>
#include <QUrl>

#include <memory>

// Records the help pages asked for instead of opening a help window.
class RecordingHelp : public ui::HelpService
{
public:
    void showContext(int context) override { shown << QString::number(context); }
    void showIndex() override { shown << QStringLiteral("index"); }

    QStringList shown;
};

// Records what would have gone to the desktop, and succeeds.
class RecordingShell : public os::Shell
{
public:
    bool openUrl(const QUrl &url) override
    {
        opened << url.toString();
        return true;
    }
    bool startProgram(const QString &program, const QStringList &) override
    {
        opened << program;
        return true;
    }

    QStringList opened;
};

// The settings fixture with the help and the desktop recorded, the per-user settings file
// pointing at the data folder, and a shared settings file in it, so that what the main window
// writes can be read back. The tests bring up the main window and the data module through
// start-up's own steps, in its order (createMainWindow, openProgram).
class MainWindowFixture : public SettingsFixture
{
protected:
    MainWindowFixture()
    {
        auto recordingHelp = std::make_unique<RecordingHelp>();
        help = recordingHelp.get();
        previousHelp = ui::installHelp(std::move(recordingHelp));
        auto recordingShell = std::make_unique<RecordingShell>();
        shell = recordingShell.get();
        previousShell = os::installShell(std::move(recordingShell));
        QDir().mkpath(AppConfig->IniDir);
        writeFile(AppConfig->IniPath,
                  "[Options]\r\nDataPath=" + dataDir().toUtf8()
                      + "\r\n[Defaults]\r\nShowTips=0\r\n");
        writeFile(dataDir() + ConfigFileName, "[Options]\r\n");
    }
    ~MainWindowFixture() override
    {
        closeProgram();
        ui::installHelp(std::move(previousHelp));
        os::installShell(std::move(previousShell));
    }

    // Loads the settings as start-up does; `security` turns login security on first.
    void loadSettings(bool security = false)
    {
        AppConfig->Load();
        if (security) {
            Secure->Enabled = true;
            SaveSecurity(*Secure);
            AppConfig->IsAdmin = false;
        }
    }

    // Every table of a new data folder in the data folder, with the rows that `sql` inserts.
    void createTables(const char *sql)
    {
        db::Database setup;
        setup.setDirectory(dataDir());
        setup.connect();
        engine::CreateDataTables(setup);
        setup.execute(QString::fromUtf8(sql));
    }

    // The main window as start-up creates it, without the data module; a window made before
    // is closed first.
    void createMainWindow()
    {
        closeProgram();
        program = std::make_unique<ProgramWindows>();
        CreateMainWindow(*program);
        form = program->form.get();
    }

    // Then the data module on the data folder, as start-up creates it; its creation refreshes
    // the main window.
    void openDataModule()
    {
        ASSERT_TRUE(CreateDataModule(*program));
        dm = program->dm.get();
    }

    // Both steps. closeProgram(), or the fixture's end, destroys the windows in the reverse
    // order of their creation.
    void openProgram()
    {
        createMainWindow();
        openDataModule();
    }

    void closeProgram()
    {
        program.reset();
        form = nullptr;
        dm = nullptr;
    }

    RecordingHelp *help;
    RecordingShell *shell;
    TForm1 *form = nullptr;
    TDM *dm = nullptr;

private:
    std::unique_ptr<ProgramWindows> program;
    std::unique_ptr<ui::HelpService> previousHelp;
    std::unique_ptr<os::Shell> previousShell;
};
