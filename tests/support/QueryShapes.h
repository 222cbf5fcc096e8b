#pragma once

#include "platform/db/Query.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace testing_support {

// SQL of the shapes a user's query takes, over the rooms "101" to "105" of the data manager's
// fixture (RoomID, Description, RoomType, Capacity) and the table Classes: positional ORDER BY
// and GROUP BY, compound statements, LIMIT, a WITH clause, comments before and after.
struct QueryShape
{
    const char *name;
    const char *sql;
};

const std::vector<QueryShape> &QueryShapes();

// The rooms the shapes read, as SQL that puts them in place of any others.
QString QueryShapeRooms();

// The rows SQLite itself gives for `sql` on the database file `databaseFile`, read on a
// connection of its own: each row's values joined by "|", NULL as an empty text.
QStringList PlainSqliteRows(const QString &databaseFile, const QString &sql);

// The rows of `query`, opened when it is not: each row's values joined by "|" as the program
// reads them.
QStringList QueryRows(db::Query &query);

} // namespace testing_support
