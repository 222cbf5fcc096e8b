#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace db {
class Query;
class Table;
} // namespace db

// The checks that guard a class dragged or stretched to new times in the planner, and the write
// of the new times.
namespace engine {

enum class MoveConflict { None, Room, Instructor, Students };

// The message a refused move shows ("This room already has a class at this time." ...); empty
// for None.
QString MoveConflictMessage(MoveConflict conflict);

// Whether class `cls` may take the times startMs..endMs on its own days, by the clash rule of
// sections (same term, a shared day, overlapping times; a span that only touches the new one does
// not overlap): no other class in its room, none of its instructor's and none that one of its
// students takes may clash with it then. A class without a room or an instructor meets nobody
// there. The checks run in that order on `qry` (the data module's working query), which is
// closed after each; the first hit decides. None when the class is no longer in Classes.
MoveConflict FindMoveConflict(db::Table &classes, db::Query &qry, const QString &cls, int startMs,
                              int endMs);

// The length of class `cls` in milliseconds as Classes holds it (0 for one that ends before it
// starts); none when the class is no longer there.
std::optional<int> StoredClassLength(db::Table &classes, const QString &cls);

// The start and end of class `cls` in milliseconds as Classes holds them; none when the class is
// no longer there.
std::optional<std::pair<int, int>> StoredClassTimes(db::Table &classes, const QString &cls);

// Writes the new times to the class's row and flushes the table; false when the class is no
// longer there.
bool StoreClassTimes(db::Table &classes, const QString &cls, int startMs, int endMs);

} // namespace engine
