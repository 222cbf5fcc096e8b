#pragma once

#include <QString>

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

// Whether class `cls` may take the times startMs..endMs: no other class that overlaps them may
// use the class's room or instructor (an empty one counts as a value too), and no other class with
// an enrolment may overlap them. Days and terms are not compared. A span that only touches the
// new one does not overlap; one that encloses it does. The checks run in that order on `qry` (the
// data module's working query), which is closed after each; the first hit decides.
MoveConflict FindMoveConflict(db::Table &classes, db::Query &qry, const QString &cls, int startMs,
                              int endMs);

// Writes the new times to the class's row and flushes the table; false when the class is no
// longer there.
bool StoreClassTimes(db::Table &classes, const QString &cls, int startMs, int endMs);

} // namespace engine
