/*
 * Tests the options dialog (TfrmConfig) by setting its widgets and calling its handlers directly,
 * while the fixture's scripted dialogs record every message. Each test fills in widgets, calls a
 * handler such as OKBtnClick or a class-time button, and then checks four things: the recorded
 * messages, the dialog result, the settings file under dataDir(), and the ClassTimes rows read
 * with db::Query. dialogs->clear() runs before each case, so texts() holds only that case's
 * messages.
 */
#include "mainwindow/fConfig.h"

#include "foundation/Config.h"
#include "foundation/Security.h"
#include "platform/db/Query.h"

#include "ProgramFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>

#include <functional>

namespace {

// Adds helpers for the settings file path, the class-time rows, and the three time boxes that the
// class-time buttons read.
class OptionsDialogTest : public ProgramFixture
{
protected:
    // The file that OK writes its sections to. Tests compare its bytes before and after to show
    // that a refused OK wrote nothing.
    QString sharedPath() const { return dataDir() + ConfigFileName; }
    // The class-time periods as "day start-end", in table order.
    QStringList periods()
    {
        db::Query q(DM->DB);
        q.setSql("SELECT Day, StartTime, EndTime FROM ClassTimes ORDER BY rowid");
        q.open();
        QStringList rows;
        // Every-day periods have an empty Day, so their rows start with a space, e.g. "
        // 08:00-08:50".
        for (q.first(); !q.eof(); q.next())
            rows << q.field(0).asString() + " " + q.field(1).asString() + "-"
                    + q.field(2).asString();
        return rows;
    }
    // Fills the start, end and interval boxes. The interval is in minutes: 10:00 to 11:00 at "30"
    // gives two periods.
    static void setTimes(TfrmConfig &dialog, const char *start, const char *end,
                         const char *interval)
    {
        dialog.cedtStart->setText(start);
        dialog.cedtEnd->setText(end);
        dialog.edtInc->setText(interval);
    }
};

// Each case spoils one field, sets a valid interval of 45 and presses OK. The single expected
// message shows which check failed. The unchanged Interval of 30 and the unchanged settings bytes
// show that OK stopped before it stored or wrote anything.
TEST_F(OptionsDialogTest, OkRefusesBadEntriesWithTheirMessagesAndChangesNothing)
{
    struct Case
    {
        const char *what;
        std::function<void(TfrmConfig &)> edit;
        QString message;
    };
    // A path under the test's temporary root that is never created.
    const QString missing = root.path() + QStringLiteral("/nowhere");
    const std::vector<Case> cases = {
        {"missing data folder", [&](TfrmConfig &f) { f.diredtDataPath->setText(missing); },
         "The data folder " + missing + " does not exist."},
        {"empty column width", [](TfrmConfig &f) { f.edtMinCol->clear(); },
         " is not a valid Minimum Column Width."},
        {"zero row height", [](TfrmConfig &f) { f.edtMinRowHeight->setText("0"); },
         "0 is not a valid Minimum Row Height."},
        {"help description without a file",
         [](TfrmConfig &f) {
             // A secondary help description with no file name is refused. The empty name sits
             // between the two spaces of the message, just as the empty column width leaves that
             // message starting with a space.
             AppConfig->SecHelpDesc = "Guide";
             f.cedtFName->clear();
         },
         "The secondary help file.  does not exist."},
        {"bad sender", [](TfrmConfig &f) { f.edtDefaultFromEMailAddress->setText("office@"); },
         "The entered default email address is not a valid email address."},
        {"domain without its at-sign", [](TfrmConfig &f) { f.edtDomain->setText("school.org"); },
         "The entered email domain name is not valid."},
    };
    for (const Case &c : cases) {
        const QByteArray before = readFile(sharedPath());
        TfrmConfig dialog;
        // Clears only the recorded messages; AppConfig changes made by earlier cases stay.
        dialogs->clear();
        c.edit(dialog);
        // A valid change made alongside the bad one. It must not reach AppConfig->Interval either.
        dialog.edtInc->setText("45");
        dialog.OKBtnClick();
        EXPECT_EQ(dialogs->texts(), QStringList {c.message}) << c.what;
        EXPECT_NE(dialog.result(), QDialog::Accepted) << c.what;
        EXPECT_EQ(AppConfig->Interval, 30) << c.what;
        EXPECT_EQ(readFile(sharedPath()), before) << c.what;
    }
}

// The box corrects typed text at once: "1.5" becomes "1", "-5" becomes "5", "x" becomes "0". Each
// change reports the typed text, while "90" passes untouched and silently.
TEST_F(OptionsDialogTest, NumberBoxesKeepOnlyTheDigitsOfWhatIsTyped)
{
    TfrmConfig dialog;
    struct Case
    {
        const char *typed;
        const char *left;
    };
    for (const Case c : {Case {"1.5", "1"}, Case {"-5", "5"}, Case {"x", "0"}, Case {"90", "90"}}) {
        dialogs->clear();
        dialog.edtInc->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(dialog.edtInc->text(), c.left) << c.typed;
        // A message is expected only when the box's text differs from what was typed.
        const QStringList expected = QString::fromLatin1(c.typed) == QLatin1String(c.left)
            ? QStringList {}
            : QStringList {QString::fromLatin1(c.typed) + " is not an unsigned integer value."};
        EXPECT_EQ(dialogs->texts(), expected) << c.typed;
    }
}

TEST_F(OptionsDialogTest, OkWritesTheSettingsWithDefaultWordsAndTheMailPasswordScrambled)
{
    TfrmConfig dialog;
    // The password box must hide what is typed.
    EXPECT_FALSE(dialog.edtEmailPassword->echoMode() == QLineEdit::Normal);
    dialog.edtInc->setText("45");
    // List rows 1 and 3 are Monday and Wednesday, which are written as DaysOfWeek=Mo,We.
    for (int i = 0; i < dialog.lboxDOW->count(); ++i)
        dialog.lboxDOW->item(i)->setSelected(i == 1 || i == 3);
    dialog.SetSchedulingTypeIndex(1);
    dialog.eStudentTerm->setText("Pupil");
    // An emptied term is written back as its default word, here RoomTerm=Room.
    dialog.eRoomTerm->clear();
    dialog.chkAuthentication->setChecked(true);
    dialog.edtEmailLoginID->setText("office");
    dialog.edtEmailPassword->setText("s3cret");
    dialog.edtSMTPHost->setText("mail.school.org");
    dialog.edtDomain->setText("@school.org");
    dialog.chkEnableSecurity->setChecked(true);
    dialog.OKBtnClick();

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(section(sharedPath(), "Scheduler"),
              QStringList({"Interval=45", "DaysOfWeek=Mo,We", "SchedulingType=1"}));
    QStringList mail = section(sharedPath(), "MailOptions");
    // The mail section has eight entries. The sixth (index 5) holds the password: it is only
    // checked for not containing "s3cret" and is then removed before the rest are compared.
    ASSERT_EQ(mail.size(), 8);
    EXPECT_FALSE(mail[5].contains("s3cret"));
    mail.removeAt(5);
    EXPECT_EQ(mail,
              QStringList({"HostAddress=mail.school.org", "NotifyOnDrop=0", "UseMAPI=0",
                           "Authentication=1", "EMailLoginID=office",
                           "DefaultFromEMailAddress=", "Domain=@school.org"}));
    const QStringList options = section(sharedPath(), "Options");
    EXPECT_TRUE(options.contains("StudentTerm=Pupil"));
    EXPECT_TRUE(options.contains("RoomTerm=Room"));
    // The password reads back as typed, and the security switch reached its file.
    AppConfig->ReadOptions();
    EXPECT_EQ(AppConfig->Mail->EMailPassword, "s3cret");
    // The security switch is read back through LoadSecurity, not from the settings sections
    // checked above.
    TSecure stored;
    LoadSecurity(stored);
    EXPECT_TRUE(stored.Enabled);
}

// Leaving a time box reformats it with AppConfig->TimeFormat, which is set after the dialog is
// built, so the exit handlers read it when they run. " 7:5 " becomes "07:05". Text that is no time
// empties the box and shows one message.
TEST_F(OptionsDialogTest, TimeBoxesTakeTheConfiguredFormOrAreEmptied)
{
    TfrmConfig dialog;
    AppConfig->TimeFormat = "hh:nn";
    dialog.cedtStart->setText(" 7:5 ");
    dialog.cedtStartExit();
    dialog.cedtEnd->setText("half past");
    dialog.cedtEndExit();
    EXPECT_EQ(dialog.cedtStart->text(), "07:05");
    EXPECT_EQ(dialog.cedtEnd->text(), "");
    EXPECT_EQ(dialogs->texts(), QStringList {"half past is not a valid time."});
}

// The recreate and add buttons change ClassTimes as soon as they are pressed, without OK, and the
// final reject() does not undo them. The first round is refused twice (start after end, zero
// interval). An add with no day selected shows nothing.
TEST_F(OptionsDialogTest, ClassTimeButtonsRebuildOrAddPeriodsAtOnceEvenWhenCancelled)
{
    TfrmConfig dialog;
    setTimes(dialog, "09:00", "08:00", "30");
    dialog.btnRecreateSchedTimesClick();
    setTimes(dialog, "08:00", "09:00", "0");
    dialog.btnRecreateSchedTimesClick();
    for (int i = 0; i < dialog.lboxDOW->count(); ++i)
        dialog.lboxDOW->item(i)->setSelected(false);
    setTimes(dialog, "08:00", "09:00", "30");
    dialog.btnAddDailyScheduleTimesClick();
    EXPECT_EQ(dialogs->texts(),
              QStringList({"The schedule start time must be earlier than the schedule end time.",
                           "The schedule interval must be greater than 0."}));
    // Neither refused button nor the add with no day selected changed the table.
    EXPECT_EQ(periods(), QStringList({" 08:00-08:50", " 08:50-09:40"}));

    dialogs->clear();
    // Every question is now answered Yes, so recreate's confirmation goes through. That question
    // is the first text, which mid(1) skips below.
    dialogs->answer(ui::Answer::Yes);
    setTimes(dialog, "07:00", "09:00", "60");
    dialog.btnRecreateSchedTimesClick();
    // Add writes rows for the selected days only ("Mo", "We"), while recreate wrote every-day rows
    // with an empty Day. For example, 07:00 to 09:00 at 60 gives two rows.
    dialog.lboxDOW->item(1)->setSelected(true);
    dialog.lboxDOW->item(3)->setSelected(true);
    setTimes(dialog, "10:00", "11:00", "30");
    dialog.btnAddDailyScheduleTimesClick();
    dialog.reject();

    EXPECT_EQ(
        dialogs->texts().mid(1),
        QStringList({"Schedule times have been re-created.", "Times for selected days added."}));
    EXPECT_EQ(periods(),
              QStringList({" 07:00-08:00", " 08:00-09:00", "Mo 10:00-10:30", "Mo 10:30-11:00",
                           "We 10:00-10:30", "We 10:30-11:00"}));
    AppConfig->ReadOptions();
    // Cancelling left the stored Interval at 30. The 60 and 30 typed into the interval box were
    // never saved.
    EXPECT_EQ(AppConfig->Interval, 30);
}

} // namespace
