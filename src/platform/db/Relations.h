#pragma once

#include <QString>

#include <functional>
#include <vector>

// The references between the tables of the data folder's database: a field of one table whose
// values are the keys of another's rows. The layers above declare them once; from then on every
// write through a table or query holds them: a new or changed reference must name an existing
// row, a key that rows name keeps its value, and a deleted row's rule decides what becomes of
// the rows that name it, in the same transaction. Until they are set the tables have none.
namespace db {

// What becomes of the rows naming a row when that row is deleted.
enum class OnOwnerDelete {
    Cascade, // they are deleted with it
    SetEmpty, // their reference is emptied; the rows stay
    Keep, // they stay as they are, still naming the deleted key
};

struct Relation
{
    QString child; // the table holding the reference
    QString field; // its field holding the owner's key
    QString owner; // the table whose rows are named
    QString key; // the owner's key field
    OnOwnerDelete onDelete = OnOwnerDelete::Cascade;
    // An empty reference names nothing and is allowed; otherwise it is refused.
    bool emptyAllowed = true;
    // Whether the relation holds now; always when not set (one field may name the rows of
    // either of two tables, depending on a setting).
    std::function<bool()> holds;

    bool inForce() const { return !holds || holds(); }
};

void setRelations(std::vector<Relation> relations);
const std::vector<Relation> &relations();
// The relations in force whose owner, or whose child, is `table` (letter case ignored).
std::vector<const Relation *> relationsOwnedBy(const QString &table);
std::vector<const Relation *> relationsFrom(const QString &table);

// Lifts the relations for its lifetime and sets them again when it ends.
class RelationsLifted
{
public:
    RelationsLifted();
    ~RelationsLifted();
    RelationsLifted(const RelationsLifted &) = delete;
    RelationsLifted &operator=(const RelationsLifted &) = delete;

private:
    std::vector<Relation> m_lifted;
};

class Database;
// Whether rows of other tables name the key `key` of `table` of the data folder's database.
bool keyInUse(Database &db, const QString &table, const QString &key);
// Why `value` may not stand in field `field` of `table`: a reference naming no row, or an empty
// one where none is allowed; empty when it may.
QString referenceRefusal(Database &db, const QString &table, const QString &field,
                         const QString &value);
// Deletes every row of `table` of the data folder's database, the relations' rules applied to
// the rows naming them, in one transaction (a savepoint of the caller's when one is open).
void deleteAllRecords(Database &db, const QString &table);

} // namespace db
