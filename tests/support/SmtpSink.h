#pragma once

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>

// The aiosmtpd server of tests/support/smtp_sink.py, run on 127.0.0.1 for one test. Header only,
// so that it takes the source folder from the test program that uses it.
namespace testing_support {

class SmtpSink
{
public:
    // With a user, the server offers AUTH and accepts mail only after that login.
    // `extraArguments` go to the script as they are (its TLS options, say).
    explicit SmtpSink(const QString &user = {}, const QString &password = {},
                      const QStringList &extraArguments = {})
    {
        QStringList arguments {QStringLiteral(KESTROVA_SOURCE_DIR "/tests/support/smtp_sink.py"),
                               QStringLiteral("--out"), m_out.path()};
        arguments += extraArguments;
        if (!user.isEmpty())
            arguments << QStringLiteral("--user") << user << QStringLiteral("--password")
                      << password;
        const QString python = QFile::exists(QStringLiteral("/usr/bin/python3"))
            ? QStringLiteral("/usr/bin/python3")
            : QStringLiteral("python3");
        m_process.start(python, arguments);
        while (m_port == 0 && m_process.waitForReadyRead(10000)) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("PORT "))
                m_port = line.mid(5).toInt();
        }
    }
    ~SmtpSink()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    SmtpSink(const SmtpSink &) = delete;
    SmtpSink &operator=(const SmtpSink &) = delete;

    // 0 when the server did not start; errors() then tells why.
    int port() const { return m_port; }
    // "127.0.0.1:<port>", the host text that reaches this server.
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }

    // One object per accepted message, in the order received: "mail_from", "rcpt_tos", "login",
    // "headers" (name to text), "body" (LF line ends), "raw" and "attachments" ("filename",
    // "content_type", "data" in base64).
    QList<QJsonObject> received() const
    {
        QList<QJsonObject> mails;
        const QDir out(m_out.path());
        QStringList names = out.entryList({QStringLiteral("mail-*.json")}, QDir::Files);
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        for (const QString &name : names) {
            QFile file(out.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                mails.append(QJsonDocument::fromJson(file.readAll()).object());
        }
        return mails;
    }

private:
    QTemporaryDir m_out;
    QProcess m_process;
    int m_port = 0;
};

// The texts of a JSON array, sorted.
inline QStringList sortedStrings(const QJsonValue &array)
{
    QStringList list;
    for (const QJsonValue &value : array.toArray())
        list.append(value.toString());
    list.sort();
    return list;
}

} // namespace testing_support
