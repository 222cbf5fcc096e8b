/*
 * Tests logging in, logging out and changing passwords on a secured data folder. The constructor
 * writes the data folder and the security file before loading the settings and opening the
 * program, so each test starts with no one logged in. Helpers add rows to the security table, read
 * back the login IDs, press OK in a freshly made login dialog, and collect which administrator and
 * login commands are enabled. Modal dialogs reached through the main window are answered by
 * ModalScript steps, and messages are read back from the recorded dialogs.
 */
#include "mainwindow/fChangePassword.h"
#include "mainwindow/fMain.h"
#include "mainwindow/fPwd.h"

#include "engine/DataMod.h"
#include "foundation/Security.h"

#include "DataFolder.h"
#include "EventLoopRun.h"
#include "MainWindowFixture.h"
#include "ModalScript.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// A secured data folder opened by the data module, with the main window on it.
class LoginTest : public MainWindowFixture
{
protected:
    LoginTest()
    {
        // The splash screen is switched off in the data folder's settings before anything is
        // opened.
        MakeDataFolder(dataDir(), "[Options]\r\nShowSplash=0\r\n");
        WriteSecurityFile(dataDir(), true);
        // The settings are loaded before the program opens, following start-up's order.
        loadSettings();
        openProgram();
    }

    void addLogin(const QString &login, const QString &password)
    {
        // DM is the data module opened by openProgram, so the table is the one the login dialog
        // checks against.
        db::Table &security = DM->tblSecure;
        security.open();
        security.appendRecord({login, password});
        // The buffers are flushed so that the row is written out before the dialogs look up the
        // login.
        security.flushBuffers();
    }
    QStringList logins()
    {
        QStringList found;
        db::Table &security = DM->tblSecure;
        security.open();
        // refresh() rereads the table, so rows the program added itself, such as the administrator
        // made at a first login, are included.
        security.refresh();
        for (security.first(); !security.eof(); security.next())
            found << security.fieldByName("LoginID").asString();
        return found;
    }
    // One press of OK in a login dialog with these entries; true when it logged in.
    bool tryLogin(const QString &login, const QString &password)
    {
        // The dialog is never executed. OKBtnClick runs the check directly, and the dialog's
        // result tells whether the login succeeded.
        TPasswordDlg dialog;
        dialog.LoginID->setText(login);
        dialog.Password->setText(password);
        dialog.OKBtnClick();
        if (dialog.result() != QDialog::Accepted) {
            // Every failed attempt must also have emptied the password field.
            EXPECT_TRUE(dialog.Password->text().isEmpty());
        }
        return dialog.result() == QDialog::Accepted;
    }
    // Gives every administrators' command some work, so that its enabling shows.
    void attachAdminCommands()
    {
        // In MainWindowTest a command with no work attached stays disabled. Attaching a counting
        // handler therefore leaves enabling to depend on the login alone.
        for (QAction *command : {form->DataManager1, form->Options1, form->AssignRoomstoClasses1,
                                 form->AssignInstructorstoClasses1, form->AssignStudentstoGroups1,
                                 form->AutoSchedulebyRequirements1})
            form->SetCommandHandler(command, [this] { ++adminRuns; });
    }
    QList<bool> adminItemsEnabled() const
    {
        // Six menu commands are followed by the two toolbar buttons, in a fixed order, which is
        // why allOn and allOff hold eight values.
        return {form->DataManager1->isEnabled(),
                form->Options1->isEnabled(),
                form->AssignRoomstoClasses1->isEnabled(),
                form->AssignInstructorstoClasses1->isEnabled(),
                form->AssignStudentstoGroups1->isEnabled(),
                form->AutoSchedulebyRequirements1->isEnabled(),
                form->btnData->isEnabled(),
                form->btnConfig->isEnabled()};
    }
    QList<bool> loginItemsEnabled() const
    {
        // The three values are Login, Logout and Change Password, in that order.
        return {form->Login1->isEnabled(), form->Logout1->isEnabled(),
                form->ChangePassword1->isEnabled()};
    }

    int adminRuns = 0;
};

TEST_F(LoginTest, FirstLoginCreatesTheAdministratorWithTheInitialPassword)
{
    EXPECT_TRUE(logins().isEmpty());
    // With an empty table, "Administrator"/"admin" succeeds and creates the row. Only the hash is
    // stored, not the typed password.
    EXPECT_TRUE(tryLogin(QStringLiteral("Administrator"), QStringLiteral("admin")));
    EXPECT_TRUE(AppConfig->IsAdmin);
    EXPECT_EQ(Secure->UserName, "Administrator");
    EXPECT_EQ(logins(), QStringList({"Administrator"}));
    EXPECT_NE(DM->tblSecurePassword().asString(), "admin") << "stored as a hash";

    // A second login with the same entries must not add another row.
    EXPECT_TRUE(tryLogin(QStringLiteral("Administrator"), QStringLiteral("admin")));
    EXPECT_EQ(logins(), QStringList({"Administrator"})) << "made once";
}

TEST_F(LoginTest, LoginNamesAndPasswordsFollowTheBlankAndCaseRules)
{
    addLogin(QStringLiteral("Administrator"), QStringLiteral("Secret9"));
    addLogin(QStringLiteral("teacher"), QStringLiteral("pw1"));
    struct Case
    {
        const char *login;
        const char *password;
        bool success;
        bool admin;
    };
    // The first case shows that blanks around both entries are trimmed. The other cases show that
    // the password and the login name are case-sensitive, that a longer password fails, and that
    // an unknown login and an empty password fail.
    const Case cases[] = {
        {"  Administrator ", " Secret9  ", true, true},
        {"Administrator", "secret9", false, false},
        {"Administrator", "Secret9xxxx", false, false},
        {"teacher", "pw1", true, false},
        {"administrator", "Secret9", false, false},
        {"nobody", "pw1", false, false},
        {"teacher", "", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.login + std::string("/") + c.password);
        dialogs->clear();
        // IsAdmin is set before every attempt, so a failed login must actively clear it.
        AppConfig->IsAdmin = true;
        const bool success = tryLogin(QString::fromUtf8(c.login), QString::fromUtf8(c.password));
        EXPECT_EQ(success, c.success);
        EXPECT_EQ(AppConfig->IsAdmin, c.admin);
        // On success the user name is the login with its blanks trimmed; otherwise it is empty.
        EXPECT_EQ(Secure->UserName, success ? QString::fromUtf8(c.login).trimmed() : QString());
        EXPECT_EQ(dialogs->texts(),
                  success ? QStringList() : QStringList({"Invalid loginID or password."}));
    }
}

TEST_F(LoginTest, MenuFollowsTheLoginOfAdministratorsAndOrdinaryUsers)
{
    addLogin(QStringLiteral("Administrator"), QStringLiteral("Secret9"));
    addLogin(QStringLiteral("teacher"), QStringLiteral("pw1"));
    attachAdminCommands();
    const QList<bool> allOn(8, true);
    const QList<bool> allOff(8, false);

    // With nobody logged in, only Login is enabled and the separator N1 is shown.
    form->RefreshControls();
    EXPECT_EQ(loginItemsEnabled(), QList<bool>({true, false, false})) << "nobody logged in";
    EXPECT_TRUE(form->N1->isVisible());

    struct Case
    {
        const char *login;
        const char *password;
        bool admin;
    };
    // Each Case is copied. The step can still capture c by reference because the script runs
    // inside Login(), during this iteration.
    for (const Case c : {Case {"Administrator", "Secret9", true}, Case {"teacher", "pw1", false}}) {
        SCOPED_TRACE(c.login);
        ModalScript script;
        script.then([&](QDialog &d) {
            auto &login = static_cast<TPasswordDlg &>(d);
            login.LoginID->setText(QString::fromLatin1(c.login));
            login.Password->setText(QString::fromLatin1(c.password));
            login.OKBtn->click();
        });
        // Login() shows the dialog, which the script fills in before clicking OK.
        EXPECT_EQ(Login(), QDialog::Accepted);
        EXPECT_EQ(loginItemsEnabled(), QList<bool>({false, true, true}));
        EXPECT_EQ(adminItemsEnabled(), c.admin ? allOn : allOff);
        EXPECT_EQ(form->StatusPanel(2), QString::fromLatin1(c.login));
    }

    // The ordinary user reaches an administrators' command some other way: it still refuses.
    dialogs->clear();
    form->RunCommand(form->AssignRoomstoClasses1);
    EXPECT_EQ(adminRuns, 0);
    EXPECT_EQ(dialogs->texts(), QStringList({"Only Administrators may assign rooms to classes."}));
}

TEST_F(LoginTest, LogoutThenCancelledLoginLeavesEverythingLoggedOut)
{
    attachAdminCommands();
    // This login bypasses the main window, so UpdateLoginCommands sets its menu as a login would.
    ASSERT_TRUE(tryLogin(QStringLiteral("Administrator"), QStringLiteral("admin")));
    form->UpdateLoginCommands(true);

    // Logging out clears the administrator flag and the user name and turns every command back to
    // its logged-out state.
    form->Logout1->trigger();
    EXPECT_FALSE(AppConfig->IsAdmin);
    EXPECT_TRUE(Secure->UserName.isEmpty());
    EXPECT_EQ(loginItemsEnabled(), QList<bool>({true, false, false}));
    EXPECT_EQ(adminItemsEnabled(), QList<bool>(8, false));
    EXPECT_EQ(form->StatusPanel(2), "not logged in");

    ModalScript script;
    // The first step clicks OK with a wrong password and an empty login. The second step clicks
    // Cancel.
    script.then([](QDialog &d) {
        auto &login = static_cast<TPasswordDlg &>(d);
        login.Password->setText(QStringLiteral("wrong"));
        login.OKBtn->click();
    });
    script.then([](QDialog &d) { static_cast<TPasswordDlg &>(d).CancelBtn->click(); });
    form->Login1->trigger();
    // done() confirms that both steps ran.
    EXPECT_TRUE(script.done());
    EXPECT_FALSE(AppConfig->IsAdmin);
    EXPECT_TRUE(Secure->UserName.isEmpty());
    EXPECT_EQ(loginItemsEnabled(), QList<bool>({true, false, false}));
    EXPECT_EQ(adminItemsEnabled(), QList<bool>(8, false));
    // After a cancelled login, the status panel is empty rather than showing "not logged in".
    EXPECT_EQ(form->StatusPanel(2), "");
    // The global login dialog pointer must be cleared again once the dialog is gone.
    EXPECT_EQ(PasswordDlg, nullptr);
}

TEST_F(LoginTest, LoginWithoutTheSecurityFileShowsNoDialog)
{
    // With the security file removed, Login() returns Rejected without showing a login dialog, and
    // its only message names the missing file.
    QFile::remove(dataDir() + "kesvo.obj");
    EXPECT_EQ(Login(), QDialog::Rejected);
    EXPECT_EQ(dialogs->texts(), QStringList({"Cannot find " + dataDir() + "kesvo.obj"}));
}

TEST_F(LoginTest, SecurityOffDisablesTheLoginCommands)
{
    // With security off, all three login commands are disabled and the separator N1 is hidden.
    Secure->Enabled = false;
    form->RefreshControls();
    EXPECT_EQ(loginItemsEnabled(), QList<bool>({false, false, false}));
    EXPECT_FALSE(form->N1->isVisible());
}

TEST_F(LoginTest, PasswordChangeChecksTheEntriesInOrder)
{
    addLogin(QStringLiteral("teacher"), QStringLiteral("pw1"));
    Secure->UserName = QStringLiteral("teacher");
    struct Case
    {
        const char *oldPassword;
        const char *newPassword;
        const char *again;
        const char *message;
    };
    // The checks run in order: do the two new entries match, are they blank, is the old password
    // right. So the second case reports a mismatch even though one entry is blank, and a wrong old
    // password is reported only when the new entries agree. Only the last case accepts the dialog.
    const Case cases[] = {
        {"pw1", "abc", "abd", "Passwords do not match."},
        {"pw1", "", "abc", "Passwords do not match."},
        {"pw1", "", "", "Passwords cannot be blank."},
        {"wrong", "abc", "abc", "Invalid password."},
        {"pw1", "Abc", "Abc", "Password changed."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        dialogs->clear();
        TfrmChangePassword dialog;
        dialog.edtOldPassword->setText(QString::fromLatin1(c.oldPassword));
        dialog.edtNewPassword->setText(QString::fromLatin1(c.newPassword));
        dialog.edtNewPassword2->setText(QString::fromLatin1(c.again));
        dialog.OKBtnClick();
        EXPECT_EQ(dialogs->texts(), QStringList({QString::fromLatin1(c.message)}));
        EXPECT_EQ(dialog.result() == QDialog::Accepted,
                  QByteArray(c.message) == "Password changed.");
    }
    // The earlier cases changed nothing, so "pw1" held until the last case. After it, only "Abc"
    // opens.
    EXPECT_FALSE(tryLogin(QStringLiteral("teacher"), QStringLiteral("pw1")));
    EXPECT_TRUE(tryLogin(QStringLiteral("teacher"), QStringLiteral("Abc")));
}

// Hashes stored before whole passwords were kept were made from the password cut to ten
// characters; such a password opens with what its user typed, whole or cut. A password changed
// now is kept whole, through the Change Password command in the program's loop.
TEST_F(LoginTest, PasswordsAreKeptWholeAndOnesCutBeforeStillOpen)
{
    // "Kestrel-20" has ten characters. "Kestrel-2" is shorter and fails. "Kestrel-2027" is longer,
    // but its first ten characters are "Kestrel-20", and it opens.
    addLogin(QStringLiteral("Administrator"), QStringLiteral("Kestrel-20"));
    EXPECT_FALSE(tryLogin(QStringLiteral("Administrator"), QStringLiteral("Kestrel-2")));
    EXPECT_TRUE(tryLogin(QStringLiteral("Administrator"), QStringLiteral("Kestrel-20")));
    EXPECT_TRUE(tryLogin(QStringLiteral("Administrator"), QStringLiteral("Kestrel-2027")));

    // Typing through key events means the text goes through the edit's own input handling, not
    // just setText.
    const auto type = [](QLineEdit *edit, const QString &text) {
        edit->clear();
        QTest::keyClicks(edit, text);
    };
    // 121 characters is one more than the limit the later message states.
    const QString tooLong(121, QLatin1Char('k'));
    QStringList typedBack;
    dialogs->clear();
    // The command is run from inside a running event loop, and the returned value must be true.
    const bool alive = testing_support::RunInEventLoop([&] {
        ModalScript script;
        const auto entries = [&](const QString &wanted, const QString &again) {
            // The texts are copied into each step, since the factory's parameters end with each
            // call while the step runs later.
            return [&, wanted, again](QDialog &d) {
                auto &change = static_cast<TfrmChangePassword &>(d);
                type(change.edtOldPassword, QStringLiteral("Kestrel-2027"));
                type(change.edtNewPassword, wanted);
                type(change.edtNewPassword2, again);
                // Recording what the field holds shows that all 121 characters were accepted when
                // typed. The limit comes from the OK check.
                typedBack << change.edtNewPassword2->text();
                change.OKBtn->click();
            };
        };
        // Each step fills the dialog once and presses OK. The messages show a mismatch, then an
        // entry that is too long, then the accepted change.
        script.then(entries(QStringLiteral("Kestrel-2027"), QStringLiteral("Kestrel-2028")))
            .then(entries(tooLong, tooLong))
            .then(entries(QStringLiteral("Kestrel-2029"), QStringLiteral("Kestrel-2029")));
        form->ChangePassword1Click();
        EXPECT_TRUE(script.done());
    });
    EXPECT_TRUE(alive);
    EXPECT_EQ(typedBack, QStringList({"Kestrel-2028", tooLong, "Kestrel-2029"}));
    EXPECT_EQ(dialogs->texts(),
              QStringList({"Passwords do not match.", "A password may have at most 120 characters.",
                           "Password changed."}));
    EXPECT_TRUE(tryLogin(QStringLiteral("Administrator"), QStringLiteral("Kestrel-2029")));
    // "Kestrel-20" is the first ten characters of "Kestrel-2029" yet now fails, so the new
    // password is kept whole. The old password "Kestrel-2027" fails too.
    EXPECT_FALSE(tryLogin(QStringLiteral("Administrator"), QStringLiteral("Kestrel-20")));
    EXPECT_FALSE(tryLogin(QStringLiteral("Administrator"), QStringLiteral("Kestrel-2027")));

    dialogs->clear();
    // The login dialog refuses an over-long password with the same message.
    EXPECT_FALSE(tryLogin(QStringLiteral("Administrator"), tooLong));
    EXPECT_EQ(dialogs->texts(), QStringList({"A password may have at most 120 characters."}));
}

TEST_F(LoginTest, PasswordCommandShowsItsOwnDialogAndKeepsTheStartUpOne)
{
    TfrmChangePassword startUp;
    // A start-up dialog is put in the global pointer, so the test can check that the command shows
    // another dialog and then puts this one back.
    frmChangePassword = &startUp;
    TfrmChangePassword *shown = nullptr;
    ModalScript script;
    script.then([&](QDialog &d) {
        shown = frmChangePassword;
        // BitBtn1 produces the recorded help request. The dialog is then rejected to end it.
        static_cast<TfrmChangePassword &>(d).BitBtn1->click();
        d.reject();
    });
    form->ChangePassword1Click();
    EXPECT_TRUE(script.done());
    EXPECT_NE(shown, &startUp);
    EXPECT_EQ(frmChangePassword, &startUp);
    EXPECT_EQ(help->shown, QStringList({"312"}));
    // The pointer is cleared because startUp is destroyed when the test ends.
    frmChangePassword = nullptr;
}

} // namespace
