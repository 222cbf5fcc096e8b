#include "DbFixture.h"

#include "CaseName.h"
#include "platform/db/EngineCode.h"

#include <QFile>

namespace {

constexpr int kRows = 2000;

// Garbage over three pages in the middle of the file, its size unchanged.
void damagePages(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 pages = file.size() / 4096;
    for (qint64 page = pages / 2; page < pages / 2 + 3; ++page) {
        file.seek(page * 4096);
        file.write(QByteArray(4096, char(0xA5)));
    }
}

// How the file was last written before its damage, right after every connection closed.
struct DamageCase
{
    const char *name;
    bool byAnotherConnection;
};

class WholeFileCheck : public dbtest::DbFixture, public testing::WithParamInterface<DamageCase>
{
protected:
    void addRows(db::Database &database)
    {
        db::Table table(database, QStringLiteral("Classes"));
        table.open();
        database.startTransaction();
        for (int i = 0; i < kRows; ++i)
            table.appendRecord({QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0')),
                                QStringLiteral("Room %1").arg(i % 50), i});
        database.commit();
    }
};

// The check runs once per state of the file: a file that passed and was then written and
// damaged is checked again, whoever wrote it and however soon the damage followed.
TEST_P(WholeFileCheck, FindsDamageDoneAfterTheLastConnectionClosed)
{
    db::createTable(db, classesDef());
    if (GetParam().byAnotherConnection) {
        db::Database other;
        other.setDirectory(dir.path());
        other.connect();
        addRows(other);
    } else {
        addRows(db);
    }
    db.disconnect();
    damagePages(db.filePath());
    for (int connection = 0; connection < 2; ++connection) {
        db.connect();
        EXPECT_EQ(db.damageCode(), int(db::EngineCode::FileCorrupt)) << "connection " << connection;
        db.disconnect();
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, WholeFileCheck,
                         testing::Values(DamageCase {"this_connection", false},
                                         DamageCase {"another_connection", true}),
                         testing_support::CaseName());

} // namespace
