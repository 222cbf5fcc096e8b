#pragma once

namespace db {

class Database;

// Checks the database file and mends it, holding the data folder exclusively: indexes that are
// missing are made again from the stored structures and every index is rebuilt; a file whose
// check fails is rebuilt from every row that can still be read, so nothing readable is lost.
// Raises the "in use" engine error when another copy of the program is connected, and the
// damage's engine error when not even the file's catalogue can be read.
void repairDatabase(Database &db);

} // namespace db
