/*
 * Tests mail::sendSmtp against SmtpSink, a local SMTP server whose received() returns each
 * delivered mail as a JSON object with envelope, headers, body, attachments and raw text. The
 * fixture owns a temporary folder for attachment files. One test covers a full delivery. Others
 * check that CR and LF in the subject or file name add no header lines, and that login happens
 * without the password showing in status lines. A table of failure cases must each deliver
 * nothing, an unvouched STARTTLS certificate must be refused, and a wait callback returning false
 * must cancel.
 */
#include "platform/mail/SmtpSender.h"

#include "SmtpSink.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The login a sink built with these two values accepts; later tests search status lines and error
// texts for this password in several encodings.
const QString kUser = QStringLiteral("office");
const QString kPassword = QStringLiteral("Secr3t-pw");

using testing_support::SmtpSink;
using testing_support::sortedStrings;

// The settings that reach the sink, with the right login when it asks for one.
mail::SmtpServer serverOf(const SmtpSink &sink, bool requireLogin)
{
    // Only authenticate decides whether a login is made. User and password are always filled in,
    // so the failure cases can turn login off or alter the password. The ten-second timeout bounds
    // how long the unreachable-host case can wait.
    mail::SmtpServer server;
    server.host = sink.host();
    server.authenticate = requireLogin;
    server.user = kUser;
    server.password = kPassword;
    server.timeoutSeconds = 10;
    return server;
}

// The recipients use display names, a quoted name holding a comma, and both comma and semicolon
// separators. Splitting must therefore ignore separators inside quotes. The subject holds a
// non-ASCII dash.
mail::Message dropNotice()
{
    mail::Message message;
    message.from = QStringLiteral("Front Office <office@school.test>");
    message.to = QStringLiteral("Ann Lee <ann@school.test>, bob@school.test");
    message.cc = QStringLiteral("carl@school.test; \"Doe, Dana\" <dana@school.test>");
    message.bcc = QStringLiteral("eve@school.test");
    message.subject = QStringLiteral("Drop notice \u2013 Class 101");
    message.body = QStringLiteral("Ann Lee left Class 101.\nRoom 12 is free on Monday.\n");
    return message;
}

class SmtpSenderTest : public ::testing::Test
{
protected:
    // Returns the path even when the open fails; EXPECT only records the failure, and the send
    // then reports the attachment.
    QString writeAttachment(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir m_files;
};

TEST_F(SmtpSenderTest, DeliversHeadersBodyAttachmentAndEveryRecipient)
{
    SmtpSink sink;
    ASSERT_NE(sink.port(), 0) << sink.errors().toStdString();
    // Random bytes mean no byte value is avoided, so the decoded attachment must match exactly.
    QByteArray zipBytes(30000, Qt::Uninitialized);
    for (char &c : zipBytes)
        c = char(QRandomGenerator::global()->bounded(256));
    mail::Message message = dropNotice();
    message.attachment = writeAttachment(QStringLiteral("2004-03-15_14-05-09.zip"), zipBytes);
    message.receiptTo = QStringLiteral("office@school.test");
    message.mailer = QStringLiteral("Ruvo Mail");

    // The wait callback counts its calls and returns true to go on; at least one call must happen.
    // A callback returning false cancels, as the last test shows.
    int waits = 0;
    QStringList status;
    const mail::Result result = mail::sendSmtp(
        serverOf(sink, false), message, [&] { return ++waits > 0; },
        [&](const QString &line) { status.append(line); });

    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_GT(waits, 0);
    // Some status line must carry a 250 reply, which shows the server's replies reach the status
    // callback.
    EXPECT_TRUE(status.filter(QStringLiteral("250")).size() > 0) << status.join('\n').toStdString();
    const QList<QJsonObject> mails = sink.received();
    ASSERT_EQ(mails.size(), 1);
    const QJsonObject mail = mails.first();
    // The envelope sender is the bare address taken from the From display form.
    EXPECT_EQ(mail["mail_from"].toString(), "office@school.test");
    // Bcc goes into the envelope recipients, in any order, although no header may name it.
    EXPECT_EQ(sortedStrings(mail["rcpt_tos"]),
              (QStringList {"ann@school.test", "bob@school.test", "carl@school.test",
                            "dana@school.test", "eve@school.test"}));
    const QJsonObject headers = mail["headers"].toObject();
    EXPECT_EQ(headers["From"].toString(), "Front Office <office@school.test>");
    EXPECT_EQ(headers["To"].toString(), "Ann Lee <ann@school.test>, bob@school.test");
    // The semicolon in cc comes out as a comma in the Cc header, while the quoted comma stays
    // inside its quotes.
    EXPECT_EQ(headers["Cc"].toString(), "carl@school.test, \"Doe, Dana\" <dana@school.test>");
    EXPECT_EQ(headers["Subject"].toString(), message.subject);
    EXPECT_EQ(headers["X-Mailer"].toString(), "Ruvo Mail");
    EXPECT_EQ(headers["Disposition-Notification-To"].toString(), "office@school.test");
    EXPECT_TRUE(headers.contains("Date"));
    // No header value at all may hold the Bcc address.
    for (auto it = headers.begin(); it != headers.end(); ++it)
        EXPECT_FALSE(it.value().toString().contains("eve@")) << it.key().toStdString();
    EXPECT_EQ(mail["body"].toString(), message.body) << mail["raw"].toString().toStdString();
    const QJsonArray attachments = mail["attachments"].toArray();
    ASSERT_EQ(attachments.size(), 1);
    EXPECT_EQ(attachments[0]["filename"].toString(), "2004-03-15_14-05-09.zip");
    EXPECT_EQ(attachments[0]["content_type"].toString(), "application/zip");
    EXPECT_EQ(QByteArray::fromBase64(attachments[0]["data"].toString().toLatin1()), zipBytes);
}

// A file name may hold CR and LF on this system; it goes into the attachment part's header and
// must not start a header line of its own there, nor in the message's head.
TEST_F(SmtpSenderTest, AnAttachmentsFileNameAddsNoHeaderLine)
{
    SmtpSink sink;
    ASSERT_NE(sink.port(), 0) << sink.errors().toStdString();
    mail::Message message = dropNotice();
    message.subject = QStringLiteral("Backup\r\nX-Injected: subject");
    message.attachment = writeAttachment(
        QStringLiteral("backup\r\nX-Injected: yes\r\nBcc: spy@evil.test\n.zip"), "PK");

    // Empty callbacks for waiting and status must be accepted.
    const mail::Result result = mail::sendSmtp(serverOf(sink, false), message, {}, {});

    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    const QList<QJsonObject> mails = sink.received();
    ASSERT_EQ(mails.size(), 1);
    const QString raw = mails[0]["raw"].toString();
    // The raw message is split on CRLF, so any CR or LF left in the subject or file name would
    // show up here as a line of its own.
    for (const QString &line : raw.split(QStringLiteral("\r\n")))
        EXPECT_FALSE(line.startsWith(QLatin1String("X-Injected")) || line.startsWith("Bcc"))
            << line.toStdString();
    // The Bcc text inside the file name must not turn into a recipient either.
    EXPECT_FALSE(sortedStrings(mails[0]["rcpt_tos"]).contains("spy@evil.test"));
    const QJsonArray attachments = mails[0]["attachments"].toArray();
    ASSERT_EQ(attachments.size(), 1);
    // Each CR and each LF became one space: the CR LF pairs give two spaces and the lone LF one.
    EXPECT_EQ(attachments[0]["filename"].toString(),
              "backup  X-Injected: yes  Bcc: spy@evil.test .zip");
}

TEST_F(SmtpSenderTest, LogsInWhenConfiguredAndNeverReportsThePassword)
{
    SmtpSink sink(kUser, kPassword);
    ASSERT_NE(sink.port(), 0) << sink.errors().toStdString();
    QStringList status;
    const mail::Result result = mail::sendSmtp(serverOf(sink, true), dropNotice(), {},
                                               [&](const QString &line) { status.append(line); });

    ASSERT_TRUE(result.ok()) << result.message.toStdString();
    const QList<QJsonObject> mails = sink.received();
    ASSERT_EQ(mails.size(), 1);
    // The sink records the login name it accepted.
    EXPECT_EQ(mails.first()["login"].toString(), kUser);
    const QString all = status.join('\n');
    // The password is searched for raw, base64-encoded, and as the base64 of NUL, user, NUL,
    // password, which is the SASL PLAIN form of the login.
    for (const QByteArray &secret :
         {kPassword.toUtf8(), kPassword.toUtf8().toBase64(),
          ('\0' + kUser.toUtf8() + '\0' + kPassword.toUtf8()).toBase64()})
        EXPECT_FALSE(all.contains(QString::fromLatin1(secret))) << all.toStdString();
}

// One failure case. change alters the default server and message, and code is the expected Result
// code, which is either one of mail's own codes or a libcurl code.
struct FailingSend
{
    const char *label;
    std::function<void(mail::SmtpServer &, mail::Message &)> change;
    int code;
    const char *named; // a text the error message must hold
};

void PrintTo(const FailingSend &send, std::ostream *out)
{
    *out << send.label;
}

class FailingSendTest : public SmtpSenderTest, public ::testing::WithParamInterface<FailingSend>
{
};

TEST_P(FailingSendTest, GivesAnErrorResultAndDeliversNothing)
{
    // Each case starts from a sink that needs the login and from correct settings, so only the
    // change causes the failure.
    SmtpSink sink(kUser, kPassword);
    ASSERT_NE(sink.port(), 0) << sink.errors().toStdString();
    mail::SmtpServer server = serverOf(sink, true);
    mail::Message message = dropNotice();
    GetParam().change(server, message);

    // Only server and message are passed, so the wait and status callbacks must have defaults.
    const mail::Result result = mail::sendSmtp(server, message);

    EXPECT_EQ(result.code, GetParam().code) << result.message.toStdString();
    EXPECT_TRUE(result.message.contains(QString::fromUtf8(GetParam().named)))
        << result.message.toStdString();
    // No error text may hold the password, not even for a refused login.
    EXPECT_FALSE(result.message.contains(kPassword));
    EXPECT_TRUE(sink.received().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, FailingSendTest,
                         ::testing::Values(
                             FailingSend {"RefusedLogin",
                                          [](mail::SmtpServer &server, mail::Message &) {
                                              // A wrong password draws SMTP reply 535, which the
                                              // message must quote, and maps to mail::LoginDenied.
                                              server.password = QStringLiteral("wrong");
                                          },
                                          mail::LoginDenied, "535"},
                             FailingSend {"NoLoginWhereOneIsRequired",
                                          [](mail::SmtpServer &server, mail::Message &) {
                                              // Sending without a login to a server that needs one
                                              // draws reply 530, which surfaces as libcurl's
                                              // CURLE_SEND_ERROR rather than a mail code.
                                              server.authenticate = false;
                                          },
                                          CURLE_SEND_ERROR, "530"},
                             FailingSend {"UnreachableHost",
                                          [](mail::SmtpServer &server, mail::Message &) {
                                              // A connection to port 1 on the loopback host is
                                              // expected to fail, giving CouldNotConnect with the
                                              // host named.
                                              server.host = QStringLiteral("127.0.0.1:1");
                                          },
                                          mail::CouldNotConnect, "127.0.0.1"},
                             FailingSend {"HostThatIsNoHostName",
                                          [](mail::SmtpServer &server, mail::Message &) {
                                              // A host holding a path and a query is InvalidServer
                                              // and is quoted back whole.
                                              server.host = QStringLiteral("mail.school.test/x?y");
                                          },
                                          mail::InvalidServer, "mail.school.test/x?y"},
                             FailingSend {"NoHost",
                                          [](mail::SmtpServer &server, mail::Message &) {
                                              // An empty host is InvalidServer as well, with a
                                              // message that mentions SMTP.
                                              server.host.clear();
                                          },
                                          mail::InvalidServer, "SMTP"},
                             FailingSend {"ToWithoutDomain",
                                          [](mail::SmtpServer &, mail::Message &message) {
                                              // One bad entry in an otherwise valid list fails the
                                              // whole send, and the message names that entry.
                                              message.to = QStringLiteral("ann@school.test, bob");
                                          },
                                          mail::InvalidAddress, "bob"},
                             FailingSend {"CcWithTwoAtSigns",
                                          [](mail::SmtpServer &, mail::Message &message) {
                                              message.cc = QStringLiteral("carl@@school.test");
                                          },
                                          mail::InvalidAddress, "carl@@school.test"},
                             FailingSend {"BccWithBlank",
                                          [](mail::SmtpServer &, mail::Message &message) {
                                              // A blank inside an address is refused even though
                                              // the parts around it look valid.
                                              message.bcc = QStringLiteral("eve smith@school.test");
                                          },
                                          mail::InvalidAddress, "eve smith@school.test"},
                             FailingSend {"BccCarryingACommand",
                                          [](mail::SmtpServer &, mail::Message &message) {
                                              // An address carrying CR LF and a second command is
                                              // refused as one bad address, not split into two
                                              // recipients.
                                              message.bcc = QStringLiteral(
                                                  "eve@school.test>\r\nRCPT TO:<mallory@evil.test");
                                          },
                                          mail::InvalidAddress, "mallory@evil.test"},
                             FailingSend {"UnclosedBracket",
                                          [](mail::SmtpServer &, mail::Message &message) {
                                              // An opening angle bracket without a closing one is
                                              // refused.
                                              message.to = QStringLiteral("Ann <ann@school.test");
                                          },
                                          mail::InvalidAddress, "Ann <ann@school.test"},
                             FailingSend {"SenderMissing",
                                          [](mail::SmtpServer &, mail::Message &message) {
                                              // An empty From is InvalidAddress, with a message
                                              // that mentions the sender.
                                              message.from.clear();
                                          },
                                          mail::InvalidAddress, "sender"},
                             FailingSend {"TwoSenders",
                                          [](mail::SmtpServer &, mail::Message &message) {
                                              // From must hold exactly one address, so two
                                              // comma-separated ones are refused.
                                              message.from
                                                  = QStringLiteral("a@school.test, b@school.test");
                                          },
                                          mail::InvalidAddress, "a@school.test, b@school.test"},
                             FailingSend {"NoRecipient",
                                          [](mail::SmtpServer &, mail::Message &message) {
                                              // A To made of only a separator and blanks, with no
                                              // Cc or Bcc, leaves no recipient. That case has its
                                              // own code, NoRecipient, rather than InvalidAddress.
                                              message.to = QStringLiteral(" , ");
                                              message.cc.clear();
                                              message.bcc.clear();
                                          },
                                          mail::NoRecipient, "recipient"},
                             FailingSend {"AttachmentMissing",
                                          [](mail::SmtpServer &, mail::Message &message) {
                                              // A missing attachment file gives AttachmentMissing
                                              // naming the path, and nothing is delivered.
                                              message.attachment
                                                  = QStringLiteral("/nonexistent/backup.zip");
                                          },
                                          mail::AttachmentMissing, "/nonexistent/backup.zip"}),
                         [](const auto &info) { return std::string(info.param.label); });

// The server offers STARTTLS with a certificate nobody vouches for: the client must take up
// TLS, refuse the certificate and so never send the login or the message in the clear.
TEST_F(SmtpSenderTest, TakesUpOfferedStartTlsAndChecksTheCertificate)
{
    // A one-day self-signed certificate for the loopback name is made with the openssl command, so
    // this test needs that command on the path. -nodes leaves the key unencrypted so the sink can
    // load it.
    const QString cert = m_files.filePath(QStringLiteral("cert.pem"));
    const QString key = m_files.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                   "/CN=127.0.0.1", "-keyout", key, "-out", cert});
    ASSERT_TRUE(openssl.waitForFinished(30000) && openssl.exitCode() == 0)
        << openssl.readAllStandardError().toStdString();
    // The extra arguments make the sink offer STARTTLS with this certificate.
    SmtpSink sink(kUser, kPassword,
                  {QStringLiteral("--tls-cert"), cert, QStringLiteral("--tls-key"), key});
    ASSERT_NE(sink.port(), 0) << sink.errors().toStdString();
    QStringList status;

    const mail::Result result = mail::sendSmtp(serverOf(sink, true), dropNotice(), {},
                                               [&](const QString &line) { status.append(line); });

    // The refused certificate comes back as libcurl's CURLE_PEER_FAILED_VERIFICATION. A status
    // line mentioning STARTTLS shows the upgrade was attempted.
    EXPECT_EQ(result.code, CURLE_PEER_FAILED_VERIFICATION) << result.message.toStdString();
    EXPECT_FALSE(status.filter(QStringLiteral("STARTTLS")).isEmpty())
        << status.join('\n').toStdString();
    EXPECT_TRUE(sink.received().isEmpty());
}

TEST_F(SmtpSenderTest, CancelStopsTheSendBeforeAnythingIsDelivered)
{
    SmtpSink sink;
    ASSERT_NE(sink.port(), 0) << sink.errors().toStdString();
    // A wait callback that returns false at once cancels the send with mail::Cancelled.
    const mail::Result result
        = mail::sendSmtp(serverOf(sink, false), dropNotice(), [] { return false; });
    EXPECT_EQ(result.code, mail::Cancelled);
    EXPECT_TRUE(sink.received().isEmpty());
}

} // namespace
