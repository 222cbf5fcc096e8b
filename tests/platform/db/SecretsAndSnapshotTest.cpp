/*
 * Checks protected fields and database snapshots. The Secrets fixture sets a tables password,
 * creates a Security table with a password-hashed field and an encrypted field, and adds one row.
 * Its tests read that row through the layer, inspect the raw file bytes, and try a wrong password
 * and user SQL. The last test snapshots a database, changes it, restores it, and refuses a restore
 * from a file that is not a database.
 */
#include "db/DbFixture.h"

#include "platform/db/Crypto.h"
#include "platform/db/EngineCode.h"
#include "platform/db/Query.h"
#include "platform/errors/Exceptions.h"

#include <QFile>

namespace {

using dbtest::DbFixture;

class Secrets : public DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // The password is set before the table is created and written; reading the encrypted field
        // later depends on it, as the wrong-password test shows.
        db.setTablesPassword("plinkot");
        db::TableDef def;
        def.name = "Security";
        def.fields = {{.name = "LoginID", .size = 30, .required = true},
                      {.name = "Password",
                       .size = 10,
                       .required = true,
                       .protection = db::Protection::PasswordHash},
                      {.name = "CardNumber", .size = 20, .protection = db::Protection::Encrypted}};
        def.indexes = {{.fields = "LoginID", .primary = true}};
        db::createTable(db, def);
        // Opened by file name with suffix; the table is found either way.
        db::Table t(db, "Security.DAT");
        t.open();
        t.appendRecord({"Administrator", "secret-password", "4111111111111111"});
    }

    // Reads the database file as it is on disk; the test below disconnects before calling it.
    QByteArray fileBytes()
    {
        QFile f(db.filePath());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
};

TEST_F(Secrets, AreUnreadableInTheFileAndPlainThroughTheLayer)
{
    db::Table t(db, "Security");
    t.open();
    EXPECT_EQ(t.fieldByName("CardNumber").asString(), "4111111111111111");
    const QString hash = t.fieldByName("Password").asString();
    EXPECT_TRUE(db::verifyPassword(hash, "secret-pas")); // cut to the field's 10 characters
    // Only the first 10 characters were hashed, so the full text does not verify.
    EXPECT_FALSE(db::verifyPassword(hash, "secret-password"));
    t.edit();
    t.fieldByName("LoginID").setAsString("Admin");
    t.post();
    EXPECT_EQ(t.fieldByName("Password").asString(), hash); // untouched fields are not re-hashed
    t.close();
    // Disconnect before reading the raw bytes of the file.
    db.disconnect();
    const QByteArray bytes = fileBytes();
    // Neither the card number nor the hashed text appears in plain form, while the unprotected
    // login does.
    EXPECT_FALSE(bytes.contains("4111111111111111"));
    EXPECT_FALSE(bytes.contains("secret-pas"));
    EXPECT_TRUE(bytes.contains("Admin"));
}

TEST_F(Secrets, AreRefusedToAWrongPasswordAndToUserSql)
{
    // With a different password the table still opens, but reading the encrypted field fails with
    // WrongPassword.
    db.disconnect();
    db.setTablesPassword("wrong");
    db.connect();
    db::Table t(db, "Security");
    t.open();
    try {
        t.fieldByName("CardNumber").asString();
        ADD_FAILURE();
    } catch (const err::EngineError &e) {
        EXPECT_EQ(e.code(), db::WrongPassword);
    }
    db::Query q(db);
    q.setAccess(db::SqlAccess::ReadOnly);
    // User SQL may not select the hashed field, even with read-only access.
    q.setSql("SELECT Password FROM Security");
    EXPECT_THROW(q.open(), err::EngineError);
    // Both filters reach the hashed field through a subquery, the second by a join that brings in
    // a column of the same name; each must be refused.
    for (const char *filter :
         {"[LoginID] IN (SELECT LoginID FROM Security WHERE Password LIKE '$%')",
          "[LoginID] IN (SELECT LoginID FROM Security FULL JOIN (SELECT NULL AS Password WHERE 0) "
          "USING (Password) WHERE Password LIKE '$%')"}) {
        t.setFilter(filter);
        // The refusal comes at setFiltered, when the filter is put in force.
        EXPECT_THROW(t.setFiltered(true), err::EngineError) << filter;
    }
}

TEST_F(DbFixture, SnapshotRestoresTheDatabaseAsItWas)
{
    db::createTable(db, classesDef());
    db::Table t(db, "Classes");
    t.open();
    addClasses(t, {{"A"}, {"B"}});
    const QString snapshot = dir.filePath("snapshot.db");
    // The snapshot holds A and B; after it is taken, C is added and A is deleted.
    db.snapshotTo(snapshot);
    addClasses(t, {{"C"}});
    db.execute("DELETE FROM Classes WHERE Class = 'A'");
    db.restoreFrom(snapshot);
    EXPECT_FALSE(t.active()); // a restore closes the tables over the old data
    t.open();
    QStringList keys;
    for (t.first(); !t.eof(); t.next())
        keys << t.fieldByName("Class").asString();
    // The restored rows are A and B, walked in key order.
    EXPECT_EQ(keys, QStringList({"A", "B"}));

    QFile garbage(dir.filePath("garbage.db"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // A file of 8192 copies of one byte is not a database. The restore must fail and keep the
    // current data, which still has its two rows.
    garbage.write(QByteArray(8192, 'x'));
    garbage.close();
    EXPECT_THROW(db.restoreFrom(garbage.fileName()), err::EngineError);
    t.open();
    EXPECT_EQ(t.recordCount(), 2);
}

} // namespace
