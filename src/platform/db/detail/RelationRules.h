#pragma once

// Internal to the table engine: the declared relations applied to the writes of the data
// folder's database (schema main). Other schemas have no relations.

#include "platform/db/Value.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace db {
class Database;
}

namespace db::detail {

// Refuses a row about to be written to `table` whose columns `columns` take `values`: a
// reference naming no row of its owner, or an empty one where none is allowed. `before` is the
// row as stored for an update, whose unchanged references are not looked at again; null for an
// insert.
void checkReferences(Database &db, const QString &table, const QStringList &columns,
                     const std::vector<SqlValue> &values, const std::vector<SqlValue> *before);
// Refuses an update of `table` that changes a key that rows of other tables name.
void checkKeysInUse(Database &db, const QString &table, const QStringList &columns,
                    const std::vector<SqlValue> &before, const std::vector<SqlValue> &values);
// Deletes the rows of `table` that the SQL condition `where` selects (its one parameter, ?1,
// bound to `param` when given) and applies the rules of the relations to the rows naming them,
// all as one statement list run inside the caller's transaction.
void deleteWithRules(Database &db, const QString &table, const QString &where,
                     const std::optional<SqlValue> &param);

} // namespace db::detail
