/*
 * Tests for OpenTable and UpgradeTableIfOld on a damaged database. SetUp builds a Classes table
 * holding kRows rows in one transaction and a Rooms table with one row. damage closes the
 * connection, changes the file's raw bytes, and reconnects. openedRows opens Classes through
 * OpenTable and returns its row count, or -1 if the table stays closed, while allowing only the
 * repair notice as a dialog.
 */
#include "foundation/VelDBISAM.h"
#include "platform/db/Database.h"
#include "platform/db/EngineCode.h"
#include "platform/db/Schema.h"
#include "platform/db/Table.h"
#include "platform/errors/Exceptions.h"

#include "ScriptedDialogs.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int kRows = 3000;

// A data folder whose Classes table holds kRows rows spread over many pages, damaged in one way
// after the connection closes.
class DamagedFile : public ::testing::Test
{
protected:
    static db::TableDef tableDef(const char *name, const char *key)
    {
        db::TableDef def;
        def.name = name;
        // Each table has a ten-character key, a Room text field and an integer Capacity.
        def.fields = {{.name = key, .size = 10},
                      {.name = "Room", .size = 10},
                      {.name = "Capacity", .type = db::FieldType::Integer}};
        // A primary index on the key, plus the composite RoomCapacity index on Room and Capacity,
        // which one test drops.
        def.indexes = {{.fields = key, .primary = true},
                       {.name = "RoomCapacity", .fields = "Room;Capacity"}};
        return def;
    }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db.setDirectory(dir.path());
        db.connect();
        db::createTable(db, tableDef("Classes", "Class"));
        db::createTable(db, tableDef("Rooms", "RoomID"));
        db::Table t(db, "Classes");
        t.open();
        db.startTransaction();
        for (int i = 0; i < kRows; ++i)
            t.appendRecord({QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0')),
                            QStringLiteral("R%1").arg(i % 50), i});
        db.commit();
        db::Table rooms(db, "Rooms");
        rooms.open();
        rooms.appendRecord({"R1"});
    }

    QTemporaryDir dir;
    db::Database db;

    int openedRows()
    {
        testing_support::ScopedScriptedDialogs dialogs;
        db::Table t(db, "Classes");
        OpenTable(t);
        // A rebuilt file is reported; nothing else may be shown.
        for (const QString &text : dialogs->texts())
            EXPECT_TRUE(text.startsWith("The database was damaged and has been repaired."))
                << text.toStdString();
        return t.active() ? t.recordCount() : -1;
    }

    void damage(const std::function<void(QFile &)> &how)
    {
        // The connection is closed before the raw write and reopened after it, so the engine picks
        // up the damaged file.
        db.disconnect();
        QFile file(db.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        how(file);
        file.close();
        db.connect();
    }
};

TEST_F(DamagedFile, ADeletedIndexIsMadeAgainWithNothingLost)
{
    // The stored index name joins table and index with '$'. Opening with that index afterwards
    // must succeed, so OpenTable has to recreate it.
    db.execute("DROP INDEX \"Classes$RoomCapacity\"");
    EXPECT_EQ(openedRows(), kRows);
    db::Table t(db, "Classes");
    t.setIndexName("RoomCapacity");
    EXPECT_NO_THROW(t.open());
}

TEST_F(DamagedFile, GarbagePagesLoseOnlyWhatTheyHeld)
{
    damage([](QFile &file) {
        // Three 4096-byte pages from the middle of the file are overwritten with 0xA5. More than
        // half the rows must survive, and the Rooms row must be intact.
        const qint64 pages = file.size() / 4096;
        for (qint64 page = pages / 2; page < pages / 2 + 3; ++page) {
            file.seek(page * 4096);
            file.write(QByteArray(4096, char(0xA5)));
        }
    });
    const int rows = openedRows();
    EXPECT_GT(rows, kRows / 2);
    EXPECT_LE(rows, kRows);
    db::Table rooms(db, "Rooms");
    rooms.open();
    EXPECT_EQ(rooms.recordCount(), 1);
}

TEST_F(DamagedFile, ATruncatedFileKeepsItsReadableRows)
{
    // The file is cut to two thirds of its length, and at least one row must still open.
    damage([](QFile &file) { file.resize(file.size() * 2 / 3); });
    const int rows = openedRows();
    EXPECT_GT(rows, 0);
    EXPECT_LE(rows, kRows);
}

TEST_F(DamagedFile, AnOlderFormatIsUpgradedAndOpened)
{
    // The format marker is set to 0 and the connection reopened so the old version is reread.
    // UpgradeTableIfOld must raise the format to the current version and leave the probe table
    // closed. The second reset checks the same upgrade through OpenTable.
    db.execute("UPDATE _kes_meta SET value = '0' WHERE key = 'format'");
    db.disconnect();
    db.connect();
    EXPECT_EQ(db.formatVersion(), 0);
    db::Table probe(db, "Rooms");
    UpgradeTableIfOld(probe);
    EXPECT_FALSE(probe.active());
    EXPECT_EQ(db.formatVersion(), db::Database::currentFormatVersion());
    db.execute("UPDATE _kes_meta SET value = '0' WHERE key = 'format'");
    db.disconnect();
    db.connect();
    EXPECT_EQ(openedRows(), kRows);
}

TEST_F(DamagedFile, AMissingTableShowsTheEnginesMessageAndStaysClosed)
{
    testing_support::ScopedScriptedDialogs dialogs;
    db::Table missing(db, "Holidays");
    // A missing table gives one "Error" dialog naming the table. After that, UpgradeTableIfOld on
    // it must show nothing.
    OpenTable(missing);
    EXPECT_FALSE(missing.active());
    ASSERT_EQ(dialogs->captions(), QStringList({"Error"}));
    EXPECT_TRUE(dialogs->texts().first().contains("Holidays"));
    dialogs->clear();
    UpgradeTableIfOld(missing);
    EXPECT_TRUE(dialogs->shown().empty());
}

} // namespace
