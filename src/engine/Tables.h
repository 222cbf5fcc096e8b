#pragma once

#include "platform/db/Schema.h"

#include <QString>

#include <vector>

namespace db {
class Database;
}

// The twenty tables of a data folder at their current structures. This is the one declaration of
// the schema: a new data folder is made from it, the upgrade steps take the fields and indexes
// they add from it, and the conformance test checks a data folder against it.
namespace engine {

// Widths shared by the keys that refer to one another, so a value that fits one table fits every
// table that names it.
inline constexpr int kKeyWidth = 15; // class, student, instructor, room, term and building keys
inline constexpr int kClassTypeWidth = 14;
inline constexpr int kGroupWidth = 10;
inline constexpr int kLoginWidth = 30;
// The characters of a login password that counted before whole passwords were kept: the hashes
// stored then were made from the typed password cut to this length.
inline constexpr int kPasswordLength = 10;
// The most characters a login password may have; a longer one is refused, never cut.
inline constexpr int kPasswordMaxLength = 120;

// Every table, in the order of the data module's components.
const std::vector<db::TableDef> &CurrentTables();
// The current structure of one table (name with or without ".DAT", letter case ignored); throws
// the "table missing" engine error for a name that is not one of the twenty.
const db::TableDef &CurrentTable(const QString &name);

// Creates the twenty tables in the connected database, which holds none of them yet; the starter
// archive and the tests make their data folders with it.
void CreateDataTables(db::Database &database);

} // namespace engine
