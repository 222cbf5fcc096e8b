#pragma once

namespace db {
class Database;
}

// Repairs and optimizes a damaged database. When the repair had to rebuild the file, tells the
// user where the damaged file was kept and how many rows each table lost. Errors (another copy
// connected, damage beyond repair) pass to the caller. Defined with OpenTable, which uses it.
void RepairDamagedDatabase(db::Database &database);
