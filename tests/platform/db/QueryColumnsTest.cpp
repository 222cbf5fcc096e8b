/*
 * Checks that a read-only query reports the column names of its SQL without running it, and that
 * SQL the access refuses or the engine cannot compile raises an engine error. Before each test the
 * fixture creates the classes table with one row and makes the query read-only. After the cases,
 * the row count is read through a separate query to show that nothing was deleted.
 */
#include "db/DbFixture.h"

#include "platform/db/Query.h"
#include "platform/errors/Exceptions.h"

namespace {

using dbtest::DbFixture;

// A classes table with one row, and a user's query over it.
class QueryColumnsTest : public DbFixture
{
protected:
    // Order matters: the base setup runs first so db is ready, the table must exist before it is
    // opened, and addClasses needs the open table.
    void SetUp() override
    {
        DbFixture::SetUp();
        db::createTable(db, classesDef());
        table.setTableName(QStringLiteral("Classes"));
        table.open();
        addClasses(table, {{"ART1", "R1", 12}});
        query.setAccess(db::SqlAccess::ReadOnly);
    }
    // Counts through a fresh query rather than the fixture's own, so the tested query's SQL and
    // state are left as they are; the count is the first field of the only result row.
    qint64 rows()
    {
        db::Query count(db);
        count.setSql(QStringLiteral("SELECT COUNT(*) FROM Classes"));
        count.open();
        return count.field(0).asInteger();
    }

    // Both are built over the fixture's db when the fixture is constructed, which is before SetUp;
    // the table stays unopened until SetUp opens it.
    db::Table table {db};
    db::Query query {db};
};

TEST_F(QueryColumnsTest, NamesTheColumnsWithoutRunningTheStatement)
{
    struct Case
    {
        QString sql;
        QStringList columns;
    };
    // Aliases replace the source names in the result. A star expands to all seven fields in table
    // order, even when WHERE 0 yields no row.
    const std::vector<Case> cases = {
        {"SELECT Class AS Section, Room, Capacity * 2 AS Seats FROM Classes",
         {"Section", "Room", "Seats"}},
        {"SELECT * FROM Classes WHERE 0",
         {"Class", "Room", "Capacity", "StartTime", "StartDate", "Paid", "Cost"}},
        // Running it would fail on the overflow; compiling it does not.
        {"SELECT abs(-9223372036854775807 - 1) AS Big FROM Classes", {"Big"}},
        // Only the first statement is compiled; the second never runs.
        {"SELECT Room FROM Classes; DELETE FROM Classes", {"Room"}},
    };
    for (const Case &c : cases) {
        query.setSql(c.sql);
        // Streaming the SQL names the failing case; active() stays false because columnNames only
        // compiles the statement.
        EXPECT_EQ(query.columnNames(), c.columns) << c.sql.toStdString();
        EXPECT_FALSE(query.active());
    }
    // The DELETE after the semicolon in the last case never ran, so the single row is still there.
    EXPECT_EQ(rows(), 1);
}

TEST_F(QueryColumnsTest, SqlTheAccessRefusesOrTheEngineCannotCompileRaisesItsError)
{
    // The write statement is refused by the read-only access, the unknown column fails to compile,
    // and the empty text holds no statement; each must throw EngineError.
    for (const QString &sql : {QStringLiteral("DELETE FROM Classes"),
                               QStringLiteral("SELECT Nothing FROM Classes"), QString()}) {
        query.setSql(sql);
        EXPECT_THROW(query.columnNames(), err::EngineError) << sql.toStdString();
    }
    EXPECT_EQ(rows(), 1);
}

} // namespace
