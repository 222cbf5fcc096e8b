/*
 * Hands a message to the desktop mail program through the xdg-email launcher. openInMailClient
 * validates the three address lists and the attachment, then finds the launcher on the search
 * path. It runs the launcher with a mailto URI carrying the addresses, subject, body and absolute
 * attachment path. What the URI cannot carry (sender, read receipt, display names) becomes notes
 * in a successful result. launcherFailure maps a failed launcher's exit code to a result code.
 */
#include "platform/mail/MailClient.h"

#include "platform/mail/MailAddress.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace mail {

namespace {

// Long enough for the launcher to fail when no mail program is set up; a mail program that
// is still running by then has opened its window.
constexpr int kLaunchWaitMs = 10000;

// Everything except unreserved characters and '@' is percent-encoded, so "a b&c" becomes
// "a%20b%26c". Because each address is encoded on its own, the commas joining them stay literal
// separators.
QString percentEncoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "@"));
}

QString joinedAddresses(const QList<Address> &addresses)
{
    QStringList encoded;
    for (const Address &address : addresses)
        encoded.append(percentEncoded(address.address));
    return encoded.join(QLatin1Char(','));
}

bool anyDisplayName(const QList<Address> &addresses)
{
    return std::any_of(addresses.begin(), addresses.end(),
                       [](const Address &address) { return !address.displayName.isEmpty(); });
}

// The mailto URI is built here rather than from the launcher's options, because the launcher
// passes those through the shell's echo, which eats backslashes in the subject and text.
QString mailtoUri(const QList<Address> &to, const QList<Address> &cc, const QList<Address> &bcc,
                  const Message &message)
{
    QStringList fields;
    if (!cc.isEmpty())
        fields.append(QStringLiteral("cc=") + joinedAddresses(cc));
    if (!bcc.isEmpty())
        fields.append(QStringLiteral("bcc=") + joinedAddresses(bcc));
    if (!message.subject.isEmpty())
        fields.append(QStringLiteral("subject=") + percentEncoded(message.subject));
    if (!message.body.isEmpty()) {
        QString body = message.body;
        // Existing CRLF pairs are collapsed first so the second replace does not turn them into CR
        // CR LF. Every line break then ends up as CRLF.
        body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        body.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        fields.append(QStringLiteral("body=") + percentEncoded(body));
    }
    if (!message.attachment.isEmpty())
        fields.append(QStringLiteral("attach=")
                      + percentEncoded(QFileInfo(message.attachment).absoluteFilePath()));
    QString uri = QStringLiteral("mailto:") + joinedAddresses(to);
    if (!fields.isEmpty())
        uri += QLatin1Char('?') + fields.join(QLatin1Char('&'));
    return uri;
}

// Builds one note per message field the mail program is not handed, each as a sentence for the
// user.
QStringList notCarried(const Message &message, bool displayNames)
{
    QStringList notes;
    if (!message.from.trimmed().isEmpty())
        notes.append(QStringLiteral("The mail program sends from its own account, not from ")
                     + message.from.trimmed() + QLatin1Char('.'));
    if (!message.receiptTo.trimmed().isEmpty())
        notes.append(QStringLiteral("No read receipt is asked for."));
    if (displayNames)
        notes.append(QStringLiteral("The names given with the addresses are left out."));
    if (!message.attachment.isEmpty())
        notes.append(QStringLiteral("Check that ") + QFileInfo(message.attachment).fileName()
                     + QStringLiteral(" is attached: not every mail program takes it over."));
    return notes;
}

Result launcherFailure(int exitCode, const QString &detail)
{
    // Exit code 2 maps to AttachmentMissing and 3 to MailClientMissing. Every other code,
    // including the -1 used for a crashed launcher, becomes MailClientFailed with the code in the
    // text.
    switch (exitCode) {
    case 2:
        return {AttachmentMissing, QStringLiteral("Attachment not found. ") + detail};
    case 3:
        return {MailClientMissing,
                QStringLiteral("No mail program is set up on this computer. ") + detail};
    default:
        return {MailClientFailed,
                QStringLiteral("The mail program could not be opened (code %1). ").arg(exitCode)
                    + detail};
    }
}

} // namespace

Result openInMailClient(const Message &message, const Progress &progress)
{
    const AddressList to = parseAddressList(message.to);
    const AddressList cc = parseAddressList(message.cc);
    const AddressList bcc = parseAddressList(message.bcc);
    // The lists are checked in the order to, cc, bcc, and only the first invalid item is reported.
    for (const AddressList *list : {&to, &cc, &bcc}) {
        if (!list->ok())
            return {InvalidAddress, QStringLiteral("Invalid e-mail address: ") + list->invalidItem};
    }
    // The attachment is checked here, before anything is launched.
    if (!message.attachment.isEmpty() && !QFileInfo(message.attachment).isFile())
        return {AttachmentMissing, QStringLiteral("Attachment not found: ") + message.attachment};
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (launcher.isEmpty())
        return {MailClientMissing,
                QStringLiteral("The mail program cannot be opened: xdg-email was not found.")};

    // Notes are computed up front from all three lists combined, so a display name in any of them
    // adds the note.
    const QString notes
        = notCarried(message, anyDisplayName(to.addresses + cc.addresses + bcc.addresses))
              .join(QLatin1Char('\n'));

    // The process is held in a unique_ptr so ownership can be released if it outlives this call.
    auto process = std::make_unique<QProcess>();
    process->setProgram(launcher);
    process->setArguments({mailtoUri(to.addresses, cc.addresses, bcc.addresses, message)});
    // Standard output is discarded, while standard error is kept for the failure detail.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted())
        return {MailClientMissing,
                QStringLiteral("The mail program cannot be opened: ") + process->errorString()};
    const QDeadlineTimer deadline(kLaunchWaitMs);
    bool waiting = true;
    // The wait runs in 50 ms slices until the launcher finishes, the deadline passes, or progress
    // returns false. If progress returns false after the first slice, the loop ends with the
    // launcher still running, which the next step treats as success.
    while (waiting && !process->waitForFinished(50))
        waiting = !deadline.hasExpired() && (!progress || progress());
    // A launcher still running is detached. Parenting it to the application instance ensures it is
    // deleted at exit, and deleteLater frees it once it finishes.
    if (process->state() != QProcess::NotRunning) {
        // The launcher waits for some mail programs to close; it goes on without us.
        QProcess *running = process.release();
        running->setParent(QCoreApplication::instance());
        QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
        return {Ok, notes};
    }
    // A crash reports -1 rather than the exit code, so it lands in launcherFailure's default
    // branch.
    if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0)
        return launcherFailure(process->exitStatus() == QProcess::NormalExit ? process->exitCode()
                                                                             : -1,
                               QString::fromLocal8Bit(process->readAllStandardError()).trimmed());
    return {Ok, notes};
}

} // namespace mail
