#pragma once

#include "platform/db/Schema.h"

namespace db {

class Database;

// Alters table `name` to the fields, indexes, version and description of `def`, holding the data
// folder exclusively, in one transaction: a new table is made, every row copied into it by
// field name (FieldDef::copyFrom for renamed fields), the old table dropped and the new one
// renamed. Strings are cut to their new sizes; a field that is new, or empty where the new
// structure gives a default, takes the default. Raises the "in use" engine error when another
// copy of the program is connected, or when a table of this connection has the table open.
// Called inside a transaction, it becomes part of that transaction, so rows the caller changed
// first are committed or rolled back with the new structure; the caller then holds the folder
// with an ExclusiveAccess taken before the transaction began.
void restructureTable(Database &db, const QString &name, const TableDef &def);

} // namespace db
