// The table engine against raw SQLite doing the same steps in the same run, on 100,000 rows;
// and the opening of a 1,000,000-row table against reading all of its rows.

#include "BenchSupport.h"

#include "platform/db/Database.h"
#include "platform/db/DelimitedText.h"
#include "platform/db/Schema.h"
#include "platform/db/Table.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

namespace {

// Row count of the Classes table on both sides, with keys C0000000 to C0099999.
constexpr int kRows = 100000;
// Rooms cycle by row number, so each room holds kRows / kRooms = 2,000 rows for the range walks.
constexpr int kRooms = 50;
constexpr int kFinds = 20000;
constexpr int kBigRows = 1000000;

// The same columns and indexes as the SQL in Raw::create: a unique key on Class, and a
// Room-then-StartDate index named RoomDate that the range walk selects.
db::TableDef classesDef(const QString &name)
{
    db::TableDef def;
    def.name = name;
    def.fields = {{.name = "Class", .size = 15, .required = true},
                  {.name = "Room", .size = 10},
                  {.name = "Capacity", .type = db::FieldType::Integer},
                  {.name = "StartTime", .type = db::FieldType::Time},
                  {.name = "StartDate", .type = db::FieldType::Date}};
    def.indexes
        = {{.fields = "Class", .primary = true}, {.name = "RoomDate", .fields = "Room;StartDate"}};
    return def;
}

QString keyOf(int i)
{
    // Padding to seven digits makes text order follow numeric order for every row number up to
    // kBigRows. Example: 42 gives "C0000042".
    return QStringLiteral("C%1").arg(i, 7, 10, QLatin1Char('0'));
}

QString roomOf(int i)
{
    // Example: row 123 gives "R23".
    return QStringLiteral("R%1").arg(i % kRooms);
}

// Raw SQLite on its own file, the straightforward version of each step.
class Raw
{
public:
    explicit Raw(const QString &path)
    {
        sqlite3_open(QFile::encodeName(path).constData(), &m_db);
        // Journal mode and sync level are set right after opening, so every later transaction on
        // this file runs under them.
        exec("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL");
    }
    ~Raw() { sqlite3_close(m_db); }
    void exec(const char *sql) { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
        return stmt;
    }
    static void bindText(sqlite3_stmt *stmt, int i, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes. This is needed because utf8 is destroyed
        // when bindText returns.
        sqlite3_bind_text(stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    static QString text(sqlite3_stmt *stmt, int i)
    {
        // The byte count gives the length, so the UTF-8 text is read exactly as stored.
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                                 sqlite3_column_bytes(stmt, i));
    }

    void create(const char *table)
    {
        // Every %1 is replaced, so one name sets the table and both index names, e.g. Classes_pk
        // and Classes_rd.
        exec(QStringLiteral("DROP TABLE IF EXISTS %1; CREATE TABLE %1 (Class TEXT, Room TEXT, "
                            "Capacity INTEGER, StartTime TEXT, StartDate TEXT); CREATE UNIQUE "
                            "INDEX %1_pk ON %1 (Class); CREATE INDEX %1_rd ON %1 (Room, StartDate)")
                 .arg(QLatin1String(table))
                 .toUtf8()
                 .constData());
    }

    void append(const char *table, int rows)
    {
        // One transaction around every insert, matching appendOurs on the engine side.
        exec("BEGIN");
        sqlite3_stmt *insert = prepare(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?)")
                                           .arg(QLatin1String(table))
                                           .toUtf8());
        // Same values as appendOurs: capacity i % 40, start hour 8 to 17, and a start date cycling
        // through 365 days.
        for (int i = 0; i < rows; ++i) {
            bindText(insert, 1, keyOf(i));
            bindText(insert, 2, roomOf(i));
            sqlite3_bind_int64(insert, 3, i % 40);
            // Time and date go through the table engine's storage converters, so both sides store
            // the same text.
            bindText(insert, 4, db::timeToStorage(QTime(8 + i % 10, 0)));
            bindText(insert, 5, db::dateToStorage(QDate(2024, 1, 1).addDays(i % 365)));
            sqlite3_step(insert);
            // Reset lets the same prepared insert run again for the next row; the next row's binds
            // replace the old values.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        exec("COMMIT");
    }

    // Steps through every row, adding text lengths and the integer column into a sum that is then
    // used, so the reads can't be skipped. It resets at the end so the caller can step the
    // statement again.
    qint64 walk(sqlite3_stmt *stmt)
    {
        qint64 sum = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            sum += text(stmt, 0).size() + text(stmt, 1).size() + sqlite3_column_int64(stmt, 2);
            sum += text(stmt, 3).size() + text(stmt, 4).size();
        }
        sqlite3_reset(stmt);
        return sum;
    }

    sqlite3 *m_db = nullptr;
};

// The same sum as Raw::walk, taken over the engine's cursor from first to eof.
qint64 walkTable(db::Table &t)
{
    qint64 sum = 0;
    for (t.first(); !t.eof(); t.next()) {
        sum += t.field(0).asString().size() + t.field(1).asString().size() + t.field(2).asInteger();
        sum += t.field(3).asString().size() + t.field(4).asString().size();
    }
    return sum;
}

void appendOurs(db::Database &db, db::Table &t, int rows)
{
    db.startTransaction();
    for (int i = 0; i < rows; ++i)
        t.appendRecord({keyOf(i), roomOf(i), i % 40, QTime(8 + i % 10, 0),
                        QDate(2024, 1, 1).addDays(i % 365)});
    db.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    db::Database db;
    db.setDirectory(dir.path());
    db.connect();
    Raw raw(dir.filePath("raw.db"));
    // Every result is added into this volatile, so the compiler must keep the work that produces
    // it.
    volatile qint64 sink = 0;

    std::printf("Table engine against raw SQLite, %d rows\n", kRows);
    // Each repetition deletes and recreates Classes, so every timed run appends into an empty
    // table. raw.create drops its table the same way.
    const double appendOursTime = bench::secondsOf(
        [&] {
            if (db::tableExists(db, "Classes"))
                db::deleteTable(db, "Classes");
            db::createTable(db, classesDef("Classes"));
            db::Table t(db, "Classes");
            t.open();
            appendOurs(db, t, kRows);
        },
        2);
    const double appendRaw = bench::secondsOf(
        [&] {
            raw.create("Classes");
            raw.append("Classes", kRows);
        },
        2);
    bench::printRatio("bulk append in one transaction", appendOursTime, appendRaw);

    // A fresh cursor on the table left by the last append run.
    db::Table t(db, "Classes");
    t.open();
    sqlite3_stmt *all = raw.prepare("SELECT * FROM Classes ORDER BY Class");
    bench::printRatio("full cursor walk", bench::secondsOf([&] { sink = sink + walkTable(t); }),
                      bench::secondsOf([&] { sink = sink + raw.walk(all); }));
    sqlite3_finalize(all);

    std::vector<int> keys(kFinds);
    // bounded(kRows) gives 0 to kRows - 1, so every key exists. The same list serves both sides.
    for (int &k : keys)
        k = int(QRandomGenerator::global()->bounded(kRows));
    sqlite3_stmt *find = raw.prepare("SELECT * FROM Classes WHERE Class = ?");
    bench::printRatio("find by key", bench::secondsOf([&] {
                          for (int k : keys)
                              if (t.findKey({keyOf(k)}))
                                  sink = sink + t.field(2).asInteger();
                      }),
                      bench::secondsOf([&] {
                          for (int k : keys) {
                              Raw::bindText(find, 1, keyOf(k));
                              if (sqlite3_step(find) == SQLITE_ROW)
                                  sink = sink + sqlite3_column_int64(find, 2);
                              // Reset before the next bind, so each find starts from a fresh
                              // query.
                              sqlite3_reset(find);
                          }
                      }));
    sqlite3_finalize(find);

    // Switching the cursor to RoomDate lets setRange select one room's rows.
    t.setIndexName("RoomDate");
    sqlite3_stmt *range
        = raw.prepare("SELECT * FROM Classes WHERE Room = ? ORDER BY Room, StartDate, rowid");
    bench::printRatio("range walks (every room)", bench::secondsOf([&] {
                          for (int r = 0; r < kRooms; ++r) {
                              t.setRange({roomOf(r)}, {roomOf(r)});
                              sink = sink + walkTable(t);
                          }
                          // The range is cancelled after the last room, before the cursor's index
                          // is cleared for the export.
                          t.cancelRange();
                      }),
                      bench::secondsOf([&] {
                          for (int r = 0; r < kRooms; ++r) {
                              Raw::bindText(range, 1, roomOf(r));
                              sink = sink + raw.walk(range);
                          }
                      }));
    sqlite3_finalize(range);
    t.setIndexName(QString());

    const QString oursCsv = dir.filePath("ours.csv");
    const QString rawCsv = dir.filePath("raw.csv");
    db::DelimitedFormat format;
    const double exportOurs = bench::secondsOf([&] { db::exportDelimited(t, oursCsv, format); });
    const double exportRaw = bench::secondsOf([&] {
        QFile file(rawCsv);
        // Truncate makes every repetition rewrite the file from empty.
        file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
        QTextStream out(&file);
        sqlite3_stmt *stmt = raw.prepare("SELECT * FROM Classes ORDER BY Class");
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList values;
            for (int i = 0; i < 5; ++i)
                values << Raw::text(stmt, i);
            // A plain comma join with no quoting or escaping.
            out << values.join(QLatin1Char(',')) << '\n';
        }
        sqlite3_finalize(stmt);
    });
    bench::printRatio("delimited export", exportOurs, exportRaw);

    // The cursor is closed before DELETE empties the table; importDelimited then refills it from
    // the engine's own export.
    const double importOurs = bench::secondsOf(
        [&] {
            t.close();
            db.execute("DELETE FROM Classes");
            db::importDelimited(t, oursCsv, format);
        },
        2);
    const double importRaw = bench::secondsOf(
        [&] {
            // Delete and BEGIN run in one exec; the import runs inside the transaction committed
            // after the loop.
            raw.exec("DELETE FROM Classes; BEGIN");
            QFile file(rawCsv);
            file.open(QIODevice::ReadOnly | QIODevice::Text);
            QTextStream in(&file);
            sqlite3_stmt *insert = raw.prepare("INSERT INTO Classes VALUES (?, ?, ?, ?, ?)");
            while (!in.atEnd()) {
                // The split reverses the export's join. value() yields an empty string for a
                // missing field, so a short line still binds all five parameters.
                const QStringList values = in.readLine().split(QLatin1Char(','));
                for (int i = 0; i < 5; ++i) {
                    // Column 2, Capacity, is bound as an integer and the others as text, following
                    // the raw table's column types.
                    if (i == 2)
                        sqlite3_bind_int64(insert, 3, values.value(i).toLongLong());
                    else
                        Raw::bindText(insert, i + 1, values.value(i));
                }
                sqlite3_step(insert);
                sqlite3_reset(insert);
            }
            sqlite3_finalize(insert);
            raw.exec("COMMIT");
        },
        2);
    bench::printRatio("delimited import", importOurs, importRaw);

    std::printf("\nOpening a table of 1,000,000 rows against reading all of them\n");
    db::createTable(db, classesDef("Big"));
    {
        db::Table big(db, "Big");
        big.open();
        appendOurs(db, big, kBigRows);
    }
    // Opens the table and reads only the first row's key. The full walk below opens and reads all
    // million rows, and the ratio compares the two.
    const double open = bench::secondsOf([&] {
        db::Table big(db, "Big");
        big.open();
        sink = sink + big.field(0).asString().size();
    });
    const double readAll = bench::secondsOf(
        [&] {
            db::Table big(db, "Big");
            big.open();
            sink = sink + walkTable(big);
        },
        1);
    bench::printRatio("open (against reading all rows)", open, readAll);
    return 0;
}
