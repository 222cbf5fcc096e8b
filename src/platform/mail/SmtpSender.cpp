/*
 * Sends a message over SMTP with libcurl. sendSmtp first validates the host, addresses and
 * attachment, so bad input never reaches the network. It then configures an easy handle with the
 * envelope from envelopeOf, the headers from headersOf and the MIME body from partsOf. onDebug
 * gathers libcurl's informational lines and the server's replies into a Conversation. runTransfer
 * drives the handle through a multi handle, forwarding those lines to the status sink and calling
 * progress between short socket waits. The error buffer, Conversation, lists and MIME handle are
 * locals of sendSmtp, so they live until runTransfer returns.
 */
#include "platform/mail/SmtpSender.h"

#include "platform/mail/MailAddress.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QStringList>

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace mail {

namespace {

// Each deleter lets a unique_ptr free its libcurl object with the matching libcurl free function.
struct EasyDeleter
{
    void operator()(CURL *easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter
{
    void operator()(CURLM *multi) const { curl_multi_cleanup(multi); }
};
struct MimeDeleter
{
    void operator()(curl_mime *mime) const { curl_mime_free(mime); }
};
struct ListDeleter
{
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};
using ListHandle = std::unique_ptr<curl_slist, ListDeleter>;

// unique_ptr::reset frees the old pointer even when it equals the new one. curl_slist_append
// returns the existing head for a non-empty list, so ownership is released before it is taken
// back. When appending fails, bad_alloc is thrown and the old list stays owned.
void append(ListHandle &list, const QString &text)
{
    curl_slist *grown = curl_slist_append(list.get(), text.toUtf8().constData());
    if (!grown)
        throw std::bad_alloc();
    (void)list.release();
    list.reset(grown);
}

// Only printable ASCII (32 to 126) counts. Tabs and other control characters make the text need
// encoding.
bool isPlainAscii(const QString &text)
{
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 32 && c.unicode() < 127; });
}

// RFC 2047 encoded words, each short enough for a header line; a character is never split.
QString encodedWords(const QString &text)
{
    // Chunks are capped at 45 UTF-8 bytes, which become 60 base64 characters, or 72 with the
    // "=?UTF-8?B?" and "?=" markers. For example, 20 three-byte characters give a word of 15
    // characters and one of 5. Surrogate pairs are taken as one character, and the words are
    // folded onto continuation lines with CRLF plus a space.
    QStringList words;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray character = text.mid(i, length).toUtf8();
        i += length - 1;
        if (chunk.size() + character.size() > 45) {
            words.append(QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(chunk.toBase64())
                         + QStringLiteral("?="));
            chunk.clear();
        }
        chunk += character;
    }
    if (!chunk.isEmpty())
        words.append(QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(chunk.toBase64())
                     + QStringLiteral("?="));
    return words.join(QStringLiteral("\r\n "));
}

QString headerText(const QString &text)
{
    return isPlainAscii(text) ? text : encodedWords(text);
}

QString headerForm(const Address &address)
{
    // With no display name the header shows the bare address.
    if (address.displayName.isEmpty())
        return address.address;
    QString name = headerText(address.displayName);
    static const QRegularExpression specials(QStringLiteral("[()<>\\[\\]:;@\\\\,.]"));
    // Only plain ASCII names containing a listed special are quoted; encoded words are never
    // quoted. parseItem has already rejected names holding a double quote.
    if (isPlainAscii(address.displayName) && address.displayName.contains(specials))
        name = QLatin1Char('"') + name + QLatin1Char('"');
    return name + QStringLiteral(" <") + address.address + QLatin1Char('>');
}

QString headerForm(const QList<Address> &addresses)
{
    QStringList forms;
    for (const Address &address : addresses)
        forms.append(headerForm(address));
    // Each address goes on its own folded line, joined by ",\r\n ".
    return forms.join(QStringLiteral(",\r\n "));
}

// Header-bound text with every control character (CR and LF among them) made a blank, so that
// no value can end its header line and start another.
QString oneLine(QString text)
{
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    return text;
}

QByteArray crlfLines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text.toUtf8();
}

Result invalid(int code, const QString &message)
{
    return {code, message};
}

// Holds the parsed addresses. receiptTo is a list because parseAddressList can give several, and
// it never joins the envelope.
struct Recipients
{
    QList<Address> to, cc, bcc;
    Address from;
    QList<Address> receiptTo;
};

Result parseAddresses(const Message &message, Recipients &recipients)
{
    const struct
    {
        const QString &text;
        QList<Address> &into;
    } fields[] = {{message.to, recipients.to},
                  {message.cc, recipients.cc},
                  {message.bcc, recipients.bcc},
                  {message.receiptTo, recipients.receiptTo}};
    for (const auto &field : fields) {
        const AddressList list = parseAddressList(field.text);
        if (!list.ok())
            return invalid(InvalidAddress,
                           QStringLiteral("Invalid e-mail address: ") + list.invalidItem);
        field.into = list.addresses;
    }
    const AddressList from = parseAddressList(message.from);
    if (!from.ok() || from.addresses.size() != 1)
        return invalid(InvalidAddress,
                       QStringLiteral("Invalid sender address: ") + message.from.trimmed());
    recipients.from = from.addresses.first();
    if (recipients.to.isEmpty() && recipients.cc.isEmpty() && recipients.bcc.isEmpty())
        return invalid(NoRecipient, QStringLiteral("The message has no recipient."));
    return {};
}

bool isValidHost(const QString &host)
{
    static const QRegularExpression form(QStringLiteral(
        "^([A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?|\\[[0-9A-Fa-f:.]+\\])(:[0-9]{1,5})?$"));
    return form.match(host).hasMatch();
}

// Collects what the debug callback reports, for the status pane and the error text; the
// client's own lines (which carry the login) are never kept.
struct Conversation
{
    // Lines gathered since runTransfer last drained them.
    QStringList pending;
    // The most recent server reply line, added to the error text when a send fails.
    QString lastReply;
};

// Only libcurl's informational text and the server's incoming lines are kept. The client's
// outgoing commands, including the login, and the message data are dropped. Each chunk is split
// into trimmed, non-empty lines. libcurl expects 0 from this callback.
int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *state)
{
    if (type != CURLINFO_TEXT && type != CURLINFO_HEADER_IN)
        return 0;
    auto *conversation = static_cast<Conversation *>(state);
    const QStringList lines = QString::fromUtf8(data, qsizetype(size)).split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        conversation->pending.append(line);
        if (type == CURLINFO_HEADER_IN)
            conversation->lastReply = line;
    }
    return 0;
}

void ensureCurl()
{
    // The static runs curl_global_init once, on the first call, and remembers the outcome. After a
    // failure, every call throws.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised)
        throw std::runtime_error("libcurl could not be initialised");
}

using MimeHandle = std::unique_ptr<curl_mime, MimeDeleter>;

ListHandle envelopeOf(const Recipients &recipients)
{
    ListHandle envelope;
    // Every to, cc and bcc address becomes an RCPT entry in angle brackets. This is the only place
    // bcc addresses appear.
    for (const QList<Address> *list : {&recipients.to, &recipients.cc, &recipients.bcc}) {
        for (const Address &address : *list)
            append(envelope, QLatin1Char('<') + address.address + QLatin1Char('>'));
    }
    return envelope;
}

// libcurl uses this list as the top-level headers of an SMTP MIME message. No Bcc header is ever
// written. To and Cc appear only when non-empty, while Subject is always present, even if empty.
// The Date uses local time in RFC 2822 form.
ListHandle headersOf(const Recipients &recipients, const Message &message)
{
    ListHandle headers;
    append(headers,
           QStringLiteral("Date: ") + QDateTime::currentDateTime().toString(Qt::RFC2822Date));
    append(headers, QStringLiteral("From: ") + headerForm(recipients.from));
    if (!recipients.to.isEmpty())
        append(headers, QStringLiteral("To: ") + headerForm(recipients.to));
    if (!recipients.cc.isEmpty())
        append(headers, QStringLiteral("Cc: ") + headerForm(recipients.cc));
    append(headers, QStringLiteral("Subject: ") + headerText(oneLine(message.subject)));
    if (!recipients.receiptTo.isEmpty())
        append(headers,
               QStringLiteral("Disposition-Notification-To: ") + headerForm(recipients.receiptTo));
    if (!message.mailer.isEmpty())
        append(headers, QStringLiteral("X-Mailer: ") + headerText(oneLine(message.mailer)));
    return headers;
}

// The text part comes first, with CRLF line ends, quoted-printable encoding and UTF-8. The
// attachment is a base64 part. Its file name has control characters blanked, and QMimeDatabase
// picks its type from the file.
MimeHandle partsOf(CURL *curl, const Message &message)
{
    MimeHandle mime(curl_mime_init(curl));
    curl_mimepart *text = curl_mime_addpart(mime.get());
    const QByteArray body = crlfLines(message.body);
    curl_mime_data(text, body.constData(), size_t(body.size()));
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_mime_encoder(text, "quoted-printable");
    if (!message.attachment.isEmpty()) {
        curl_mimepart *file = curl_mime_addpart(mime.get());
        curl_mime_filedata(file, QFile::encodeName(message.attachment).constData());
        curl_mime_filename(file,
                           oneLine(QFileInfo(message.attachment).fileName()).toUtf8().constData());
        curl_mime_type(
            file, QMimeDatabase().mimeTypeForFile(message.attachment).name().toUtf8().constData());
        curl_mime_encoder(file, "base64");
    }
    return mime;
}

// Drives the transfer through a multi handle, so that the caller's progress runs between short
// waits on the socket instead of only when libcurl gets round to it.
Result runTransfer(CURL *curl, Conversation &conversation, const char *errorText,
                   const Progress &progress, const StatusSink &status)
{
    // The Detach guard is declared after the multi handle, so it is destroyed first. The easy
    // handle therefore leaves the multi handle on every return, before the multi handle is cleaned
    // up.
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!multi)
        throw std::bad_alloc();
    curl_multi_add_handle(multi.get(), curl);
    struct Detach
    {
        CURLM *multi;
        CURL *easy;
        ~Detach() { curl_multi_remove_handle(multi, easy); }
    } detach {multi.get(), curl};

    int running = 1;
    while (running) {
        // Each round runs libcurl, passes the lines it produced to status, then waits up to 50 ms
        // on the socket before asking progress. A false from progress returns Cancelled (42) with
        // the transfer unfinished.
        const CURLMcode performed = curl_multi_perform(multi.get(), &running);
        // std::exchange empties the pending list, so each line reaches status exactly once.
        const QStringList lines = std::exchange(conversation.pending, {});
        if (status) {
            for (const QString &line : lines)
                status(line);
        }
        if (performed != CURLM_OK)
            return {int(CURLE_FAILED_INIT), QString::fromUtf8(curl_multi_strerror(performed))};
        if (!running)
            break;
        curl_multi_poll(multi.get(), nullptr, 0, 50, nullptr);
        if (progress && !progress())
            return {Cancelled, QStringLiteral("Sending was cancelled.")};
    }

    CURLcode code = CURLE_OK;
    int queued = 0;
    // The easy handle's result comes from its CURLMSG_DONE message; with no such message the code
    // stays CURLE_OK.
    while (CURLMsg *done = curl_multi_info_read(multi.get(), &queued)) {
        if (done->msg == CURLMSG_DONE)
            code = done->data.result;
    }
    if (code == CURLE_OK)
        return {};
    // The message is built as libcurl's error text, then ": " plus the error buffer when that adds
    // something, then " (server: ...)" with the last reply.
    QString message = QString::fromUtf8(curl_easy_strerror(code));
    const QString detail = QString::fromUtf8(errorText).trimmed();
    if (!detail.isEmpty() && detail != message)
        message += QStringLiteral(": ") + detail;
    if (!conversation.lastReply.isEmpty())
        message += QStringLiteral(" (server: ") + conversation.lastReply + QLatin1Char(')');
    return {int(code), message};
}

} // namespace

Result sendSmtp(const SmtpServer &server, const Message &message, const Progress &progress,
                const StatusSink &status)
{
    // The host is trimmed before validation, and that trimmed form is used in the URL.
    const QString host = server.host.trimmed();
    if (!isValidHost(host))
        return invalid(InvalidServer, QStringLiteral("Invalid SMTP server: ") + host);
    Recipients recipients;
    if (Result parsed = parseAddresses(message, recipients); !parsed.ok())
        return parsed;
    if (!message.attachment.isEmpty() && !QFileInfo(message.attachment).isFile())
        return invalid(AttachmentMissing,
                       QStringLiteral("Attachment not found: ") + message.attachment);

    // Declared before the handle: libcurl may still report while the handle goes.
    char errorText[CURL_ERROR_SIZE] = {};
    Conversation conversation;
    ensureCurl();
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy)
        throw std::bad_alloc();
    CURL *curl = easy.get();

    curl_easy_setopt(curl, CURLOPT_URL, (QStringLiteral("smtp://") + host).toUtf8().constData());
    // CURLUSESSL_TRY upgrades to TLS when the server offers it and otherwise continues without.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(server.timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(server.timeoutSeconds));
    // A transfer below 1 byte per second for timeoutSeconds is aborted, so a stalled server cannot
    // block the loop forever.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(server.timeoutSeconds));
    // Verbose mode is needed for libcurl to call the debug callback at all.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &conversation);
    // User and password are set only when authenticate is true; otherwise no login is attempted.
    if (server.authenticate) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, server.user.toUtf8().constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, server.password.toUtf8().constData());
    }
    curl_easy_setopt(
        curl, CURLOPT_MAIL_FROM,
        (QLatin1Char('<') + recipients.from.address + QLatin1Char('>')).toUtf8().constData());
    // The envelope, headers and MIME handle are kept as locals so they stay alive until
    // runTransfer has finished with the easy handle.
    const ListHandle envelope = envelopeOf(recipients);
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, envelope.get());
    const ListHandle headers = headersOf(recipients, message);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    const MimeHandle mime = partsOf(curl, message);
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime.get());

    return runTransfer(curl, conversation, errorText, progress, status);
}

} // namespace mail
