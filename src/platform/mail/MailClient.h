#pragma once

#include "platform/mail/MailMessage.h"

namespace mail {

// Opens the message in the desktop's mail program (through xdg-email), where the user sends
// it; recipients, subject, text and attachment are handed over. On success the result's
// message names what the mail program was not given, such as the sender, or is empty.
// While the launcher starts the program, `progress` is called; returning false stops the
// wait, not the mail program.
Result openInMailClient(const Message &message, const Progress &progress = {});

} // namespace mail
