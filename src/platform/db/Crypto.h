#pragma once

#include <QString>

// Password hashes of password-hash columns (salted Argon2id). Encryption of encrypted columns is
// internal to the layer (detail/ColumnCrypto.h).
namespace db {

// A self-describing salted Argon2id hash of `plain`.
QString hashPassword(const QString &plain);
// True when `plain` is the password that `hash` was made from.
bool verifyPassword(const QString &hash, const QString &plain);

} // namespace db
