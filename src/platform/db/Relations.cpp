/*
 * Keeps the process-wide list of declared relations in a function-local static. relationsOwnedBy
 * and relationsFrom filter it through one template that compares the owner or child name, ignoring
 * letter case, and keeps relations in force at the time of the call. RelationsLifted moves the
 * list out for its lifetime and back when it ends.
 */
#include "platform/db/Relations.h"

namespace db {

namespace {

std::vector<Relation> &declared()
{
    static std::vector<Relation> list;
    return list;
}

template<typename Pick> std::vector<const Relation *> select(const QString &table, Pick pick)
{
    std::vector<const Relation *> found;
    for (const Relation &relation : declared())
        if (pick(relation).compare(table, Qt::CaseInsensitive) == 0 && relation.inForce())
            found.push_back(&relation);
    return found;
}

} // namespace

void setRelations(std::vector<Relation> relations)
{
    declared() = std::move(relations);
}

const std::vector<Relation> &relations()
{
    return declared();
}

RelationsLifted::RelationsLifted() : m_lifted(std::move(declared()))
{
    // A moved-from vector is only left valid, so it is cleared to be sure that no relation stays
    // in force.
    declared().clear();
}

RelationsLifted::~RelationsLifted()
{
    // Relations set while lifted are overwritten here when the lifted list returns.
    declared() = std::move(m_lifted);
}

std::vector<const Relation *> relationsOwnedBy(const QString &table)
{
    return select(table, [](const Relation &r) -> const QString & { return r.owner; });
}

std::vector<const Relation *> relationsFrom(const QString &table)
{
    return select(table, [](const Relation &r) -> const QString & { return r.child; });
}

} // namespace db
