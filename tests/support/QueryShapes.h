#pragma once

#include "platform/db/Query.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace testing_support {

// SQL of the shapes a user's query takes, over the rooms "101" to "105" of the data manager's
// fixture (RoomID, Description, RoomType, Capacity), the classes of QueryShapeRows() and a view
// over both: positional ORDER BY and GROUP BY, compound statements, LIMIT, a WITH clause,
// comments before and after, and joins of every form whose columns all come from one table.
struct QueryShape
{
    const char *name;
    const char *sql;
    // Its first column is a class, by which a grid report lays out a week per row.
    bool classKeys = false;
    // It sorts by a column its rows do not hold, which no filter of a report can keep.
    bool sortsByHidden = false;
};

const std::vector<QueryShape> &QueryShapes();

// The rooms and classes the shapes read and their view, as SQL that puts them in place of any
// others.
QString QueryShapeRows();

// The rows SQLite itself gives for `sql` on the database file `databaseFile`, read on a
// connection of its own: each row's values joined by "|", NULL as an empty text.
QStringList PlainSqliteRows(const QString &databaseFile, const QString &sql);

// The rows of `query`, opened when it is not: each row's values joined by "|" as the program
// reads them.
QStringList QueryRows(db::Query &query);

} // namespace testing_support
