#include "db/DbFixture.h"

#include "platform/db/EngineCode.h"
#include "platform/errors/Exceptions.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <cstdio>

// Real second processes on one data folder: this test program started again, running only the
// worker below, told what to do through its environment (in ordinary runs the worker does
// nothing).
namespace {

using dbtest::DbFixture;

constexpr int kIncrements = 40;

db::TableDef counterDef()
{
    db::TableDef def;
    def.name = "Counter";
    def.fields = {{.name = "Key", .size = 5}, {.name = "Value", .type = db::FieldType::Integer}};
    def.indexes = {{.fields = "Key", .primary = true}};
    return def;
}

TEST(DbChildProcess, Worker)
{
    if (qEnvironmentVariableIsEmpty("KES_DB_DIR"))
        return;
    db::Database db;
    db.setDirectory(qEnvironmentVariable("KES_DB_DIR"));
    db.connect();
    db::Table counter(db, "Counter");
    counter.open();
    if (qEnvironmentVariable("KES_DB_MODE") == QLatin1String("crash")) {
        db.startTransaction();
        for (int i = 0; i < 500; ++i)
            counter.appendRecord({QStringLiteral("c%1").arg(i), i});
        std::printf("ready\n");
        std::fflush(stdout);
        QThread::sleep(60); // killed here, in the middle of the transaction
        return;
    }
    for (int done = 0; done < kIncrements;) {
        try {
            counter.findKey({"k"});
            counter.edit();
            counter.fieldByName("Value").setAsInteger(counter.fieldByName("Value").asInteger() + 1);
            counter.post();
            ++done;
        } catch (const err::EngineError &e) {
            counter.cancel();
            ASSERT_TRUE(e.code() == db::RecordChanged || e.code() == db::Locked) << e.code();
        }
    }
}

class TwoProcesses : public DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        db::createTable(db, counterDef());
        db::Table counter(db, "Counter");
        counter.open();
        counter.appendRecord({"k", 0});
    }

    void start(QProcess &child, const QString &mode)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KES_DB_DIR", dir.path());
        env.insert("KES_DB_MODE", mode);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=DbChildProcess.*"});
        ASSERT_TRUE(child.waitForStarted());
    }

    qint64 counterValue()
    {
        db::Table counter(db, "Counter");
        counter.open();
        counter.findKey({"k"});
        return counter.fieldByName("Value").asInteger();
    }
};

TEST_F(TwoProcesses, LoseNoUpdate)
{
    QProcess first, second;
    start(first, "increment");
    start(second, "increment");
    ASSERT_TRUE(first.waitForFinished(120000));
    ASSERT_TRUE(second.waitForFinished(120000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAll().toStdString();
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    EXPECT_EQ(counterValue(), 2 * kIncrements);
}

TEST_F(TwoProcesses, AKilledTransactionLeavesTheDataAsBefore)
{
    QProcess child;
    start(child, "crash");
    ASSERT_TRUE(child.waitForReadyRead(60000));
    while (!child.readAllStandardOutput().contains("ready"))
        ASSERT_TRUE(child.waitForReadyRead(60000));
    child.kill(); // SIGKILL
    ASSERT_TRUE(child.waitForFinished(10000));
    db.disconnect();
    db.connect(); // a hot journal is rolled back here
    EXPECT_EQ(db.damageCode(), 0);
    db::Table counter(db, "Counter");
    counter.open();
    EXPECT_EQ(counter.recordCount(), 1);
    EXPECT_EQ(counterValue(), 0);
}

} // namespace
