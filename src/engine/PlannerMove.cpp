/*
 * Checks whether a class moved to new times in the planner would clash with others, and reads and
 * writes its stored times. FindMoveConflict positions Classes on the class, copies its section
 * fields with the new span, and runs up to three statements in turn: same room, same instructor,
 * then classes that share a student. Each statement is the shared column list, a WHERE clause and
 * the loose overlap condition. someRowClashes runs each one on the one shared query and applies
 * sectionsClash to every row it reads.
 */
#include "engine/PlannerMove.h"

#include "engine/DataModRows.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QTime>

#include <algorithm>

namespace engine {

namespace {

// The classes that may overlap the new span, the moved one left out: the condition is looser than
// the clash rule (it keeps spans that only touch), which decides on each row read.
const QLatin1String kMayOverlap(" AND C.Class <> :C AND C.Term = :T AND C.StartTime <= :E"
                                " AND C.EndTime >= :S");
// Every check selects these columns so that sectionFieldsOf can read each row it returns. The
// check's own WHERE clause is appended after it, then kMayOverlap.
const QLatin1String kSectionColumns(
    "SELECT C.Class, C.ClassType, C.Term, C.Days, C.StartTime, C.EndTime FROM Classes C");

// True when a row of `sql` clashes with `moved`; stops at the first one.
bool someRowClashes(db::Query &qry, const QString &sql, const QVariantMap &params,
                    const SectionFields &moved)
{
    // The query is shared between the checks, so the previous statement and its parameters are
    // dropped before this one is set.
    qry.close();
    qry.clearParams();
    qry.setSql(sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        qry.setParam(it.key(), it.value());
    qry.open();
    bool clash = false;
    // The `!clash` test ends the loop at the first clashing row, so the rest of the result is not
    // read.
    for (qry.first(); !qry.eof() && !clash; qry.next())
        clash = sectionsClash(moved, sectionFieldsOf(qry));
    // Closed and cleared again, so the working query is left free for its other users.
    qry.close();
    qry.clearParams();
    return clash;
}

} // namespace

QString MoveConflictMessage(MoveConflict conflict)
{
    // None falls through the switch to the empty string.
    switch (conflict) {
    case MoveConflict::Room:
        return QStringLiteral("This room already has a class at this time.");
    case MoveConflict::Instructor:
        return QStringLiteral("This instructor already has a class at this time.");
    case MoveConflict::Students:
        return QStringLiteral("At least one student already has a class at this time.");
    case MoveConflict::None:
        break;
    }
    return {};
}

MoveConflict FindMoveConflict(db::Table &classes, db::Query &qry, const QString &cls, int startMs,
                              int endMs)
{
    // A class that is no longer stored cannot clash, so the move is not refused.
    if (!findOnPrimary(classes, {cls}))
        return MoveConflict::None;
    const QString room = classes.fieldByName(QStringLiteral("Room")).asString();
    const QString instructor = classes.fieldByName(QStringLiteral("Instructor")).asString();
    SectionFields moved = sectionFieldsOf(classes);
    // Only the times are replaced. Term and days stay as stored, so the class is tested on its own
    // days. For example, 10:00 to 11:00 gives 36000000 and 39600000.
    moved.startMs = startMs;
    moved.endMs = endMs;
    // C leaves the moved class out and T keeps its term. S and E carry the new span in storage
    // form for the overlap condition.
    QVariantMap params {{QStringLiteral("C"), cls},
                        {QStringLiteral("T"), moved.term},
                        {QStringLiteral("S"), db::timeToStorage(startMs)},
                        {QStringLiteral("E"), db::timeToStorage(endMs)}};
    // An empty room skips the room check entirely.
    if (!room.isEmpty()) {
        params.insert(QStringLiteral("R"), room);
        if (someRowClashes(qry, kSectionColumns + QLatin1String(" WHERE C.Room = :R") + kMayOverlap,
                           params, moved))
            return MoveConflict::Room;
        // Removed so that the later statements do not carry an unused R.
        params.remove(QStringLiteral("R"));
    }
    if (!instructor.isEmpty()) {
        params.insert(QStringLiteral("I"), instructor);
        if (someRowClashes(
                qry, kSectionColumns + QLatin1String(" WHERE C.Instructor = :I") + kMayOverlap,
                params, moved))
            return MoveConflict::Instructor;
        // Removed for the same reason before the student check binds only the shared names.
        params.remove(QStringLiteral("I"));
    }
    // The classes of the moved class's students, each once.
    if (someRowClashes(qry,
                       kSectionColumns
                           + QLatin1String(" WHERE C.Class IN (SELECT Theirs.Class FROM "
                                           "StudentClasses Mine JOIN StudentClasses Theirs ON "
                                           "Theirs.StudentID = Mine.StudentID WHERE Mine.Class "
                                           "= :C)")
                           + kMayOverlap,
                       params, moved))
        return MoveConflict::Students;
    return MoveConflict::None;
}

std::optional<int> StoredClassLength(db::Table &classes, const QString &cls)
{
    // A class stored from 9:00 to 10:30 gives 5400000; std::max turns a negative difference into
    // 0.
    const std::optional<std::pair<int, int>> times = StoredClassTimes(classes, cls);
    if (!times)
        return std::nullopt;
    return std::max(times->second - times->first, 0);
}

std::optional<std::pair<int, int>> StoredClassTimes(db::Table &classes, const QString &cls)
{
    // findOnPrimary leaves Classes positioned on the class's row, and the fields are read from
    // there.
    if (!findOnPrimary(classes, {cls}))
        return std::nullopt;
    const SectionFields times = sectionFieldsOf(classes);
    return std::pair {times.startMs, times.endMs};
}

bool StoreClassTimes(db::Table &classes, const QString &cls, int startMs, int endMs)
{
    if (!findOnPrimary(classes, {cls}))
        return false;
    // The row is put in edit mode before either time is set, then posted once with both. Flushing
    // follows the post.
    classes.edit();
    classes.fieldByName(QStringLiteral("StartTime"))
        .setAsTime(QTime::fromMSecsSinceStartOfDay(startMs));
    classes.fieldByName(QStringLiteral("EndTime"))
        .setAsTime(QTime::fromMSecsSinceStartOfDay(endMs));
    classes.post();
    classes.flushBuffers();
    return true;
}

} // namespace engine
