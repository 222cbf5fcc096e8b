/*
 * Covers creating, finding, reading back and deleting tables, the in-memory schema, transaction
 * guards and their nesting, the data version across connections, and parameterized and live
 * queries. It also checks that a post over a row changed by another connection is refused. Most
 * tests create the classes table from classesDef() on the fixture's db.
 */
#include "db/DbFixture.h"

#include "platform/db/EngineCode.h"
#include "platform/db/Query.h"
#include "platform/errors/Exceptions.h"

namespace {

using dbtest::DbFixture;
using SchemaTest = DbFixture;

TEST_F(SchemaTest, CreatesFindsReadsAndDeletesTables)
{
    const db::TableDef def = classesDef();
    EXPECT_FALSE(db::tableExists(db, "Classes"));
    db::createTable(db, def);
    // Table names match with or without the .DAT suffix and in any letter case.
    for (const char *name : {"Classes", "CLASSES.DAT", "classes.Dat"})
        EXPECT_TRUE(db::tableExists(db, QString::fromLatin1(name))) << name;
    // Creating a table that already exists throws rather than replacing it.
    EXPECT_THROW(db::createTable(db, def), err::EngineError);

    const db::TableDef read = db::readTableDef(db, "classes.dat");
    // The stored name comes back as created, not in the spelling passed to readTableDef.
    EXPECT_EQ(read.name, "Classes");
    EXPECT_EQ(read.versionMajor, 1);
    EXPECT_EQ(read.versionMinor, 7);
    EXPECT_EQ(read.description, "Classes");
    ASSERT_EQ(read.fields.size(), def.fields.size());
    for (size_t i = 0; i < def.fields.size(); ++i) {
        EXPECT_EQ(read.fields[i].name, def.fields[i].name);
        EXPECT_EQ(read.fields[i].type, def.fields[i].type);
        EXPECT_EQ(read.fields[i].size, def.fields[i].size);
        EXPECT_EQ(read.fields[i].required, def.fields[i].required);
        EXPECT_EQ(read.fields[i].defaultValue, def.fields[i].defaultValue);
    }
    ASSERT_EQ(read.indexes.size(), 3u);
    EXPECT_TRUE(read.index(QString())->primary);
    // Index names match in any case; fieldList gives the key's fields as separate names.
    EXPECT_EQ(read.index("roomdate")->fieldList(), QStringList({"Room", "StartDate"}));
    EXPECT_EQ(read.index("Capacity")->compression, db::IndexCompression::Duplicate);

    db::deleteTable(db, "Classes.DAT");
    EXPECT_FALSE(db::tableExists(db, "Classes"));
    try {
        db::readTableDef(db, "Classes");
        ADD_FAILURE();
    } catch (const err::EngineError &e) {
        // Reading a deleted table's definition fails with TableMissing rather than returning an
        // empty definition.
        EXPECT_EQ(e.code(), db::TableMissing);
    }
}

TEST_F(SchemaTest, InMemorySchemaHoldsItsOwnTables)
{
    db::TableDef def;
    def.name = "Schedule";
    def.fields = {{.name = "Key", .size = 15}, {.name = "StartTime", .size = 25, .required = true}};
    // kMemorySchema keeps the table apart from the main schema, so the main schema has no table by
    // that name.
    db::createTable(db, def, db::kMemorySchema);
    EXPECT_TRUE(db::tableExists(db, "Schedule", db::kMemorySchema));
    EXPECT_FALSE(db::tableExists(db, "Schedule"));
    db::Table schedule(db, "Schedule");
    // The schema is set before open so that the lookup goes to the memory schema.
    schedule.setSchemaName(db::kMemorySchema);
    schedule.open();
    schedule.appendRecord({"k", "255\tMonday"});
    EXPECT_EQ(schedule.recordCount(), 1);
    schedule.close();
    db::deleteTable(db, "Schedule", db::kMemorySchema);
    EXPECT_FALSE(db::tableExists(db, "Schedule", db::kMemorySchema));
}

TEST_F(SchemaTest, TransactionGuardRollsBackUnlessCommitted)
{
    db::createTable(db, classesDef());
    db::Table table(db, "Classes");
    table.open();
    {
        // Inside the guard the appended row is already counted; the guard ends without commit, so
        // the row is undone.
        db::Transaction t(db);
        table.appendRecord({"A"});
        EXPECT_EQ(table.recordCount(), 1);
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(table.recordCount(), 0);
    EXPECT_TRUE(table.isEmpty());
    {
        db::Transaction t(db);
        table.appendRecord({"B"});
        t.commit();
    }
    EXPECT_EQ(table.recordCount(), 1);
}

// Nested guards undo only their own work: a committed inner guard keeps B for the outer one, and
// an inner guard dropped without commit undoes only C.
TEST_F(SchemaTest, ATransactionInsideAnotherUndoesOnlyItsOwnWork)
{
    db::createTable(db, classesDef());
    db::Table table(db, "Classes");
    table.open();
    const auto keys = [&] {
        QStringList read;
        for (table.first(); !table.eof(); table.next())
            read << table.field(0).asString();
        return read;
    };
    {
        db::Transaction outer(db);
        table.appendRecord({"A"});
        {
            db::Transaction kept(db);
            table.appendRecord({"B"});
            kept.commit();
        }
        {
            db::Transaction dropped(db);
            table.appendRecord({"C"});
        }
        // Still inside outer after both inner guards have ended.
        EXPECT_TRUE(db.inTransaction());
        EXPECT_EQ(keys(), QStringList({"A", "B"}));
        outer.commit();
    }
    {
        // Committing inner alone does not keep D: outer ends without commit and undoes all it
        // holds, so only A and B remain.
        db::Transaction outer(db);
        db::Transaction inner(db);
        table.appendRecord({"D"});
        inner.commit();
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(keys(), QStringList({"A", "B"}));
}

TEST_F(SchemaTest, DataVersionChangesWithAnotherConnectionsCommitsOnly)
{
    db::createTable(db, classesDef());
    // A connection's own commits leave its dataVersion unchanged; only another connection's commit
    // to the same file changes it.
    const qint64 start = db.dataVersion();
    db.execute("INSERT INTO Classes (Class) VALUES ('A')");
    EXPECT_EQ(db.dataVersion(), start);
    db::Database other;
    other.setDirectory(dir.path());
    other.connect();
    other.execute("INSERT INTO Classes (Class) VALUES ('B')");
    EXPECT_NE(db.dataVersion(), start);
}

TEST_F(SchemaTest, QueriesTakeParametersAndEditLiveResults)
{
    db::createTable(db, classesDef());
    db::Table table(db, "Classes");
    table.open();
    for (const char *key : {"A", "B", "C"})
        table.appendRecord({key, "R1", 10});

    db::Query q(db);
    // setSql starts the text and each addSql appends to it; :room is bound by setParam before
    // open.
    q.setSql("SELECT Class, Capacity");
    q.addSql("FROM Classes WHERE Room = :room");
    q.addSql("ORDER BY Class DESC");
    q.setParam("room", "R1");
    q.open();
    // A plain single-table select is live, so edits post back to the table.
    ASSERT_TRUE(q.isLive());
    EXPECT_EQ(q.recordCount(), 3);
    // Ordered by Class descending, so the first row is C.
    EXPECT_EQ(q.fieldByName("Class").asString(), "C");
    q.edit();
    q.fieldByName("Capacity").setAsInteger(99);
    q.post();
    // The table reads again to see the change posted through the query.
    table.refresh();
    ASSERT_TRUE(table.findKey({"C"}));
    EXPECT_EQ(table.fieldByName("Capacity").asInteger(), 99);

    q.setSql("SELECT DISTINCT Room FROM Classes");
    q.open();
    // DISTINCT makes the result not live, so edit throws DataSetError.
    EXPECT_FALSE(q.isLive());
    EXPECT_THROW(q.edit(), err::DataSetError);

    q.setSql("UPDATE Classes SET Room = 'R2' WHERE Class <> 'A'");
    q.execSql();
    // B and C are not A, so two rows change.
    EXPECT_EQ(q.rowsAffected(), 2);
    q.setSql("DELETE FROM Classes");
    // ReadOnly access refuses the DELETE with an EngineError; the select over _kes_tables below is
    // refused as well, even though it only reads.
    q.setAccess(db::SqlAccess::ReadOnly);
    EXPECT_THROW(q.execSql(), err::EngineError);
    q.setSql("SELECT * FROM _kes_tables");
    EXPECT_THROW(q.open(), err::EngineError);
}

TEST_F(SchemaTest, ConcurrentChangeOfAnEditedRowIsRefused)
{
    db::createTable(db, classesDef());
    db::Table mine(db, "Classes");
    mine.open();
    mine.appendRecord({"A", "R1", 1});
    db::Database other;
    other.setDirectory(dir.path());
    other.connect();
    db::Table theirs(other, "Classes");
    theirs.open();
    // Both sides enter edit on the same row; theirs posts first, changing Capacity from 1 to 2.
    mine.edit();
    theirs.edit();
    theirs.fieldByName("Capacity").setAsInteger(2);
    theirs.post();
    mine.fieldByName("Capacity").setAsInteger(3);
    try {
        // The row changed after mine.edit() read it, so the post throws RecordChanged instead of
        // overwriting the 2 with 3.
        mine.post();
        ADD_FAILURE() << "an update of another copy was overwritten";
    } catch (const err::EngineError &e) {
        EXPECT_EQ(e.code(), db::RecordChanged);
    }
    // cancel drops the unposted 3 before the row is read again.
    mine.cancel();
    mine.edit(); // reads the row again
    EXPECT_EQ(mine.fieldByName("Capacity").asInteger(), 2);
}

} // namespace
