// A user's or a template's query cannot take the machine's memory: endless rows are stopped at
// the row or memory budget and a huge value at the value limit, with a message that says so,
// while the memory the process took stays near the budget.
#include "DbFixture.h"

#include "platform/db/Query.h"
#include "platform/db/TimeLimit.h"
#include "platform/errors/Exceptions.h"

#include <QFile>
#include <QRegularExpression>

using namespace dbtest;

namespace {

constexpr qint64 kBudgetMb = 32;

// The peak of the process's resident memory in kilobytes (since the last resetPeak()).
qint64 residentPeakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression peak(QStringLiteral("VmHWM:\\s*(\\d+) kB"));
    return peak.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
}

// Where the system allows it, starts the peak afresh at the present resident size.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

const char *const kEndless = "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) ";

struct LimitCase
{
    const char *name;
    QString sql;
    QString message;
};

class UserSqlLimits : public DbFixture, public ::testing::WithParamInterface<LimitCase>
{
};

} // namespace

TEST_P(UserSqlLimits, StopTheQueryWithTheMessageAndKeepTheMemoryBounded)
{
    db::setUserSqlTimeLimit(db, kUnreachableTimeLimitMs);
    db::setUserSqlBudget(db, 100000, kBudgetMb);
    db::Query query(db);
    query.setAccess(db::SqlAccess::ReadOnly);
    query.setSql(GetParam().sql);
    resetPeak();
    const qint64 before = residentPeakKb();
    QString message;
    try {
        query.open();
    } catch (const err::EngineError &e) {
        EXPECT_EQ(e.code(), db::TooLarge);
        message = e.message();
    }
    const qint64 grownMb = (residentPeakKb() - before) / 1024;
    EXPECT_EQ(message, GetParam().message);
    EXPECT_FALSE(query.active());
    // The rows held up to the budget, and the sanitizer's keeping of freed memory as much again.
    EXPECT_LT(grownMb, 4 * kBudgetMb);

    // The program's own SQL is not held to the value limit afterwards.
    db::Query own(db);
    own.setSql(QStringLiteral("SELECT length(zeroblob(20000000)) AS n"));
    own.open();
    EXPECT_EQ(own.field(0).asInteger(), 20000000);
}

INSTANTIATE_TEST_SUITE_P(
    Queries, UserSqlLimits,
    ::testing::Values(
        LimitCase {"EndlessWideRows",
                   QString::fromLatin1(kEndless)
                       + "SELECT n, printf('%.2000c', 'a') AS a, printf('%.2000c', 'b') AS b, "
                         "printf('%.2000c', 'c') AS c, printf('%.2000c', 'd') AS d FROM r",
                   "The query returned more than 32 MB and was stopped"},
        LimitCase {"EndlessNarrowRows", QString::fromLatin1(kEndless) + "SELECT n FROM r",
                   "The query returned more than 100000 rows and was stopped"},
        LimitCase {"HugeBlobs",
                   "SELECT zeroblob(500000000) AS a, zeroblob(500000000) AS b, "
                   "zeroblob(500000000) AS c, zeroblob(500000000) AS d, zeroblob(500000000) AS e, "
                   "zeroblob(500000000) AS f, zeroblob(500000000) AS g, zeroblob(500000000) AS h",
                   "The query made a value of more than 8 MB and was stopped"}),
    [](const auto &info) { return std::string(info.param.name); });

// SQL that the user runs on purpose reports its progress instead of stopping at the time limit,
// and ends at once when the progress says to stop: a query over one table, which is first tried
// in the form whose rows can be written back, is not run a second time.
TEST_F(DbFixture, ACancelledQueryEndsAtOnce)
{
    db::createTable(db, classesDef());
    {
        db::Table classes(db, QStringLiteral("Classes"));
        classes.open();
        addClasses(classes, {{"C1", "R1", 10}});
    }
    db::setUserSqlTimeLimit(db, 1);
    int reports = 0;
    const db::UserSqlProgress progress(db, [&reports] { return ++reports < 3; });
    db::Query query(db);
    query.setAccess(db::SqlAccess::ReadOnly);
    query.setSql(QStringLiteral("SELECT Class FROM Classes WHERE instr(printf('%.*c', 4000000, "
                                "'a'), printf('%.*c', 2000000, 'a') || 'b') >= 0"));
    try {
        query.open();
        ADD_FAILURE();
    } catch (const err::EngineError &e) {
        EXPECT_EQ(e.code(), db::Cancelled);
        EXPECT_EQ(e.message(), QStringLiteral("The SQL was cancelled"));
    }
    EXPECT_EQ(reports, 3);
}
