#pragma once

#include <QString>

#include <functional>

// One e-mail message as the mail window composes it, and what sending it reports.
namespace mail {

struct Message
{
    QString from;
    // Address lists as typed: addresses separated by commas or semicolons, each either a bare
    // address or a display name followed by the address in angle brackets.
    QString to;
    QString cc;
    QString bcc; // reaches the envelope only, never a header
    QString subject;
    QString body;
    QString attachment; // path of the one file to attach; empty for none
    QString receiptTo; // asks the receiving mail program for a read receipt to this address
    QString mailer; // the sending program's name in the X-Mailer header
};

// Codes below 100 are libcurl's (its text opens the message); the codes from 100 on are this
// layer's own.
enum Code : int {
    Ok = 0,
    CouldNotConnect = 7,
    Cancelled = 42,
    LoginDenied = 67,
    InvalidServer = 100, // no SMTP host, or a host text that is no host name
    InvalidAddress = 101, // the message names the address
    NoRecipient = 102,
    AttachmentMissing = 103,
    MailClientMissing = 104,
    MailClientFailed = 105,
};

struct Result
{
    int code = Ok;
    QString message; // for the user; never holds a password

    bool ok() const { return code == Ok; }
};

// Called every few tens of milliseconds on the calling thread while a send waits, so the caller
// can keep its window painted. Returning false cancels the send.
using Progress = std::function<bool()>;

} // namespace mail
