#include "mainwindow/Kestrova.h"

#include "engine/DataMod.h"
#include "foundation/Config.h"
#include "foundation/Include.h"
#include "foundation/Security.h"
#include "mainwindow/Splash.h"
#include "mainwindow/VelWin.h"
#include "mainwindow/fChangePassword.h"
#include "mainwindow/fDataMissing.h"
#include "mainwindow/fMain.h"
#include "platform/errors/CrashReporter.h"
#include "platform/ui/DialogService.h"

#include <QApplication>
#include <QFileInfo>
#include <QScopeGuard>

#include <memory>
#include <vector>

namespace {

std::vector<std::function<void(TForm1 &)>> &MainWindowSetups()
{
    static std::vector<std::function<void(TForm1 &)>> setups;
    return setups;
}

// Asks for another folder while the data folder lacks table files, saving each answer in the
// per-user settings; false when the user cancels. `asked` tells whether the dialog was shown.
bool FindDataFolder(bool &asked)
{
    asked = false;
    while (!TDM::AllDataFilesExist()) {
        asked = true;
        const bool ok = AskDataLocation(AppConfig->DataDir);
        AppConfig->WritePaths();
        if (!ok)
            return false;
    }
    return true;
}

// The settings of a data folder that the user chose at start-up.
void TakeNewFolderSettings()
{
    AppConfig->ReadOptions();
    if (QFileInfo::exists(AppConfig->DataDir + SecurityFileName)) {
        LoadSecurity(*Secure);
        AppConfig->IsAdmin = !Secure->Enabled;
    }
}

// Steps from the data folder to the end of the message loop; returns the exit code.
int RunProgram(const StartupOptions &options, ProgramWindows &windows)
{
    AppConfig->Load();
    bool asked = false;
    if (!FindDataFolder(asked))
        return 0;
    if (asked)
        TakeNewFolderSettings();

    if (AppConfig->ShowSplash)
        ShowSplash();
    QApplication::setApplicationName(QStringLiteral("Kestrova"));

    CreateMainWindow(windows);
    const bool ready = CreateDataModule(windows);
    if (frmSplash && AppConfig->ShowSplash)
        frmSplash->close();
    // The data module has reported why it failed; the program cannot work without its data, so
    // it ends here instead of running on with a closed or half-opened database.
    if (!ready) {
        ui::dialogs().showMessage(
            TranslateText(QStringLiteral("The data folder could not be opened:")) + QLatin1Char(' ')
            + AppConfig->DataDir + QLatin1Char('\n')
            + TranslateText(QStringLiteral("Kestrova will now close.")));
        return 1;
    }
    windows.changePassword = std::make_unique<TfrmChangePassword>();
    frmChangePassword = windows.changePassword.get();

    bool mainFormClosed = false;
    const QMetaObject::Connection closedWatch
        = QObject::connect(Form1, &TForm1::Closed, [&mainFormClosed] { mainFormClosed = true; });
    const auto unwatch = qScopeGuard([&closedWatch] { QObject::disconnect(closedWatch); });
    if (Secure->Enabled && Login() != QDialog::Accepted)
        Form1->close();

    const QString securityFile = AppConfig->DataDir + SecurityFileName;
    if (!QFileInfo::exists(securityFile)) {
        ui::dialogs().showMessage(TranslateText(QStringLiteral("Could not load")) + QLatin1Char(' ')
                                  + securityFile);
        return 0;
    }
    if (mainFormClosed)
        return 0;
    Form1->show();
    if (options.messageLoop) {
        options.messageLoop();
        return 0;
    }
    QObject::connect(Form1, &TForm1::Closed, qApp, &QCoreApplication::quit);
    return QApplication::exec();
}

} // namespace

ProgramWindows::ProgramWindows() = default;

ProgramWindows::~ProgramWindows()
{
    changePassword.reset();
    frmChangePassword = nullptr;
    dm.reset();
    RefreshControlsHook = nullptr;
    form.reset();
}

void CreateMainWindow(ProgramWindows &windows)
{
    windows.form = std::make_unique<TForm1>();
    Form1 = windows.form.get();
    Form1->FormCreate();
    for (const auto &setup : MainWindowSetups())
        setup(*Form1);
}

// A creation that failed on the way (a database that cannot be opened or brought up to date)
// never asks for the refresh, which is its very last step.
bool CreateDataModule(ProgramWindows &windows)
{
    bool dataModuleReady = false;
    RefreshControlsHook = [&dataModuleReady] {
        dataModuleReady = true;
        Form1->RefreshControls();
    };
    windows.dm = std::make_unique<TDM>();
    RefreshControlsHook = [] {
        if (Form1)
            Form1->RefreshControls();
    };
    return dataModuleReady && DM->DB.isConnected();
}

void AddMainWindowSetup(std::function<void(TForm1 &)> setup)
{
    MainWindowSetups().push_back(std::move(setup));
}

int RunKestrova(const StartupOptions &options)
{
    // The program ends only through the main window's close and the shut-down below; no other
    // window that closes (a dialog, the report designer, a help window) may end it, whether or not
    // it has an owner.
    QApplication::setQuitOnLastWindowClosed(false);
    CreateRunningMutexes(QStringLiteral("KestrovaMutex"));
    AppConfig = std::make_unique<TConfig>();
    if (!options.programDir.isEmpty())
        AppDir = options.programDir;
    int exitCode = 0;
    {
        ProgramWindows windows;
        try {
            exitCode = RunProgram(options, windows);
        } catch (...) {
            if (frmSplash)
                frmSplash->close();
            AppConfig.reset();
            err::reportException(std::current_exception());
            return 1;
        }
        AppConfig.reset();
    }
    return exitCode;
}
