#include "db/DbFixture.h"

#include "platform/db/EngineCode.h"
#include "platform/errors/Exceptions.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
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

constexpr int kExclusiveRequests = 300;

// Waits until the parent creates the file `name` in the data folder.
void waitForSignal(const QString &name)
{
    const QString path = qEnvironmentVariable("KES_DB_DIR") + QLatin1Char('/') + name;
    while (!QFileInfo::exists(path))
        QThread::usleep(200);
}

// Connected, asks for exclusive access many times as soon as the parent says "go", prints how
// many requests were granted and stays connected until the parent says "stop".
void askForExclusiveAccess(db::Database &db)
{
    std::printf("ready\n");
    std::fflush(stdout);
    waitForSignal(QStringLiteral("go"));
    int granted = 0;
    for (int i = 0; i < kExclusiveRequests; ++i) {
        try {
            db::ExclusiveAccess exclusive(db);
            ++granted;
        } catch (const err::EngineError &e) {
            ASSERT_EQ(e.code(), db::InUse);
        }
    }
    std::printf("granted %d\n", granted);
    std::fflush(stdout);
    waitForSignal(QStringLiteral("stop"));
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
    if (qEnvironmentVariable("KES_DB_MODE") == QLatin1String("exclusive")) {
        askForExclusiveAccess(db);
        return;
    }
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

// Reads the child's output until a line holding `word` has come; returns that line.
QString awaitLine(QProcess &child, const QString &word)
{
    while (true) {
        while (child.canReadLine()) {
            const QString line = QString::fromUtf8(child.readLine()).trimmed();
            if (line.contains(word))
                return line;
        }
        if (!child.waitForReadyRead(60000))
            return {};
    }
}

TEST_F(TwoProcesses, ExclusiveAccessIsNeverGrantedWhileTheOtherCopyIsConnected)
{
    db.disconnect();
    QProcess first, second;
    start(first, "exclusive");
    start(second, "exclusive");
    ASSERT_FALSE(awaitLine(first, "ready").isEmpty());
    ASSERT_FALSE(awaitLine(second, "ready").isEmpty());
    QFile(dir.filePath("go")).open(QIODevice::WriteOnly);
    EXPECT_EQ(awaitLine(first, "granted"), QStringLiteral("granted 0"));
    EXPECT_EQ(awaitLine(second, "granted"), QStringLiteral("granted 0"));

    // Both copies still hold their shared lock after all those refusals.
    db.connect();
    EXPECT_THROW(db::ExclusiveAccess {db}, err::EngineError);
    db.disconnect();

    QFile(dir.filePath("stop")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(first.waitForFinished(60000));
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAll().toStdString();
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    db.connect();
    EXPECT_NO_THROW(db::ExclusiveAccess {db});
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
