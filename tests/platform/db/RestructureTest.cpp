/*
 * Checks db::restructureTable and the operations that need the database to themselves. One test
 * changes a table's definition and checks that rows carry over with cut, defaulted and renamed
 * fields and the new version. The changes are a rename, a shortened field, a required field with a
 * default, an inserted field, a removed field, a dropped index and a new primary key field. The
 * other tests expect EngineError with code InUse while this connection holds the table open or
 * another Database is connected to the same directory, and success once the other one disconnects.
 */
#include "db/DbFixture.h"

#include "platform/db/EngineCode.h"
#include "platform/db/Repair.h"
#include "platform/db/Restructure.h"
#include "platform/errors/Exceptions.h"

#include <functional>

namespace {

using dbtest::DbFixture;
using RestructureTest = DbFixture;

TEST_F(RestructureTest, CarriesRowsToTheNewStructureAndVersion)
{
    db::createTable(db, classesDef());
    {
        db::Table t(db, "Classes");
        t.open();
        // Row B has an empty room and no capacity, to exercise the default; A's room is longer
        // than the new size of four.
        addClasses(t, {{"A", "Room-12345", 5}, {"B", "", QVariant()}});
    }
    db::TableDef def = db::readTableDef(db, "Classes");
    def.fields[0].name = "ClassID"; // renamed: keeps its values through copyFrom
    def.field("Room")->size = 4; // cut
    def.field("Capacity")->required = true;
    def.field("Capacity")->defaultValue = "0"; // empty rows take the default
    // Inserted at position 1, so it becomes the second field; existing rows take its default,
    // General.
    def.insertField(1, {.name = "ClassType", .size = 15, .defaultValue = "General"});
    def.removeField("Cost");
    def.removeIndex("RoomDate");
    // The index with the empty name is the primary one, and its key moves to the renamed field.
    def.index(QString())->fields = "ClassID";
    def.versionMinor = 8;
    // Named with the file suffix, which the layer also accepts as the table name.
    db::restructureTable(db, "Classes.DAT", def);

    const db::TableDef read = db::readTableDef(db, "Classes");
    EXPECT_EQ(read.versionMinor, 8);
    EXPECT_EQ(read.fields[0].name, "ClassID");
    EXPECT_EQ(read.fields[1].name, "ClassType");
    EXPECT_EQ(read.fieldIndex("Cost"), -1);
    EXPECT_EQ(read.index("RoomDate"), nullptr);

    db::Table t(db, "Classes");
    t.open();
    ASSERT_EQ(t.recordCount(), 2);
    // findKey searches the primary index, which is now on ClassID.
    ASSERT_TRUE(t.findKey({"B"}));
    // B had no capacity; the field is now required with default 0, so it reads 0.
    EXPECT_EQ(t.fieldByName("Capacity").asInteger(), 0);
    EXPECT_EQ(t.fieldByName("ClassType").asString(), "General");
    ASSERT_TRUE(t.findKey({"A"}));
    // Room-12345 cut to four characters leaves Room.
    EXPECT_EQ(t.fieldByName("Room").asString(), "Room");
    EXPECT_EQ(t.fieldByName("Capacity").asInteger(), 5);
}

// t stays open across the call, and that is what makes the restructure refuse with InUse.
TEST_F(RestructureTest, RefusesATableOpenHere)
{
    db::createTable(db, classesDef());
    db::Table t(db, "Classes");
    t.open();
    try {
        db::restructureTable(db, "Classes", classesDef());
        ADD_FAILURE();
    } catch (const err::EngineError &e) {
        EXPECT_EQ(e.code(), db::InUse);
    }
}

TEST_F(RestructureTest, ExclusiveOperationsAreRefusedWhileAnotherCopyIsConnected)
{
    db::createTable(db, classesDef());
    // A second Database on the same directory connects to the same file. The snapshot is taken
    // first so that the restore operation has a file to read.
    db::Database other;
    other.setDirectory(dir.path());
    other.connect();
    const QString snapshot = dir.filePath("copy.db");
    db.snapshotTo(snapshot);
    const std::vector<std::pair<const char *, std::function<void()>>> operations = {
        {"repair", [&] { db::repairDatabase(db); }},
        {"optimize", [&] { db.optimize(); }},
        {"restructure", [&] { db::restructureTable(db, "Classes", classesDef()); }},
        {"restore", [&] { db.restoreFrom(snapshot); }},
        {"upgrade", [&] { db.upgradeFormat(); }},
    };
    // Each operation must fail with InUse while the other copy is connected.
    for (const auto &[name, operation] : operations) {
        try {
            operation();
            ADD_FAILURE() << name << " ran beside another copy";
        } catch (const err::EngineError &e) {
            EXPECT_EQ(e.code(), db::InUse) << name;
        }
    }
    other.disconnect();
    // With the other copy disconnected, each operation succeeds in turn, including the restore
    // from the snapshot taken earlier.
    for (const auto &[name, operation] : operations)
        EXPECT_NO_THROW(operation()) << name;
    // The shared lock is back: another copy can connect again.
    other.connect();
    EXPECT_TRUE(other.isConnected());
}

} // namespace
