#include "engine/PlannerMove.h"

#include "engine/DataModRows.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QTime>

namespace engine {

namespace {

// The overlap of another class with the new span :S..:E, in the tables' time form, which compares
// as text in the order of the times.
const QLatin1String kOverlap(" AND StartTime < :E AND EndTime > :S");
// Each check asks only whether a row exists, so the engine stops at the first one.
const QLatin1String kFirstRow(" LIMIT 1");

} // namespace

QString MoveConflictMessage(MoveConflict conflict)
{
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
    QString room;
    QString instructor;
    if (findOnPrimary(classes, {cls})) {
        room = classes.fieldByName(QStringLiteral("Room")).asString();
        instructor = classes.fieldByName(QStringLiteral("Instructor")).asString();
    }
    const QVariantMap span {{QStringLiteral("C"), cls},
                            {QStringLiteral("S"), db::timeToStorage(startMs)},
                            {QStringLiteral("E"), db::timeToStorage(endMs)}};
    const auto with = [&span](const QString &name, const QString &value) {
        QVariantMap params = span;
        params.insert(name, value);
        return params;
    };
    if (queryHasRow(qry,
                    QLatin1String("SELECT 1 FROM Classes WHERE Class <> :C AND Room = :R")
                        + kOverlap + kFirstRow,
                    with(QStringLiteral("R"), room)))
        return MoveConflict::Room;
    if (queryHasRow(qry,
                    QLatin1String("SELECT 1 FROM Classes WHERE Class <> :C AND Instructor = :I")
                        + kOverlap + kFirstRow,
                    with(QStringLiteral("I"), instructor)))
        return MoveConflict::Instructor;
    if (queryHasRow(qry,
                    QLatin1String("SELECT 1 FROM Classes WHERE Class <> :C") + kOverlap
                        + QLatin1String(" AND EXISTS (SELECT 1 FROM StudentClasses SC"
                                        " WHERE SC.Class = Classes.Class)")
                        + kFirstRow,
                    span))
        return MoveConflict::Students;
    return MoveConflict::None;
}

bool StoreClassTimes(db::Table &classes, const QString &cls, int startMs, int endMs)
{
    if (!findOnPrimary(classes, {cls}))
        return false;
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
