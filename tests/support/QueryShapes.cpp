/*
 * Supplies a fixed set of SQL query shapes, the rows they read, and two readers that a test
 * compares. PlainSqliteRows asks SQLite directly on its own read-only connection, while QueryRows
 * goes through the program's db::Query. Both readers render each row as its values joined by "|",
 * so equal lists mean both paths gave the same rows in the same order. The SQL of QueryShapeRows
 * must be run on the database first, or the shapes read other rows.
 */
#include "QueryShapes.h"

#include <sqlite3.h>

#include <stdexcept>

namespace testing_support {

const std::vector<QueryShape> &QueryShapes()
{
    // Built once on the first call and kept for the life of the process, so the returned reference
    // stays valid for every test. Entries that set neither flag leave classKeys and sortsByHidden
    // false. Example: "Limit" sorts the capacities 30, 200, 12, 40, 80 to 12, 30, 40, 80, 200,
    // skips one and keeps three, giving 101|30, 104|40 and 105|80.
    static const std::vector<QueryShape> shapes {
        {"ThirdColumnDescending",
         "SELECT Description, RoomType, Capacity FROM Rooms ORDER BY 3 DESC"},
        {"FirstColumnDescending", "SELECT Description, RoomID FROM Rooms ORDER BY 1 DESC"},
        {"GroupByPosition",
         "SELECT RoomType, COUNT(*) AS Rooms, SUM(Capacity) FROM Rooms GROUP BY 1 "
         "ORDER BY 2 DESC, 1"},
        {"Union",
         "SELECT RoomID, Capacity FROM Rooms WHERE Capacity < 50 UNION "
         "SELECT Description, Capacity FROM Rooms WHERE Capacity >= 50 ORDER BY 2"},
        {"Except", "SELECT RoomID FROM Rooms EXCEPT SELECT Room FROM Classes ORDER BY 1 DESC"},
        {"Limit", "SELECT RoomID, Capacity FROM Rooms ORDER BY 2 LIMIT 3 OFFSET 1"},
        {"With",
         "WITH big AS (SELECT RoomID FROM Rooms WHERE Capacity > 20) SELECT RoomID, Capacity "
         "FROM Rooms WHERE RoomID IN (SELECT RoomID FROM big) ORDER BY 2 DESC"},
        {"LeadingComment", "-- rooms by size\nSELECT Capacity, RoomID FROM Rooms ORDER BY 1"},
        {"Star", "SELECT * FROM Rooms ORDER BY 4 DESC"},
        {"WindowFunction",
         "SELECT RoomID, row_number() OVER (ORDER BY Capacity DESC) AS Place FROM Rooms "
         "ORDER BY 2"},
        {"Distinct", "SELECT DISTINCT RoomType FROM Rooms ORDER BY 1 DESC"},
        {"NoOrder", "SELECT RoomID, Description FROM Rooms"},
        {"OpenCommentAtTheEnd", "SELECT RoomID, Capacity FROM Rooms ORDER BY 2 DESC /* by size"},
        {"CommaJoin", "SELECT Class, Room FROM Classes, Rooms ORDER BY RoomID, 1", true, true},
        {"CommaJoinByClassFirst", "SELECT Class, Room FROM Classes, Rooms ORDER BY 1, RoomID", true,
         true},
        {"CommaJoinWithWhere",
         "SELECT Class, Instructor FROM Classes, Rooms WHERE Rooms.Capacity >= 40 AND Room <> "
         "RoomID ORDER BY 2 DESC, 1",
         true},
        {"CommaJoinWithoutOrder", "SELECT Class, Room FROM Classes, Rooms", true},
        {"CommaJoinOfRowsOfNoTable",
         "SELECT Class, Room FROM Classes, (SELECT 1 AS n UNION ALL SELECT 2) ORDER BY 2, 1", true},
        {"JoinInASubQueryOfFrom",
         "SELECT Class, Room FROM (SELECT Class, Room, RoomID FROM Classes JOIN Rooms ON "
         "Rooms.Capacity > 20) ORDER BY RoomID, Class",
         true, true},
        {"CommaJoinWithASubQueryOfFrom",
         "SELECT Classes.Class, Classes.Room FROM Classes, (SELECT RoomID FROM Rooms WHERE "
         "Capacity < 100) AS Small ORDER BY 1, Small.RoomID",
         false, true},
        {"TableJoinedToItself",
         "SELECT Classes.Class, Classes.Room FROM Classes, Classes AS Other WHERE "
         "Other.Instructor = Classes.Instructor ORDER BY 1, Other.Class",
         false, true},
        {"TableJoinedToItselfByAliases",
         "SELECT A.Class, B.Class FROM Classes A JOIN Classes B ON B.Room = A.Room ORDER BY 2, 1"},
        {"ViewOverAJoin", "SELECT Class, Room FROM ClassRooms ORDER BY RoomID, Class", true, true},
        {"TableJoinedWithAViewOverAJoin",
         "SELECT Classes.Class, Classes.Room FROM Classes, ClassRooms WHERE ClassRooms.Class = "
         "Classes.Class ORDER BY 2, 1"},
        {"TableValuedFunction",
         "SELECT Class, Room FROM Classes, json_each('[1,2,3]') ORDER BY 1, value", true, true},
        {"GroupedWithoutAggregate", "SELECT Room FROM Classes GROUP BY Room ORDER BY 1 DESC"},
    };
    return shapes;
}

QString QueryShapeRows()
{
    // Several statements in one text, separated by semicolons, so whatever runs it must execute
    // each of them. The DELETEs and DROP VIEW IF EXISTS let it run again on a database that
    // already holds rows or the view. The view crosses the rooms of capacity 30 or more (101, 102,
    // 104, 105) with all eight classes, which gives 32 rows.
    return QStringLiteral(
        "DELETE FROM Rooms; INSERT INTO Rooms (RoomID, Description, RoomType, Capacity) VALUES "
        "('101', 'Lab', 'Lab', 30), ('102', 'Hall', 'Hall', 200), ('103', 'Studio', 'Lab', 12), "
        "('104', 'Library', 'Quiet', 40), ('105', 'Gym', 'Hall', 80);"
        "DELETE FROM Classes; INSERT INTO Classes (Class, Room, Instructor) VALUES "
        "('ALG1-9A', '101', 'I1'), ('BIO-10', '102', 'I2'), ('ART-7', '101', 'I1'), "
        "('CHEM-11', '104', 'I2'), ('HIST-8', '102', 'I3'), ('MUS-6', '104', 'I1'), "
        "('PE-9', '102', 'I3'), ('LAT-12', '101', 'I2');"
        "DROP VIEW IF EXISTS ClassRooms; CREATE VIEW ClassRooms AS SELECT Class, Room, RoomID "
        "FROM Classes, Rooms WHERE Rooms.Capacity >= 30;");
}

QStringList PlainSqliteRows(const QString &databaseFile, const QString &sql)
{
    sqlite3 *db = nullptr;
    const QByteArray file = databaseFile.toUtf8();
    // Read-only, so the check cannot change the database it compares against. The handle is closed
    // even when opening fails, because SQLite can hand one back in that case.
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + file.toStdString());
    }
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    // Only the first statement of `sql` is compiled, since no tail pointer is asked for.
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error(message);
    }
    QStringList rows;
    // Values come as SQLite's text of each column, so a Capacity of 30 reads as "30". A NULL gives
    // a null pointer of length zero, which becomes an empty text.
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList values;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i)
            values << QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                sqlite3_column_bytes(stmt, i));
        rows << values.join(QLatin1Char('|'));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

QStringList QueryRows(db::Query &query)
{
    // Opening here lets a test pass a query it has only prepared. first() then starts from the
    // first row even when the query was moved before.
    if (!query.active())
        query.open();
    QStringList rows;
    for (query.first(); !query.eof(); query.next()) {
        QStringList values;
        for (int i = 0; i < query.fieldCount(); ++i)
            values << query.field(i).asString();
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace testing_support
