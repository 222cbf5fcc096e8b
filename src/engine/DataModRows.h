#pragma once

#include "engine/AssignmentLines.h"
#include "engine/ClassClash.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

namespace db {
class DataSet;
class Query;
class Table;
} // namespace db

// Row helpers shared by the data module's operations: key lookups, walks that survive them, and
// the rows of Classes and Instructors as the clash rule and the searches read them.
namespace engine {

// Opens the table, selects its primary index and goes to the row of `key`; false when there is
// none (the position is then unchanged).
bool findOnPrimary(db::Table &table, const QVariantList &key);

// Runs `restore` when the operation ends, also when it ends by an error, so the table is left as
// callers expect it: on its primary index, with no range and no filter. An error of the restore
// itself (a table that failed to open has nothing to restore) is dropped.
class RestoreAfter
{
public:
    explicit RestoreAfter(std::function<void()> restore) : m_restore(std::move(restore)) { }
    ~RestoreAfter();
    RestoreAfter(const RestoreAfter &) = delete;
    RestoreAfter &operator=(const RestoreAfter &) = delete;

private:
    std::function<void()> m_restore;
};

// Selects the table's primary index again and lifts its range when the operation ends.
RestoreAfter primaryIndexAfter(db::Table &table);

// Puts a walk back on its row after lookups on the same table moved it.
class PositionAfter
{
public:
    explicit PositionAfter(db::DataSet &set);
    ~PositionAfter();
    PositionAfter(const PositionAfter &) = delete;
    PositionAfter &operator=(const PositionAfter &) = delete;

private:
    db::DataSet &m_set;
    qint64 m_bookmark;
};

// The current row of Classes, or of a query that reads its columns by name.
SectionFields sectionFieldsOf(db::DataSet &classes);

// TDM.ClassesConflict's rule: same term, a shared day and overlapping times.
bool sectionsClash(const SectionFields &a, const SectionFields &b);

// The current row of Instructors.
InstructorOffer instructorOfferOf(db::DataSet &instructors);

// Runs `sql` with its named parameters on `query` and closes it again; true when the result had
// a row.
bool queryHasRow(db::Query &query, const QString &sql, const QVariantMap &params);

// Runs the statement `sql` with its named parameters on `query`.
void execWith(db::Query &query, const QString &sql, const QVariantMap &params = {});

} // namespace engine
