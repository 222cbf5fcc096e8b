#pragma once

#include <QString>

#include <vector>

namespace db {

class Database;

// What a repair that had to rebuild the file kept of each table.
struct TableRows
{
    QString table;
    qint64 before = -1; // rows the damaged file still counted; -1 when it could not count them
    qint64 after = 0; // rows the repaired file holds
};

struct RepairReport
{
    // Where the damaged file was kept; empty when the file was sound and only its indexes were
    // rebuilt (nothing lost).
    QString originalCopy;
    std::vector<TableRows> tables; // in the file's order
};

// Checks the database file and mends it, holding the data folder exclusively: indexes that are
// missing are made again from the stored structures and every index is rebuilt; a file whose
// check fails is first copied into the data folder's "Backup" folder (named by the date and time)
// and then rebuilt from every row that can still be read, so nothing readable is lost.
// Raises the "in use" engine error when another copy of the program is connected, and the
// damage's engine error when not even the file's catalogue can be read.
void repairDatabase(Database &db);
// What the last repairDatabase() of `db` kept, while its connection lasts.
const RepairReport &lastRepair(const Database &db);

} // namespace db
