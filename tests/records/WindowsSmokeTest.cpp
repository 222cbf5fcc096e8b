/*
 * Runs the whole program through RunKestrova and walks every menu and tool-bar command that opens
 * a window. A ModalScript closes each window, or plays it, in the order the commands queue their
 * actions. A chain of zero-delay timers runs each command from the program's own event loop, then
 * the next, and finally Exit. The test records whether the main window was still visible after
 * each command, and whether the application quit only after Exit was chosen.
 */
#include "../mainwindow/DataFolder.h"
#include "../mainwindow/MainWindowFixture.h"
#include "../mainwindow/ModalScript.h"

#include "foundation/Include.h"
#include "foundation/Installation.h"
#include "mainwindow/Kestrova.h"
#include "mainwindow/fMain.h"
#include "mainwindow/fPwd.h"
#include "mainwindow/fSelClass.h"
#include "platform/os/Printers.h"
#include "platform/report/designer/DesignerWindow.h"
#include "records/RecordsCommands.h"
#include "records/fRep.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A ModalScript action that just closes the window it is handed.
void closeWindow(QDialog &window)
{
    window.close();
}

class WindowsSmoke : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        // A function-local static, so RegisterRecordsCommands runs once per process even though
        // SetUp runs for every test.
        static const bool registered = [] {
            RegisterRecordsCommands();
            return true;
        }();
        (void)registered;
        MakeDataFolder(dataDir(), "[Options]\r\nShowSplash=0\r\n");
        // Security on, so that the login and password commands are there; a site list, so that
        // Open Site is.
        WriteSecurityFile(dataDir(), true);
        // A tab-separated site list whose one site is this data folder.
        writeFile(dataDir() + SiteListFileName,
                  "Site\tFolder\r\nMain\t" + dataDir().toUtf8() + "\t\r\n");
        // A fixed default printer, so the commands do not depend on the machine's printers.
        // TearDown resets it to an empty source.
        os::setDefaultPrinterSource([] { return QStringLiteral("Office"); });
    }
    void TearDown() override { os::setDefaultPrinterSource({}); }
};

// Every window of the menus and the tool bar opened and closed through the program's own message
// loop; only the main window's Exit ends the program.
TEST_F(WindowsSmoke, ClosingAnyWindowLeavesTheProgramRunningUntilItsOwnShutDown)
{
    ModalScript script;
    struct Command
    {
        // A pointer to a member of TForm1, so each command is looked up on the Form1 that exists
        // once the program has started.
        QAction *TForm1::*action;
        const char *name;
        ModalScript::Action close;
    };
    // Answers the start-up login as Administrator, using the installation's initial admin
    // password.
    const auto logIn = [](QDialog &window) {
        auto &login = static_cast<TPasswordDlg &>(window);
        login.LoginID->setText(QStringLiteral("Administrator"));
        login.Password->setText(Installation().InitialAdminPassword);
        login.OKBtn->click();
    };
    const auto cancelSelector
        = [](QWidget &window) { static_cast<TfrmSelectClass &>(window).btnCancel->click(); };
    // The designer after a failed preview: a master band on the report data set without SQL.
    // The designer is a window of its own, not a dialog: it is played from inside the reports
    // window's action.
    const auto designFailedPreview = [this](QDialog &window) {
        auto &rep = static_cast<TfrmRep &>(window);
        // Queued before NewReport1 is triggered. The designer then runs inside that trigger, and
        // this timer fires from within its loop to play it.
        QTimer::singleShot(0, &rep, [this] {
            auto *designer
                = qobject_cast<report::DesignerWindow *>(QApplication::activeModalWidget());
            ASSERT_NE(designer, nullptr);
            designer->addBand(report::BandKind::MasterData);
            const std::vector<report::Band> &bands = designer->document().report().bands;
            report::Band band = bands.back();
            band.dataSet = QStringLiteral("frxDBDataset1");
            designer->document().setBandProperties(int(bands.size() - 1), band);
            designer->preview();
            // The message the failed preview produced is checked at the end of the test.
            dialogs->answer(ui::Answer::No);
            designer->close();
        });
        rep.NewReport1->trigger();
        rep.close();
    };
    const std::vector<Command> commands {
        {&TForm1::ChangePassword1, "Change Password", closeWindow},
        {&TForm1::AddClasses1, "Edit Class Enrollment", cancelSelector},
        {&TForm1::AutoSchedule1, "Auto Schedule Students", cancelSelector},
        {&TForm1::Options1, "Options", closeWindow},
        {&TForm1::OpenSite1, "Open Site", closeWindow},
        {&TForm1::About1, "About", closeWindow},
        {&TForm1::Filters1, "Filters", closeWindow},
        {&TForm1::FindStudent1, "Find Student", closeWindow},
        {&TForm1::DataManager1, "Data Manager", closeWindow},
        {&TForm1::Roster1, "Roster", closeWindow},
        {&TForm1::StudentGradebook1, "Grade Book", closeWindow},
        {&TForm1::AccountsReceivable1, "Accounts Receivable", closeWindow},
        {&TForm1::Reports1, "Reports", closeWindow},
        {&TForm1::Reports1, "Reports, designer after a failed preview", designFailedPreview},
        {&TForm1::Logout1, "Logout", nullptr},
        {&TForm1::Login1, "Login", closeWindow},
    };

    // The index of the next command to run. step advances it and stops at commands.size().
    std::size_t next = 0;
    QStringList stillRunning;
    bool exitChosen = false;
    bool quitAfterExit = false;
    // Set only when Exit had been chosen before the quit, so a quit caused by any other command
    // leaves it false.
    const QMetaObject::Connection quitting = QObject::connect(qApp, &QCoreApplication::aboutToQuit,
                                                              [&] { quitAfterExit = exitChosen; });
    // Each command's actions are queued before it is triggered. Each next step is posted with a
    // zero-delay timer, so it runs once the event loop is back and the last window has closed.
    std::function<void()> step = [&] {
        if (next == commands.size()) {
            exitChosen = true;
            Form1->Exit1->trigger();
            return;
        }
        const Command &c = commands[next++];
        QAction *action = Form1->*c.action;
        EXPECT_TRUE(action->isEnabled()) << c.name;
        // Logout has no close action, so no window is scripted for it.
        if (c.close)
            script.then(c.close);
        action->trigger();
        if (Form1->isVisible())
            stillRunning << QString::fromLatin1(c.name);
        QTimer::singleShot(0, qApp, step);
    };
    // The commands start once start-up's login is over and the main window is up.
    script.then(logIn);
    QTimer starter;
    starter.setInterval(10);
    // Polls every 10 until the main window is visible and no modal window is open, which means the
    // start-up login has been answered.
    QObject::connect(&starter, &QTimer::timeout, [&] {
        if (Form1 && Form1->isVisible() && !QApplication::activeModalWidget()) {
            starter.stop();
            step();
        }
    });
    starter.start();

    StartupOptions options;
    options.programDir = appDir();
    EXPECT_EQ(RunKestrova(options), 0);
    // Disconnected before the locals that the lambda captures by reference go out of scope.
    QObject::disconnect(quitting);

    EXPECT_TRUE(quitAfterExit) << "the program ended after: "
                               << stillRunning.join(QStringLiteral(", ")).toStdString();
    // The main window was still visible after each of the 16 commands.
    EXPECT_EQ(stillRunning.size(), qsizetype(commands.size()));
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(dialogs->texts().join('\n').contains(
        QLatin1String("enter the query on the Variables page")))
        << dialogs->texts().join('\n').toStdString();
}

} // namespace
