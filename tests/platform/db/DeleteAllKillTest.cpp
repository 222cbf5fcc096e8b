#include "db/DbFixture.h"

#include "platform/db/Query.h"
#include "platform/db/Relations.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <cstdio>

// Deleting every row of a table is one transaction: a copy of the program killed at any moment
// of it leaves the table and the rows that went with it wholly there or wholly gone. The copy is
// this test program started again, running only the worker below (in ordinary runs the worker
// does nothing).
namespace {

using dbtest::DbFixture;

constexpr int kOwners = 2000;
constexpr int kPartsEach = 5;
constexpr int kKills = 8;

void declareRelations()
{
    db::setRelations({{"Parts", "Owner", "Owners", "Id", db::OnOwnerDelete::Cascade, false, {}}});
}

qint64 countOf(db::Database &db, const char *table)
{
    db::Query query(db);
    query.setSql(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
    query.open();
    return query.field(0).asInteger();
}

TEST(DeleteAllChildProcess, Worker)
{
    if (qEnvironmentVariableIsEmpty("KES_DELETE_ALL_DIR"))
        return;
    declareRelations();
    db::Database db;
    db.setDirectory(qEnvironmentVariable("KES_DELETE_ALL_DIR"));
    db.connect();
    db::Table owners(db, QStringLiteral("Owners"));
    owners.open();
    std::printf("ready\n");
    std::fflush(stdout);
    QElapsedTimer took;
    took.start();
    owners.removeAll();
    std::printf("done %lld\n", static_cast<long long>(took.elapsed()));
    std::fflush(stdout);
    QThread::sleep(60); // killed here when the delete ended before the kill
}

class DeleteAllKill : public DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        for (const char *name : {"Owners", "Parts"}) {
            db::TableDef def;
            def.name = QLatin1String(name);
            def.fields = {{.name = "Id", .size = 10}, {.name = "Owner", .size = 10}};
            def.indexes = {{.fields = "Id", .primary = true}, {.name = "Owner", .fields = "Owner"}};
            db::createTable(db, def);
        }
    }

    void fill()
    {
        db::Query query(db);
        query.setSql(QStringLiteral(
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                         "%1) INSERT INTO Owners SELECT 'O' || i, '' FROM n")
                         .arg(kOwners));
        query.execSql();
        query.setSql(QStringLiteral(
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                         "%1) INSERT INTO Parts SELECT 'P' || i, 'O' || ((i - 1) / %2 + 1) FROM n")
                         .arg(kOwners * kPartsEach)
                         .arg(kPartsEach));
        query.execSql();
    }

    void start(QProcess &child)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KES_DELETE_ALL_DIR"), dir.path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=DeleteAllChildProcess.*")});
        ASSERT_TRUE(child.waitForStarted());
    }

    // Reads the child's output until a line starting with `word` has come; returns that line.
    static QString awaitLine(QProcess &child, const char *word)
    {
        while (true) {
            while (child.canReadLine()) {
                const QString line = QString::fromUtf8(child.readLine()).trimmed();
                if (line.startsWith(QLatin1String(word)))
                    return line;
            }
            if (!child.waitForReadyRead(120000))
                return {};
        }
    }
};

TEST_F(DeleteAllKill, AKilledDeleteLeavesTheTableWhollyThereOrWhollyGone)
{
    fill();
    // One whole run first, for how long a delete takes here.
    qint64 took = 0;
    {
        db.disconnect();
        QProcess child;
        start(child);
        const QString done = awaitLine(child, "done");
        ASSERT_FALSE(done.isEmpty());
        took = done.section(QLatin1Char(' '), 1).toLongLong();
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        db.connect();
        ASSERT_EQ(countOf(db, "Owners") + countOf(db, "Parts"), 0);
    }
    QRandomGenerator random(42);
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE(kill);
        if (countOf(db, "Owners") == 0)
            fill();
        db.disconnect();
        QProcess child;
        start(child);
        ASSERT_FALSE(awaitLine(child, "ready").isEmpty());
        QThread::msleep(random.bounded(int(took) + 1));
        child.kill(); // SIGKILL
        ASSERT_TRUE(child.waitForFinished(10000));
        db.connect(); // a hot journal is rolled back here
        EXPECT_EQ(db.damageCode(), 0);
        const qint64 owners = countOf(db, "Owners");
        const qint64 parts = countOf(db, "Parts");
        EXPECT_TRUE((owners == kOwners && parts == kOwners * kPartsEach)
                    || (owners == 0 && parts == 0))
            << owners << " owners, " << parts << " parts";
    }
}

} // namespace
