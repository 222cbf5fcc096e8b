#pragma once

#include <QString>

#include <functional>

class TForm1;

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
