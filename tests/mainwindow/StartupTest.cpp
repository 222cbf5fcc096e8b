/*
 * Runs the whole program start-up through RunKestrova, with the test's program folder and a
 * callback in place of the message loop. The callback records what the running program shows into
 * a LoopView and then closes the main window, so each test also checks the shutdown. After
 * shutdown the globals are gone, the per-user settings file holds the data folder, and the
 * folder's Users row has its log-in and log-out times. The fixture's ModalScript answers the
 * dialogs raised during start-up, and crash reports go to a recorder instead of being shown.
 */
#include "mainwindow/Kestrova.h"

#include "engine/DataMod.h"
#include "foundation/ExceptionFilterUnit.h"
#include "mainwindow/Splash.h"
#include "mainwindow/fDataMissing.h"
#include "mainwindow/fMain.h"
#include "mainwindow/fPwd.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/errors/CrashReporter.h"
#include "platform/widgets/PlannerWidget.h"

#include "DataFolder.h"
#include "MainWindowFixture.h"
#include "ModalScript.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// What the message loop saw of the running program.
struct LoopView
{
    // Stays false when start-up ends before reaching the message loop.
    bool ran = false;
    bool windowVisible = false;
    bool isAdmin = false;
    bool dataModuleConnected = false;
    bool logoutEnabled = false;
    int plannerRows = 0;
    QString dataDir;
    QString user;
};

class StartupTest : public MainWindowFixture
{
protected:
    StartupTest()
    {
        // A function-local static registers the exception filter once per process, although the
        // fixture is made for every test.
        static const bool filterRegistered = [] {
            RegisterExceptionFilter();
            return true;
        }();
        (void)filterRegistered;
        // Crash reports are collected in crashes; the destructor puts back the earlier presenter,
        // so other tests are not affected.
        previousPresenter = err::setCrashReportPresenter(
            [this](const err::CrashReport &report) { crashes << report.message; });
    }
    ~StartupTest() override { err::setCrashReportPresenter(previousPresenter); }

    // Starts the program; its message loop records what it sees and closes the main window.
    int start()
    {
        StartupOptions options;
        options.programDir = appDir();
        options.messageLoop = [this] {
            view.ran = true;
            view.windowVisible = Form1 && Form1->isVisible();
            view.isAdmin = AppConfig->IsAdmin;
            view.dataModuleConnected = DM && DM->DB.isConnected();
            view.logoutEnabled = Form1->Logout1->isEnabled();
            view.dataDir = AppConfig->DataDir;
            view.user = Form1->StatusPanel(2);
            view.plannerRows = Form1->Planner1->cellCount();
            // Triggering Exit ends the run, and RunKestrova returns its exit code after the
            // shutdown.
            Form1->Exit1->trigger();
        };
        return RunKestrova(options);
    }

    QString perUser() const { return QString::fromUtf8(readFile(iniPath)); }
    QString otherDir() const { return root.path() + QStringLiteral("/other/"); }

    // The Users row of the data folder: the log-in and log-out times.
    QStringList userLog(const QString &folder)
    {
        db::Database database;
        database.setDirectory(folder);
        database.connect();
        db::Query q(database);
        q.setSql(QStringLiteral("SELECT LastIn, LastOut FROM Users"));
        q.open();
        QStringList rows;
        // Each row becomes "in" or nothing, a slash, then "out" or nothing, so a row with a log-in
        // but no log-out reads "in/".
        for (q.first(); !q.eof(); q.next())
            rows << (q.field(0).isNull() ? "" : "in") + QStringLiteral("/")
                    + (q.field(1).isNull() ? "" : "out");
        return rows;
    }

    // Types the folder into the data-missing dialog and presses OK or Cancel.
    static void pickFolder(QDialog &dialog, const QString &folder, bool ok)
    {
        auto &missing = static_cast<TfrmDataMissing &>(dialog);
        missing.diredtDataPath->setText(folder);
        (ok ? missing.OKBtn : missing.CancelBtn)->click();
    }

    // Read when the fixture is made, because the program's shutdown destroys the configuration
    // object.
    const QString iniPath = AppConfig->IniPath;
    LoopView view;
    QStringList crashes;
    ModalScript script;

private:
    err::CrashReportPresenter previousPresenter;
};

TEST_F(StartupTest, CompleteFolderOpensTheMainWindowAndShutsDownInOrder)
{
    MakeDataFolder(dataDir(), "[Options]\r\nShowSplash=0\r\n");
    EXPECT_EQ(start(), 0);

    EXPECT_TRUE(view.ran);
    EXPECT_TRUE(view.windowVisible);
    EXPECT_TRUE(view.dataModuleConnected);
    EXPECT_EQ(view.plannerRows, 2) << "the data module's creation refreshed the main window";
    EXPECT_TRUE(view.isAdmin) << "security off: everyone is an administrator";
    EXPECT_EQ(view.dataDir, dataDir());
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join('|').toStdString();
    EXPECT_TRUE(crashes.isEmpty());
    // After shutdown the main window, the data module and the configuration are all released.
    EXPECT_EQ(Form1, nullptr);
    EXPECT_EQ(DM, nullptr);
    EXPECT_EQ(AppConfig, nullptr);
    // The data module went after the configuration and still recorded the log-out.
    EXPECT_EQ(userLog(dataDir()), QStringList({"in/out"}));
    EXPECT_TRUE(perUser().contains("DataPath=" + dataDir()));
    EXPECT_TRUE(perUser().contains("DateFilterType=")) << "the view filter wrote its keys";
}

TEST_F(StartupTest, CancelInTheDataFolderDialogEndsAndKeepsTheTypedFolder)
{
    // No data folder is made, so start-up shows the data-missing dialog on dataDir().
    QString shownText;
    script.then([&](QDialog &dialog) {
        shownText = static_cast<TfrmDataMissing &>(dialog).Label1->text();
        // The folder has spaces around it and no closing slash; the stored DataPath is trimmed and
        // gains the slash, as in otherDir().
        pickFolder(dialog, "  " + root.path() + "/other  ", false);
    });
    EXPECT_EQ(start(), 0);

    EXPECT_FALSE(view.ran);
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(shownText.startsWith("At least some data files are missing from " + dataDir()))
        << shownText.toStdString();
    EXPECT_TRUE(perUser().contains("DataPath=" + otherDir()));
    EXPECT_EQ(frmDataMissing, nullptr);
}

TEST_F(StartupTest, PickedSecuredFolderAsksForTheLogin)
{
    struct Case
    {
        bool loginOk;
    };
    // Both runs share the fixture, so each one resets the view, writes a settings file naming the
    // empty dataDir(), and makes the secured folder again.
    for (const Case c : {Case {true}, Case {false}}) {
        SCOPED_TRACE(c.loginOk);
        view = {};
        writeFile(iniPath,
                  "[Options]\r\nDataPath=" + dataDir().toUtf8()
                      + "\r\n[Defaults]\r\nShowTips=0\r\n");
        QDir(otherDir()).removeRecursively();
        MakeDataFolder(otherDir(), "[Options]\r\nShowSplash=0\r\n");
        WriteSecurityFile(otherDir(), true);
        // Two dialogs come in order: the data-missing dialog, answered with the secured folder,
        // then that folder's login, accepted or cancelled.
        script.then([&](QDialog &d) { pickFolder(d, otherDir(), true); });
        script.then([&](QDialog &d) {
            auto &login = static_cast<TPasswordDlg &>(d);
            EXPECT_EQ(login.LoginID->text(), "Administrator");
            login.Password->setText(QStringLiteral("admin"));
            (c.loginOk ? login.OKBtn : login.CancelBtn)->click();
        });
        EXPECT_EQ(start(), 0);

        EXPECT_TRUE(script.done());
        EXPECT_EQ(view.ran, c.loginOk);
        if (c.loginOk) {
            EXPECT_TRUE(view.isAdmin);
            EXPECT_TRUE(view.logoutEnabled);
            EXPECT_EQ(view.user, "Administrator");
            EXPECT_EQ(view.dataDir, otherDir());
        }
        // In both runs the picked folder is stored, and its Users row shows a log-in and a
        // log-out.
        EXPECT_TRUE(perUser().contains("DataPath=" + otherDir()));
        EXPECT_EQ(userLog(otherDir()), QStringList({"in/out"}));
    }
}

TEST_F(StartupTest, PickedFolderWithoutSecurityFileEndsWithoutTheMessageLoop)
{
    // The picked folder has no security file, so start-up ends before the message loop, yet the
    // log-in and log-out are still recorded.
    MakeDataFolder(otherDir(), "[Options]\r\nShowSplash=0\r\n");
    script.then([&](QDialog &d) { pickFolder(d, otherDir(), true); });
    EXPECT_EQ(start(), 0);

    EXPECT_FALSE(view.ran);
    EXPECT_EQ(dialogs->texts(), QStringList({"Could not load " + otherDir() + "kesvo.obj"}));
    EXPECT_EQ(userLog(otherDir()), QStringList({"in/out"}));
}

TEST_F(StartupTest, DataModuleThatCannotOpenTheDataEndsTheProgramCleanly)
{
    MakeDataFolder(dataDir(), "[Options]\r\nShowSplash=0\r\n");
    {
        // A user log table that lacks its log-in column: the data module's creation fails when
        // it records the log-in.
        db::Database database;
        database.setDirectory(dataDir());
        database.connect();
        db::TableDef users = engine::CurrentTable(QStringLiteral("Users"));
        // The Users table is rebuilt without LastIn, and every index naming LastIn is dropped as
        // well, so no index refers to the missing column.
        users.fields.erase(users.fields.begin() + users.fieldIndex(QStringLiteral("LastIn")));
        std::erase_if(users.indexes, [](const db::IndexDef &index) {
            return index.fieldList().contains(QStringLiteral("LastIn"));
        });
        db::deleteTable(database, users.name);
        db::createTable(database, users);
    }

    // Exit code 1 with no crash report: the failure shows an Error... message first and a closing
    // notice last, and the globals are released.
    EXPECT_EQ(start(), 1);
    EXPECT_FALSE(view.ran);
    ASSERT_GE(dialogs->texts().size(), 2);
    EXPECT_EQ(dialogs->captions().first(), "Error...");
    EXPECT_TRUE(dialogs->texts().last().contains("Kestrova will now close."));
    EXPECT_TRUE(crashes.isEmpty());
    EXPECT_EQ(Form1, nullptr);
    EXPECT_EQ(DM, nullptr);
}

TEST_F(StartupTest, ProgramFolderDataIsUsedAndTheSplashIsGoneWhenTheWindowOpens)
{
    // The test's data folder stays empty, so the program folder's Data folder is used instead,
    // with the splash on.
    MakeDataFolder(appDir() + "Data/", "[Options]\r\nShowSplash=1\r\n");
    bool splashOpen = true;
    StartupOptions options;
    options.programDir = appDir();
    options.messageLoop = [&] {
        // Deferred deletes run first, so a splash whose deletion was posted has been destroyed
        // before frmSplash is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        splashOpen = frmSplash != nullptr;
        view.dataDir = AppConfig->DataDir;
        // Closing the main window also ends the run, with exit code 0.
        Form1->close();
    };
    EXPECT_EQ(RunKestrova(options), 0);
    EXPECT_FALSE(splashOpen);
    EXPECT_EQ(view.dataDir, appDir() + "Data/");
}

} // namespace
