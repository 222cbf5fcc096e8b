// A query is read live (its rows told by their table's rowids, so that they can be edited) only
// where each of its rows is one row of its table; every other query keeps the rows SQLite gives
// for it, in SQLite's order, however its tables are joined.
#include "db/DbFixture.h"

#include "QueryShapes.h"
#include "platform/db/Query.h"

namespace {

using dbtest::DbFixture;

// Eight classes in three rooms of five: a join of the two holds more rows than a page.
class LiveRead : public DbFixture
{
protected:
    // Rooms is made by plain SQL rather than a table definition; R4 and R5 hold no class, and a
    // comma join of the two tables gives 8 × 5 = 40 rows.
    void SetUp() override
    {
        DbFixture::SetUp();
        db::createTable(db, classesDef());
        db::Table classes(db, QStringLiteral("Classes"));
        classes.open();
        addClasses(classes,
                   {{"ALG1-9A", "R1", 30},
                    {"BIO-10", "R2", 20},
                    {"ART-7", "R1", 12},
                    {"CHEM-11", "R3", 20},
                    {"HIST-8", "R2", 30},
                    {"MUS-6", "R3", 5},
                    {"PE-9", "R2", 40},
                    {"LAT-12", "R1", 5}});
        db.execute(QStringLiteral(
            "CREATE TABLE Rooms (RoomID TEXT PRIMARY KEY, Size INTEGER);"
            "INSERT INTO Rooms VALUES ('R1', 30), ('R2', 40), ('R3', 20), ('R4', 10), ('R5', 50)"));
    }

    // The reference rows for sql, read through testing_support::PlainSqliteRows from the database
    // file; each row's fields are split by '|', as the test below reads them.
    QStringList plainRows(const QString &sql) const
    {
        return testing_support::PlainSqliteRows(db.filePath(), sql);
    }
};

// One query shape and whether the query must read it live.
struct Shape
{
    const char *name;
    const char *sql;
    bool live;
};

TEST_F(LiveRead, ReadsLiveOnlyWhereEachRowIsOneRowOfItsTable)
{
    // Only the shapes marked true are live; DISTINCT and GROUP BY make a query not live even over
    // keys alone, as do joins and a condition that reads Rooms.
    const Shape shapes[] = {
        {"ByAnIndexInDescendingOrder",
         "SELECT Class, Capacity FROM Classes WHERE Room = 'R1' ORDER BY Class DESC", true},
        {"TheKeyAlone", "SELECT Class FROM Classes ORDER BY Class", true},
        {"SortedPartlyByAnIndex", "SELECT Room, Class FROM Classes ORDER BY Room, Capacity", true},
        {"EitherOfTwoIndexes",
         "SELECT Class FROM Classes WHERE Room = 'R1' OR Capacity = 20 ORDER BY 1", true},
        {"InAList", "SELECT Class FROM Classes WHERE Room IN ('R1', 'R3') ORDER BY 1 DESC", true},
        {"DistinctKeys", "SELECT DISTINCT Class FROM Classes", false},
        {"Limited", "SELECT Class, Room FROM Classes ORDER BY Capacity, 1 LIMIT 3 OFFSET 1", true},
        {"CommaJoin", "SELECT Class, Room FROM Classes, Rooms ORDER BY RoomID, 1", false},
        {"CommaJoinByClassFirst", "SELECT Class, Room FROM Classes, Rooms ORDER BY 1, RoomID",
         false},
        {"CommaJoinWithWhere",
         "SELECT Class, Room FROM Classes, Rooms WHERE Size > Capacity ORDER BY 2 DESC", false},
        {"CommaJoinWithoutOrder", "SELECT Class, Room FROM Classes, Rooms", false},
        {"CommaJoinOfRowsOfNoTable",
         "SELECT Class, Room FROM Classes, (SELECT 1 AS n UNION ALL SELECT 2) ORDER BY 1, n",
         false},
        {"TableJoinedToItself",
         "SELECT Classes.Class FROM Classes, Classes AS Other WHERE Other.Room = Classes.Room "
         "ORDER BY 1, Other.Class",
         false},
        {"TableValuedFunction",
         "SELECT Class, Room FROM Classes, json_each('[1,2,3]') ORDER BY 1, value", false},
        {"DistinctRooms", "SELECT DISTINCT Room FROM Classes ORDER BY 1", false},
        {"GroupedWithoutAggregate", "SELECT Room FROM Classes GROUP BY Room", false},
        {"ConditionOnAnotherTable",
         "SELECT Class FROM Classes WHERE Room IN (SELECT RoomID FROM Rooms WHERE Size > 25)",
         false},
    };
    for (const Shape &shape : shapes) {
        SCOPED_TRACE(shape.name);
        const QString sql = QString::fromLatin1(shape.sql);
        const QStringList plain = plainRows(sql);
        // An empty reference would let both comparisons pass without checking a row.
        ASSERT_FALSE(plain.isEmpty());
        // Each shape runs under both access modes; the rows must match the reference and liveness
        // must be the same in each.
        for (const db::SqlAccess access : {db::SqlAccess::Program, db::SqlAccess::ReadOnly}) {
            db::Query query(db);
            query.setAccess(access);
            query.setSql(sql);
            EXPECT_EQ(testing_support::QueryRows(query), plain);
            EXPECT_EQ(query.isLive(), shape.live);
            // Backwards too, from the last row.
            QStringList backwards;
            // Walks from the last row back to before the first, prepending, so the result is in
            // forward order and is compared with the first field of each reference row.
            for (query.last(); !query.bof(); query.prior())
                backwards.prepend(query.field(0).asString());
            QStringList firstFields;
            for (const QString &row : plain)
                firstFields << row.section(QLatin1Char('|'), 0, 0);
            EXPECT_EQ(backwards, firstFields);
        }
    }
}

// Rows deleted and added through a live read leave each row one place among those read.
TEST_F(LiveRead, ALiveReadPagesOnOverRowsDeletedAndAdded)
{
    // After BIO-10 and ALG1-9A are removed and ZOO-5 added, the eight rows become seven, and the
    // live read must list them once each in Class order, as a fresh read gives them.
    db::Query query(db);
    query.setSql(QStringLiteral("SELECT Class, Room FROM Classes ORDER BY Class"));
    query.open();
    ASSERT_TRUE(query.isLive());
    ASSERT_TRUE(query.locate(QStringLiteral("Class"), {QStringLiteral("BIO-10")}));
    query.remove();
    // Added in the middle of the read, ZOO-5 sorts after every other class.
    query.appendRecord({QStringLiteral("ZOO-5"), QStringLiteral("R4")});
    ASSERT_TRUE(query.locate(QStringLiteral("Class"), {QStringLiteral("ALG1-9A")}));
    query.remove();
    EXPECT_EQ(testing_support::QueryRows(query),
              plainRows(QStringLiteral("SELECT Class, Room FROM Classes ORDER BY Class")));
}

} // namespace
