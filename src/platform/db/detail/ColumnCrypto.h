#pragma once

// Internal to the table engine: encryption of encrypted columns under a key derived from the
// tables' password (XChaCha20-Poly1305, bound to the table and column).

#include "platform/db/Value.h"

namespace db::detail {

class Connection;

SqlValue encryptColumn(Connection &conn, const QString &table, const QString &column,
                       const QString &plain);
// Plain text of a stored value; text that was never encrypted comes back as it is.
QString decryptColumn(Connection &conn, const QString &table, const QString &column,
                      const SqlValue &stored);

} // namespace db::detail
