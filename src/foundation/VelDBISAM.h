#pragma once

namespace db {
class Table;
}

// Opens `table`. A damaged database (one of the engine's damage codes) is repaired and
// optimized and the table opened again; an older format is upgraded and the table opened again.
// Any other failure of the first opening shows its message in a box captioned "Error" and leaves
// the table closed. Errors of the repair, optimization, upgrade or second opening pass to the
// caller.
void OpenTable(db::Table &table);

// Opens and closes `table`; when that reports the older format, upgrades it (the table stays
// closed). Every other failure is swallowed without a message; an error of the upgrade itself
// passes to the caller.
void UpgradeTableIfOld(db::Table &table);
