/*
 * Implements the row helpers declared in DataModRows.h. Scope guards undo an index, range or
 * cursor change when the scope exits. Readers copy the current Classes or Instructors row into
 * plain structs, and a clash test compares two such structs. Two wrappers prepare the caller's
 * query with named parameters and then run it.
 */
#include "engine/DataModRows.h"

#include "engine/SqlValues.h"
#include "foundation/VelDBISAM.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

namespace engine {

namespace {

// Closing and clearing before setSql keeps nothing of the query's earlier statement or parameters;
// each map entry becomes one named parameter.
void prepare(db::Query &query, const QString &sql, const QVariantMap &params)
{
    query.close();
    query.clearParams();
    query.setSql(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        query.setParam(it.key(), it.value());
}

} // namespace

bool findOnPrimary(db::Table &table, const QVariantList &key)
{
    OpenTable(table);
    table.setIndexName(QString());
    return table.findKey(key);
}

// Every exception is swallowed, because a destructor that throws while unwinding from another
// error ends the program.
RestoreAfter::~RestoreAfter()
{
    try {
        m_restore();
    } catch (...) {
    }
}

RestoreAfter primaryIndexAfter(db::Table &table)
{
    return RestoreAfter([&table] {
        table.setIndexName(QString());
        table.cancelRange();
    });
}

// The bookmark is taken at construction, and the destructor returns to it even when the walk
// threw.
PositionAfter::PositionAfter(db::DataSet &set) : m_set(set), m_bookmark(set.bookmark()) { }

PositionAfter::~PositionAfter()
{
    m_set.gotoBookmark(m_bookmark);
}

SectionFields sectionFieldsOf(db::DataSet &classes)
{
    SectionFields section;
    section.key = classes.fieldByName(QStringLiteral("Class")).asString();
    section.classType = classes.fieldByName(QStringLiteral("ClassType")).asString();
    section.term = classes.fieldByName(QStringLiteral("Term")).asString();
    section.days = classes.fieldByName(QStringLiteral("Days")).asString();
    section.startMs = FieldTimeMs(classes.fieldByName(QStringLiteral("StartTime")));
    section.endMs = FieldTimeMs(classes.fieldByName(QStringLiteral("EndTime")));
    return section;
}

// All three tests must hold, so sections in different terms never clash, whatever their days and
// times.
bool sectionsClash(const SectionFields &a, const SectionFields &b)
{
    return a.term == b.term && listsIntersect(a.days, b.days)
        && timesOverlap(a.startMs, a.endMs, b.startMs, b.endMs);
}

InstructorOffer instructorOfferOf(db::DataSet &instructors)
{
    const auto integer = [&](const char *name) {
        return std::int32_t(instructors.fieldByName(QLatin1String(name)).asInteger());
    };
    InstructorOffer offer;
    offer.id = instructors.fieldByName(QStringLiteral("InstructorID")).asString();
    offer.classQualifications
        = instructors.fieldByName(QStringLiteral("ClassQualifications")).asString();
    // Priority is set only when the field is not null and otherwise keeps InstructorOffer's
    // default; the other integer fields are read even when null.
    if (!instructors.fieldByName(QStringLiteral("Priority")).isNull())
        offer.priority = integer("Priority");
    offer.maxClassSize = integer("MaxClassSize");
    offer.maxClasses = integer("MaxClasses");
    offer.availableFromMs = FieldTimeMs(instructors.fieldByName(QStringLiteral("AvailableFrom")));
    offer.availableToMs = FieldTimeMs(instructors.fieldByName(QStringLiteral("AvailableTo")));
    return offer;
}

bool queryHasRow(db::Query &query, const QString &sql, const QVariantMap &params)
{
    prepare(query, sql, params);
    query.open();
    // The result is read before the query is closed and its parameters cleared, leaving the shared
    // query idle.
    const bool found = !query.isEmpty();
    query.close();
    query.clearParams();
    return found;
}

void execWith(db::Query &query, const QString &sql, const QVariantMap &params)
{
    prepare(query, sql, params);
    query.execSql();
    query.clearParams();
}

} // namespace engine
