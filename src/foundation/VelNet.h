#pragma once

#include <QString>

// Whether `address` has the usual form name@domain.tld: one at-sign, no two full stops in a
// row, a non-empty local part, a domain of at least two non-empty labels whose last has at
// least two characters, and only the characters IsValidEmailPart allows on either side.
bool IsValidEmail(const QString &address);

// Whether every character of `s` is a letter A-Z or a-z, a digit, "-", "." or "_" (true when
// `s` is empty).
bool IsValidEmailPart(const QString &s);
