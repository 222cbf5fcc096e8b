#pragma once

#include "platform/mail/MailMessage.h"

#include <functional>

namespace mail {

struct SmtpServer
{
    QString host; // "name" or "name:port"; port 25 when none is given
    bool authenticate = false; // log in with user and password
    QString user;
    QString password; // never logged, shown or put into a result
    int timeoutSeconds = 60; // for the connection and for each wait on the server
};

// Receives the send's status texts (connection steps, the server's replies) for a status pane.
// The client's own commands are left out, so the login never shows.
using StatusSink = std::function<void(const QString &line)>;

// Sends the message over SMTP: STARTTLS whenever the server offers it, AUTH when configured,
// a MIME message with the text body and the attachment, every To, CC and BCC address in the
// envelope. Blocks until the server has accepted the message or the send failed, calling
// `progress` meanwhile.
Result sendSmtp(const SmtpServer &server, const Message &message, const Progress &progress = {},
                const StatusSink &status = {});

} // namespace mail
