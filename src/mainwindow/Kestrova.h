#pragma once

#include <QString>

#include <functional>
#include <memory>

class TDM;
class TForm1;
class TfrmChangePassword;

// How the program's entry runs; tests change both.
struct StartupOptions
{
    // The program folder; empty for the executable's own.
    QString programDir;
    // Runs the message loop until the main window closes; empty for the application's own loop.
    std::function<void()> messageLoop;
};

// The program from start-up to shut-down, inside a running application object: the settings,
// the data folder, the main window, the data module, the login and the message loop, then
// everything torn down in order. Returns the program's exit code.
int RunKestrova(const StartupOptions &options = {});

// Work of the layers above the main window, registered before RunKestrova: each runs once on the
// main window as start-up creates it (after FormCreate), in the order registered, to give it the
// commands whose windows live in those layers.
void AddMainWindowSetup(std::function<void(TForm1 &)> setup);

// The windows that start-up creates and the application owns, destroyed in the reverse order of
// their creation: the password-change dialog, the data module, the main window.
struct ProgramWindows
{
    ProgramWindows();
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows &) = delete;
    ProgramWindows &operator=(const ProgramWindows &) = delete;

    std::unique_ptr<TForm1> form;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TfrmChangePassword> changePassword;
};

// Start-up's creation of its windows, in two steps: first the main window (the global `Form1`
// set before its creation handler runs, then the registered setups), then the data module on
// the configured data folder, whose creation refreshes the main window. The second step is false
// when the data module's creation stopped early.
void CreateMainWindow(ProgramWindows &windows);
bool CreateDataModule(ProgramWindows &windows);
