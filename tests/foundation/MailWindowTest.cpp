/*
 * Tests the mail window TfrmMail against a local SMTP sink and, for the desktop mail program
 * route, a recording mailer set up through environment variables. The fixture fills the shared
 * mail settings with a login the sink accepts and a body holding one long line. open() creates the
 * window, publishes it as frmMail and initializes it. Tests press the send button, then check what
 * the sink received, the status pane, the boxes shown through the scripted dialogs, and the mail
 * log in the settings folder. Parameterized suites cover failing sends and launches, each of which
 * must show one message and log nothing.
 */
#include "foundation/Lang.h"
#include "foundation/fMail.h"

#include "ScopedEnvironment.h"
#include "SettingsFixture.h"
#include "SmtpSink.h"

#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>

namespace {

using testing_support::SmtpSink;

const QString kUser = QStringLiteral("office");
const QString kPassword = QStringLiteral("Secr3t-pw");
const QString kLongLine = QStringLiteral("The backup of the data folder is attached: every table "
                                         "of the school and the shared settings file, zipped.");
// The body's lines after the send has wrapped them.
const QStringList kWrappedBody {
    QStringLiteral("Dear office,"),
    QStringLiteral("The backup of the data folder is attached: every table of the school and "),
    QStringLiteral("the shared settings file, zipped."), QStringLiteral("Regards")};

// One mail log entry: the labels of To, CC, BCC, Subject and Attachments and their values.
QByteArray logEntry(const QStringList &labels, const QStringList &values, const QStringList &body)
{
    // Builds the exact bytes of one log entry: four label and value lines, a blank line, the body
    // lines, two blanks, the attachments line, a rule of 37 dashes and two blanks. These are
    // joined by CRLF and end with one more CRLF.
    QStringList lines;
    for (int i = 0; i < 4; ++i)
        lines << labels[i] + QLatin1Char(' ') + values[i];
    lines << QString() << body << QString() << QString() << labels[4] + QLatin1Char(' ') + values[4]
          << QString(37, QLatin1Char('-')) << QString() << QString();
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

const QStringList kEnglishLabels {"To:", "CC:", "BCC:", "Subject:", "Attachments:"};

// The mail settings of a caller that sends a backup through the sink (which asks for a login),
// and the window as its caller holds it: in frmMail, initialized, not shown.
class MailWindowTest : public SettingsFixture
{
protected:
    // Authentication is on, so the send must log in with kUser and kPassword, the same pair the
    // sink was created with.
    MailWindowTest()
    {
        TMail &mail = *AppConfig->Mail;
        mail.HostAddress = sink.host();
        mail.Authentication = true;
        mail.EMailLoginID = kUser;
        mail.EMailPassword = kPassword;
        mail.MailFrom = QStringLiteral("office@school.test");
        mail.MailTo = QStringLiteral("ann@school.test");
        mail.Subject = QStringLiteral("Kestrova data");
        mail.Body = QStringLiteral("Dear office,\r\n") + kLongLine + QStringLiteral("\r\nRegards");
    }
    // frmMail points at the window this fixture owns; it is cleared so nothing refers to the
    // window once the fixture destroys it.
    ~MailWindowTest() override { frmMail = nullptr; }

    TfrmMail &open()
    {
        window = std::make_unique<TfrmMail>();
        frmMail = window.get();
        window->Initialize();
        return *window;
    }
    QString writeAttachment(const QByteArray &bytes)
    {
        // This timestamp-shaped file name is what the sink and the log must report back.
        const QString path = root.filePath(QStringLiteral("2004-03-15_14-05-09.zip"));
        writeFile(path, bytes);
        return path;
    }
    QString logPath() const { return AppConfig->IniDir + QStringLiteral("QuMail.log"); }

    SmtpSink sink {kUser, kPassword};
    std::unique_ptr<TfrmMail> window;
};

TEST_F(MailWindowTest, SmtpSendDeliversTheWindowsFieldsAndLogsEachSend)
{
    // A zero port means the sink failed to start; its error text says why.
    ASSERT_NE(sink.port(), 0) << sink.errors().toStdString();
    QByteArray zip(20000, Qt::Uninitialized);
    // Since 7 and 256 share no factor, i*7 mod 256 runs through every byte value, so the base64
    // round trip is checked on all 256 values.
    for (int i = 0; i < zip.size(); ++i)
        zip[i] = char(i * 7 % 256);
    AppConfig->Mail->Attachment = writeAttachment(zip);
    TfrmMail &w = open();
    w.edtCC->setText(QStringLiteral("carl@school.test"));
    // A second Initialize clears the CC field, as the next two checks show.
    w.Initialize();
    EXPECT_EQ(w.windowTitle(), "Mailer - ann@school.test");
    EXPECT_EQ(w.edtCC->text(), "");
    w.edtCC->setText(QStringLiteral("carl@school.test"));
    w.edtBCC->setText(QStringLiteral("eve@school.test"));

    // Two presses must deliver two mails and append two identical log entries.
    w.SpeedButton1Click();
    w.SpeedButton1Click();

    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join('\n').toStdString();
    EXPECT_EQ(w.Memo1->toPlainText(), kWrappedBody.join('\n'));
    // The pane shows the server's 250 replies but never the password.
    EXPECT_FALSE(w.DisplayMemo->toPlainText().contains(kPassword));
    EXPECT_TRUE(w.DisplayMemo->toPlainText().contains("250"));
    const QList<QJsonObject> mails = sink.received();
    ASSERT_EQ(mails.size(), 2);
    const QJsonObject mail = mails.first();
    EXPECT_EQ(mail["login"].toString(), kUser);
    EXPECT_EQ(testing_support::sortedStrings(mail["rcpt_tos"]),
              (QStringList {"ann@school.test", "carl@school.test", "eve@school.test"}));
    const QJsonObject headers = mail["headers"].toObject();
    EXPECT_EQ(headers["From"].toString(), "office@school.test");
    EXPECT_EQ(headers["To"].toString(), "ann@school.test");
    EXPECT_EQ(headers["Cc"].toString(), "carl@school.test");
    // The BCC address is among the recipients, yet no Bcc header is sent.
    EXPECT_FALSE(headers.contains("Bcc"));
    EXPECT_EQ(headers["Subject"].toString(), "Kestrova data");
    EXPECT_EQ(headers["Disposition-Notification-To"].toString(), "office@school.test");
    EXPECT_EQ(headers["X-Mailer"].toString(), "Ruvo Mail");
    // The long body line is split at a space, keeping the trailing space on the first part, and
    // the same wrapped text fills Memo1.
    EXPECT_EQ(mail["body"].toString(), kWrappedBody.join('\n') + '\n');
    const QJsonArray attachments = mail["attachments"].toArray();
    ASSERT_EQ(attachments.size(), 1);
    EXPECT_EQ(attachments[0]["filename"].toString(), "2004-03-15_14-05-09.zip");
    EXPECT_EQ(QByteArray::fromBase64(attachments[0]["data"].toString().toLatin1()), zip);
    const QByteArray entry = logEntry(kEnglishLabels,
                                      {"ann@school.test", "carl@school.test", "eve@school.test",
                                       "Kestrova data", AppConfig->Mail->Attachment},
                                      kWrappedBody);
    EXPECT_EQ(readFile(logPath()), entry + entry);
}

TEST_F(MailWindowTest, TranslatedLanguageTranslatesTheWindowAndTheLogLabels)
{
    ASSERT_NE(sink.port(), 0) << sink.errors().toStdString();
    writeFile(appDir() + QStringLiteral("Deutsch.lng"),
              "[Translations]\n"
              "frmMail.SpeedButton1.Caption=&Senden\n"
              "frmMail.DisplayMemo.Hint=Meldungen\n"
              "[Messages]\n"
              "Mailer=Postversand\n"
              "To:=An:\nCC:=Kopie:\nBCC:=Blindkopie:\nSubject:=Betreff:\n"
              "Attachments:=Anh\xc3\xa4nge:\n");
    // Both the configured language and the main window language must be set before the window and
    // the log labels translate.
    AppConfig->Language = QStringLiteral("Deutsch");
    TLanguage mainWindowLanguage(nullptr);
    mainWindowLanguage.LanguageFile = appDir() + QStringLiteral("Deutsch.lng");
    SetMainWindowLanguage(&mainWindowLanguage);
    struct Restore
    {
        // Restore clears the main window language on any exit from the test, so the stack object's
        // address does not outlive it.
        ~Restore() { SetMainWindowLanguage(nullptr); }
    } restore;
    TfrmMail &w = open();

    w.SpeedButton1Click();

    EXPECT_EQ(w.SpeedButton1->text(), "&Senden");
    EXPECT_EQ(w.DisplayMemo->toolTip(), "Meldungen");
    EXPECT_EQ(w.windowTitle(), "Postversand - ann@school.test");
    // In this entry only To and Subject are filled; CC, BCC and the attachment are empty.
    EXPECT_EQ(readFile(logPath()),
              logEntry({"An:", "Kopie:", "Blindkopie:", "Betreff:", "Anh\u00e4nge:"},
                       {"ann@school.test", "", "", "Kestrova data", ""}, kWrappedBody));
}

// One failing send: a label for the test name, a change applied after open(), the single message
// expected, and a text the pane must contain.
struct FailingSend
{
    const char *label;
    std::function<void(TMail &, TfrmMail &)> change;
    const char *shown; // the one message shown
    const char *detail; // a text the status pane must hold; empty for none
};

// Lets gtest name a case by its label; the struct's std::function has no printable form.
void PrintTo(const FailingSend &send, std::ostream *out)
{
    *out << send.label;
}

class FailingSendTest : public MailWindowTest, public ::testing::WithParamInterface<FailingSend>
{
};

TEST_P(FailingSendTest, ShowsTheMessageSendsNothingAndLogsNothing)
{
    ASSERT_NE(sink.port(), 0) << sink.errors().toStdString();
    TfrmMail &w = open();
    GetParam().change(*AppConfig->Mail, w);

    w.SpeedButton1Click();

    // Each failure shows exactly one box, captioned with the program's name.
    EXPECT_EQ(dialogs->texts(), QStringList {GetParam().shown});
    EXPECT_EQ(dialogs->captions(), QStringList {"Kestrova"});
    const QString detail = QString::fromUtf8(GetParam().detail);
    if (detail.isEmpty())
        EXPECT_EQ(w.DisplayMemo->toPlainText(), "");
    else
        EXPECT_TRUE(w.DisplayMemo->toPlainText().contains(detail))
            << w.DisplayMemo->toPlainText().toStdString();
    EXPECT_FALSE(w.DisplayMemo->toPlainText().contains(kPassword));
    EXPECT_TRUE(sink.received().isEmpty());
    EXPECT_FALSE(QFile::exists(logPath()));
}

const char *const kCouldNotSend = "Could not send mail, you may have an invalid SMTP host";
const char *const kInvalidParameters = "Invalid SMTP server parameters.";

INSTANTIATE_TEST_SUITE_P(
    Cases, FailingSendTest,
    ::testing::Values(
        FailingSend {"RefusedLogin",
                     [](TMail &mail, TfrmMail &) { mail.EMailPassword = QStringLiteral("wrong"); },
                     kCouldNotSend, "535"},
        FailingSend {
            "UnreachableHost",
            [](TMail &mail, TfrmMail &) { mail.HostAddress = QStringLiteral("127.0.0.1:1"); },
            kCouldNotSend, "127.0.0.1"},
        FailingSend {"MalformedAddress",
                     [](TMail &, TfrmMail &w) {
                         // The second address has no domain, and the pane names it.
                         w.edtEMail->setText(QStringLiteral("ann@school.test, bob"));
                     },
                     kCouldNotSend, "bob"},
        FailingSend {"NoHost", [](TMail &mail, TfrmMail &) { mail.HostAddress.clear(); },
                     kInvalidParameters, ""},
        FailingSend {"NoSender", [](TMail &mail, TfrmMail &) { mail.MailFrom.clear(); },
                     kInvalidParameters, ""},
        FailingSend {"NoHostOnTheMailProgramRoad",
                     [](TMail &mail, TfrmMail &) {
                         // Even on the mail program route, an empty host is rejected before
                         // anything is launched.
                         mail.UseMAPI = true;
                         mail.HostAddress.clear();
                     },
                     kInvalidParameters, ""}),
    [](const auto &info) { return std::string(info.param.label); });

// The send waits under an application-modal progress window: a second press of Mail meanwhile
// starts nothing, and Cancel stops the send before anything is delivered or logged.
TEST_F(MailWindowTest, SendRunsUnderAModalProgressWindowThatCancels)
{
    ASSERT_NE(sink.port(), 0) << sink.errors().toStdString();
    TfrmMail &w = open();
    w.show();
    bool sawProgress = false;
    // The timer fires inside the loop that runs while the modal progress window waits; from there
    // it presses Mail again and then cancels.
    QTimer::singleShot(0, &w, [&] {
        auto *progress = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(progress, nullptr);
        sawProgress = progress->isVisible() && progress->windowModality() == Qt::ApplicationModal;
        // This second press must not start another send while the first one waits.
        w.SpeedButton1->click();
        progress->cancel();
    });

    w.SpeedButton1->click();

    EXPECT_TRUE(sawProgress);
    // Cancel must close the progress window, show no box, mark the pane cancelled and deliver and
    // log nothing.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join('\n').toStdString();
    EXPECT_TRUE(w.DisplayMemo->toPlainText().contains("cancelled"));
    EXPECT_TRUE(sink.received().isEmpty());
    EXPECT_FALSE(QFile::exists(logPath()));
}

// The desktop's mail program stands in for the system mail client; xdg-email hands it a mailto
// URI that the recording mailer writes to a file.
class MailProgramTest : public MailWindowTest
{
protected:
    // Sends through the desktop mail program instead of SMTP.
    MailProgramTest() { AppConfig->Mail->UseMAPI = true; }

    QString recordPath() const { return root.filePath(QStringLiteral("mailto.txt")); }

    // Tells the recording mailer which file to write the URI it receives to.
    testing_support::ScopedEnvironment record {"KESTROVA_MAILTO_RECORD",
                                               recordPath().toLocal8Bit()};
};

TEST_F(MailProgramTest, HandsToBccSubjectWrappedTextAndAttachmentButNoCcAndLogsNothing)
{
    const testing_support::ScopedEnvironment mailer("MAILER", testing_support::kRecordingMailer);
    AppConfig->Mail->Attachment = writeAttachment("PK");
    TfrmMail &w = open();
    w.edtCC->setText(QStringLiteral("carl@school.test"));
    w.edtBCC->setText(QStringLiteral("eve@school.test"));
    // A 300-character subject reaches the mail program cut to 255 characters.
    w.edtSubj->setText(QString(300, QLatin1Char('x')));

    w.SpeedButton1Click();

    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join('\n').toStdString();
    const QUrl uri(QString::fromUtf8(readFile(recordPath())), QUrl::StrictMode);
    EXPECT_EQ(uri.path(), "ann@school.test");
    const QUrlQuery query(uri);
    EXPECT_FALSE(query.hasQueryItem("cc"));
    EXPECT_EQ(query.queryItemValue("bcc", QUrl::FullyDecoded), "eve@school.test");
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), QString(255, 'x'));
    // The wrapped body is handed over with CRLF line ends and a final CRLF, while CC is left out.
    EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded), kWrappedBody.join("\r\n") + "\r\n");
    EXPECT_EQ(query.queryItemValue("attach", QUrl::FullyDecoded), AppConfig->Mail->Attachment);
    EXPECT_TRUE(sink.received().isEmpty());
    EXPECT_FALSE(QFile::exists(logPath()));
}

// One failing launch: its label, the MAILER value, whether PATH keeps the launcher, and the single
// message expected.
struct FailingLaunch
{
    const char *label;
    QByteArray mailer;
    bool launcherOnPath;
    const char *shown;
};

void PrintTo(const FailingLaunch &launch, std::ostream *out)
{
    *out << launch.label;
}

class FailingLaunchTest : public MailProgramTest,
                          public ::testing::WithParamInterface<FailingLaunch>
{
};

TEST_P(FailingLaunchTest, ShowsTheErrorAndClosesTheWindow)
{
    const testing_support::ScopedEnvironment mailer("MAILER", GetParam().mailer);
    // Without the launcher, PATH holds only the test folder, so the launcher cannot be found.
    const testing_support::ScopedEnvironment searchPath(
        "PATH", GetParam().launcherOnPath ? qgetenv("PATH") : root.path().toLocal8Bit());
    TfrmMail &w = open();
    w.show();

    w.SpeedButton1Click();

    EXPECT_EQ(dialogs->texts(), QStringList {GetParam().shown});
    EXPECT_EQ(dialogs->captions(), QStringList {"Error"});
    // A failed launch closes the window and leaves neither a recorded URI nor a log.
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(QFile::exists(recordPath()));
    EXPECT_FALSE(QFile::exists(logPath()));
}

INSTANTIATE_TEST_SUITE_P(Cases, FailingLaunchTest,
                         ::testing::Values(FailingLaunch {"NoMailProgram",
                                                          testing_support::kRecordingMailer, false,
                                                          "MAPI not available"},
                                           FailingLaunch {"MailProgramFails", "/bin/false", true,
                                                          "MAPI Sendmail failed"}),
                         [](const auto &info) { return std::string(info.param.label); });

TEST_F(MailWindowTest, BrowseTakesAnExistingFileAndRefusesAMissingOne)
{
    TfrmMail &w = open();
    const QString existing = writeAttachment("PK");
    const QString missing = root.filePath(QStringLiteral("gone.zip"));
    // The scripted answers are used in order: the first browse gets the existing file, and the
    // second gets the missing one, which is refused with a box and leaves the field as it was.
    dialogs->answerPath(existing);
    dialogs->answerPath(missing);

    w.btnBrowseFileClick();
    w.btnBrowseFileClick();

    EXPECT_EQ(w.edtFile->text(), existing);
    EXPECT_EQ(dialogs->texts(), QStringList {missing + " does not exist."});
}

} // namespace
