/*
 * Checks that mail::openInMailClient turns a Message into a mailto URI, hands it to the program
 * named by MAILER, and reports failures through result codes. Each test sets MAILER,
 * KESTROVA_MAILTO_RECORD and sometimes PATH through ScopedEnvironment objects that live for the
 * test body. The recording mailer writes the URI it received to the record file, and the first
 * test parses that file back field by field. The parameterised suite changes one thing per case
 * and expects a specific error code, a non-empty message and no record file.
 */
#include "platform/mail/MailClient.h"

#include "ScopedEnvironment.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>

namespace {

using testing_support::kRecordingMailer;
using testing_support::ScopedEnvironment;

class MailClientTest : public ::testing::Test
{
protected:
    // Every file a test touches lives in the per-test temporary folder, so record files and
    // attachments from different tests never collide.
    QString path(const QString &name) const { return m_folder.filePath(name); }
    // A failed open is only a non-fatal expectation, so the test goes on and the full path is
    // still returned for use as the attachment.
    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    QTemporaryDir m_folder;
};

TEST_F(MailClientTest, HandsRecipientsSubjectTextAndAttachmentToTheMailProgram)
{
    // The recording mailer stands in for a real mail program; the second variable tells it where
    // to write the URI it was given.
    const ScopedEnvironment mailer("MAILER", kRecordingMailer);
    const ScopedEnvironment record("KESTROVA_MAILTO_RECORD", path("mailto.txt").toLocal8Bit());
    mail::Message message;
    message.from = QStringLiteral("office@school.test");
    message.to = QStringLiteral("Ann Lee <ann@school.test>, bob@school.test");
    // Semicolon separators are expected to come out as commas in the cc field.
    message.cc = QStringLiteral("carl@school.test; dana@school.test");
    message.bcc = QStringLiteral("eve@school.test");
    // The en dash, backslashes and ampersand must survive percent-encoding; the field is compared
    // fully decoded against this exact string.
    message.subject = QStringLiteral("Kestrova data \u2013 C:\\new\\test & more");
    // The body's LF line ends are expected as CRLF in the URI, and "100%" checks that a literal
    // percent sign is encoded.
    message.body = QStringLiteral("Please look at C:\\data\\Classes.DAT.\n100% = done?\n");
    message.attachment = writeFile(QStringLiteral("2004-03-15_14-05-09.zip"), "PK");
    message.receiptTo = message.from;

    const mail::Result result = mail::openInMailClient(message);

    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    QFile recorded(path("mailto.txt"));
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    // StrictMode makes a malformed percent escape leave the URI invalid instead of being
    // tolerated, so the isValid check catches bad encoding.
    const QUrl uri(QString::fromUtf8(recorded.readAll()), QUrl::StrictMode);
    ASSERT_TRUE(uri.isValid());
    EXPECT_EQ(uri.scheme(), "mailto");
    EXPECT_EQ(uri.path(), "ann@school.test,bob@school.test");
    const QUrlQuery query(uri);
    const auto field = [&](const char *key) {
        return query.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
    };
    EXPECT_EQ(field("cc"), "carl@school.test,dana@school.test");
    EXPECT_EQ(field("bcc"), "eve@school.test");
    EXPECT_EQ(field("subject"), message.subject);
    EXPECT_EQ(field("body"),
              QStringLiteral("Please look at C:\\data\\Classes.DAT.\r\n100% = done?\r\n"));
    EXPECT_EQ(field("attach"), message.attachment);

    // Even on success the result message carries exactly four newline-separated notes, in this
    // order: the sender, the read receipt, names, and the attachment's file name.
    const QStringList notes = result.message.split('\n');
    ASSERT_EQ(notes.size(), 4) << result.message.toStdString();
    EXPECT_TRUE(notes[0].contains("office@school.test"));
    EXPECT_TRUE(notes[1].contains("read receipt"));
    EXPECT_TRUE(notes[2].contains("names"));
    EXPECT_TRUE(notes[3].contains("2004-03-15_14-05-09.zip"));
}

// One failure case: mailer is the MAILER value, launcherOnPath false swaps PATH for the empty
// temporary folder, change edits the base message, and code is the expected result code.
struct FailingLaunch
{
    const char *label;
    QByteArray mailer;
    bool launcherOnPath;
    std::function<void(mail::Message &)> change;
    int code;
};

// googletest finds this overload by argument-dependent lookup and prints only the label, not the
// struct's raw bytes.
void PrintTo(const FailingLaunch &launch, std::ostream *out)
{
    *out << launch.label;
}

class FailingLaunchTest : public MailClientTest, public ::testing::WithParamInterface<FailingLaunch>
{
};

TEST_P(FailingLaunchTest, GivesAnErrorResult)
{
    const ScopedEnvironment mailer("MAILER", GetParam().mailer);
    const ScopedEnvironment record("KESTROVA_MAILTO_RECORD", path("mailto.txt").toLocal8Bit());
    // The temporary folder holds no programs, so any launcher looked up through PATH cannot be
    // found.
    const ScopedEnvironment searchPath(
        "PATH", GetParam().launcherOnPath ? qgetenv("PATH") : m_folder.path().toLocal8Bit());
    mail::Message message;
    message.to = QStringLiteral("ann@school.test");
    message.subject = QStringLiteral("Drop notice");
    // The case's edit is applied last, after the valid base message is filled in.
    GetParam().change(message);

    const mail::Result result = mail::openInMailClient(message);

    EXPECT_EQ(result.code, GetParam().code) << result.message.toStdString();
    EXPECT_FALSE(result.message.isEmpty());
    // No record file means the recording mailer never ran, so the address and attachment checks
    // must fail before any program starts.
    EXPECT_FALSE(QFile::exists(path("mailto.txt")));
}

// The name generator turns each label into the test name, for example
// Cases/FailingLaunchTest.GivesAnErrorResult/NoLauncher.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailingLaunchTest,
    ::testing::Values(FailingLaunch {"MailProgramFails", "/bin/false", true, [](mail::Message &) {},
                                     mail::MailClientFailed},
                      FailingLaunch {"NoLauncher", kRecordingMailer, false, [](mail::Message &) {},
                                     mail::MailClientMissing},
                      FailingLaunch {
                          "MalformedAddress", kRecordingMailer, true,
                          [](mail::Message &message) { message.cc = QStringLiteral("carl@"); },
                          mail::InvalidAddress},
                      FailingLaunch {"AttachmentMissing", kRecordingMailer, true,
                                     [](mail::Message &message) {
                                         // The folder does not exist, so the attachment cannot be
                                         // found.
                                         message.attachment
                                             = QStringLiteral("/nonexistent/backup.zip");
                                     },
                                     mail::AttachmentMissing}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
