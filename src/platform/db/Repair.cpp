/*
 * Repairs a database file in one of two ways, holding the data folder exclusively throughout. If
 * the engine has recorded no damage and SQLite's integrity check passes, it recreates any index
 * the metadata lists but the file lacks, then rebuilds every index in one transaction. Otherwise
 * it first copies the damaged file into "Backup", then salvages every readable catalogue entry and
 * row into a new ".repair" file and reopens the database on that file. A RepairReport built along
 * the way is stored on the connection so that lastRepair can return it later.
 */
#include "platform/db/Repair.h"

#include "platform/db/Database.h"
#include "platform/db/EngineCode.h"
#include "platform/db/detail/Connection.h"
#include "platform/db/detail/Meta.h"
#include "platform/errors/Exceptions.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>

namespace db {

namespace {

// The check counts as passed only when it returns exactly one row reading "ok". Any other text, a
// second row, or an engine error while preparing or stepping means the file is damaged.
bool integrityOk(detail::Connection &conn)
{
    try {
        detail::Stmt check = conn.prepare(QStringLiteral("PRAGMA main.integrity_check"));
        return check.step() && check.columnText(0) == QLatin1String("ok") && !check.step();
    } catch (const err::EngineError &) {
        return false;
    }
}

void recreateMissingIndexes(Database &db, detail::Connection &conn)
{
    // Table names are gathered inside their own block, so the listing statement is finished before
    // the loop below runs its own queries.
    QStringList tables;
    {
        detail::Stmt stmt = conn.prepare(QStringLiteral("SELECT name FROM main._kes_tables"));
        while (stmt.step())
            tables << stmt.columnText(0);
    }
    for (const QString &name : tables) {
        // A name can remain in _kes_tables after its table has gone from the file; such names are
        // skipped because readTableDef would throw TableMissing for them.
        if (!tableExists(db, name))
            continue;
        TableDef def = readTableDef(db, name);
        std::vector<IndexDef> missing;
        for (const IndexDef &i : def.indexes) {
            detail::Stmt found
                = conn.prepare(QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE type = "
                                              "'index' AND name = ? COLLATE NOCASE"));
            // Each index is looked up by the SQL name createIndexSql gives it ("table$index"),
            // ignoring case.
            found.bindText(1, detail::indexSqlName(def.name, i.name));
            if (!found.step())
                missing.push_back(i);
        }
        // The definition is cut down to the absent indexes so that createIndexSql emits only
        // those. For example, if Orders lists ByDate and ByCustomer and only Orders$ByDate exists,
        // just ByCustomer is created.
        def.indexes = missing;
        for (const QString &sql : detail::createIndexSql(QString(), def.name, def))
            conn.exec(sql);
    }
}

// Owns a raw sqlite3 handle on the file being rebuilt and closes it on destruction, so it cannot
// be copied. A failed open or exec throws WriteError carrying SQLite's message; fail() is public
// so callers that use handle() directly report errors the same way.
class RawDb
{
public:
    explicit RawDb(const QString &path)
    {
        if (sqlite3_open(QFile::encodeName(path).constData(), &m_db) != SQLITE_OK)
            fail();
    }
    ~RawDb() { sqlite3_close(m_db); }
    RawDb(const RawDb &) = delete;
    RawDb &operator=(const RawDb &) = delete;
    void exec(const QString &sql)
    {
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            fail();
    }
    sqlite3 *handle() const { return m_db; }
    [[noreturn]] void fail() const
    {
        throw err::EngineError(EngineCode::WriteError,
                               QStringLiteral("Cannot write the repaired database: %1")
                                   .arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
    }

private:
    sqlite3 *m_db = nullptr;
};

// Copies the rows of `table` that can be read, walking up from the first row and then down
// from the last one, so a damaged stretch in the middle loses only what lies inside it.
void copyReadableRows(detail::Connection &conn, RawDb &target, const QString &table)
{
    // Column names come from the freshly created target table rather than from the damaged file.
    // The target was built from the same stored CREATE statement, so "rowid, *" on the source
    // yields values in this same order.
    const QString name = detail::quoted(table);
    QStringList names;
    {
        sqlite3_stmt *info = nullptr;
        sqlite3_prepare_v2(target.handle(),
                           QStringLiteral("SELECT name FROM pragma_table_info(%1)")
                               .arg(detail::sqlLiteral(SqlValue::text(table)))
                               .toUtf8()
                               .constData(),
                           -1, &info, nullptr);
        while (info && sqlite3_step(info) == SQLITE_ROW)
            names << detail::quoted(
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info, 0))));
        sqlite3_finalize(info);
    }
    const int columns = int(names.size());
    // One placeholder more than there are columns, because the rowid is bound first: three columns
    // give "?,?,?,?".
    const QStringList marks(columns + 1, QStringLiteral("?"));
    // OR IGNORE means a row that breaks a constraint of the new table is skipped without ending
    // the copy.
    const QString insertSql = QStringLiteral("INSERT OR IGNORE INTO %1 (rowid, %2) VALUES (%3)");
    sqlite3_stmt *insert = nullptr;
    if (sqlite3_prepare_v2(
            target.handle(),
            insertSql.arg(name, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
                .toUtf8()
                .constData(),
            -1, &insert, nullptr)
        != SQLITE_OK)
        target.fail();
    // Holds the last rowid reached going up. For example, if the upward pass reads rowids 1 to 40
    // and then stops at damage, the downward pass reads from the last row down to 41, and only the
    // damaged stretch between them is lost.
    qint64 highest = -1;
    for (const bool upward : {true, false}) {
        const QString sql = upward ? QStringLiteral("SELECT rowid, * FROM main.%1 ORDER BY rowid")
                                   : QStringLiteral("SELECT rowid, * FROM main.%1 WHERE rowid > ? "
                                                    "ORDER BY rowid DESC");
        sqlite3_stmt *read = nullptr;
        // A pass whose SELECT cannot be prepared is skipped, and the other pass still runs.
        if (sqlite3_prepare_v2(conn.handle(), sql.arg(name).toUtf8().constData(), -1, &read,
                               nullptr)
            != SQLITE_OK) {
            sqlite3_finalize(read);
            continue;
        }
        if (!upward)
            sqlite3_bind_int64(read, 1, highest);
        // Any result other than a row ends the pass, including the error raised where reading
        // meets damage.
        while (sqlite3_step(read) == SQLITE_ROW) {
            if (upward)
                highest = sqlite3_column_int64(read, 0);
            for (int i = 0; i <= columns; ++i)
                sqlite3_bind_value(insert, i + 1, sqlite3_column_value(read, i));
            // The insert's result is not checked, so one row that fails to insert does not stop
            // the others.
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(read);
    }
    sqlite3_finalize(insert);
}

// The rows of `table` that the damaged file still counts: SQLite counts the entries of the
// table's smallest index, else (NOT INDEXED) those of the table itself; the larger count that
// succeeds, or -1 when neither can be read.
qint64 countedRows(detail::Connection &conn, const QString &table)
{
    qint64 best = -1;
    for (const QString &way : {QString(), QStringLiteral(" NOT INDEXED")}) {
        try {
            detail::Stmt count = conn.prepare(
                QStringLiteral("SELECT count(*) FROM main.%1%2").arg(detail::quoted(table), way));
            if (count.step())
                best = std::max(best, count.columnInt(0));
        } catch (const err::EngineError &) {
            // This way through the file meets the damage; the other may not.
        }
    }
    return best;
}

// Counts the rows in the rebuilt table. It gives 0 when the count cannot be prepared or stepped.
qint64 rowsIn(RawDb &target, const QString &table)
{
    sqlite3_stmt *count = nullptr;
    qint64 rows = 0;
    if (sqlite3_prepare_v2(target.handle(),
                           QStringLiteral("SELECT count(*) FROM %1")
                               .arg(detail::quoted(table))
                               .toUtf8()
                               .constData(),
                           -1, &count, nullptr)
            == SQLITE_OK
        && sqlite3_step(count) == SQLITE_ROW)
        rows = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
    return rows;
}

// Keeps the damaged file in the data folder's "Backup" folder before anything is rebuilt.
QString keepOriginal(const Database &db)
{
    const QDir folder(QDir(db.directory()).filePath(QStringLiteral("Backup")));
    // The name carries the current time to the second. An older copy with the same name is removed
    // first, because QFile::copy does not overwrite an existing file.
    const QString copy = folder.filePath(
        QStringLiteral("Kesdat-damaged-%1.db")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss"))));
    if (!folder.mkpath(QStringLiteral(".")) || (QFile::exists(copy) && !QFile::remove(copy))
        || !QFile::copy(db.filePath(), copy))
        throw err::EngineError(EngineCode::WriteError,
                               QStringLiteral("Cannot keep a copy of the damaged database as "
                                              "'%1'; nothing was repaired")
                                   .arg(copy));
    return copy;
}

// Builds a new database file from everything of the damaged one that can still be read, returns
// its path and fills the row counts of `report`.
QString salvage(Database &db, detail::Connection &conn, RepairReport &report)
{
    // One entry of the damaged file's catalogue, kept together with the SQL that recreates it.
    struct Entry
    {
        QString type, name, sql;
    };
    std::vector<Entry> catalogue;
    try {
        // Lets SQLite read a file shorter than its header says, as far as it goes.
        conn.exec(QStringLiteral("PRAGMA writable_schema = ON"));
        // Sorting on type = 'index' puts every index after the tables, so each index is built only
        // once its table's rows are in. Entries without SQL and SQLite's own "sqlite_" objects are
        // left out.
        detail::Stmt stmt = conn.prepare(QStringLiteral(
            "SELECT type, name, sql FROM main.sqlite_master WHERE sql IS NOT NULL AND "
            "name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY type = 'index'"));
        while (stmt.step())
            catalogue.push_back({stmt.columnText(0), stmt.columnText(1), stmt.columnText(2)});
    } catch (const err::EngineError &e) {
        throw err::EngineError(e.code(),
                               QStringLiteral("The database file '%1' is damaged "
                                              "beyond repair: %2")
                                   .arg(db.filePath(), e.message()));
    }
    // The report covers only user tables; the "_kes_" metadata tables are still rebuilt and copied
    // below.
    for (const Entry &e : catalogue)
        if (e.type == QLatin1String("table") && !e.name.startsWith(QLatin1String("_kes_")))
            report.tables.push_back({e.name, countedRows(conn, e.name), 0});
    // The rebuilt file sits beside the original. A leftover from an earlier attempt is removed, so
    // the CREATE statements start from an empty file.
    const QString path = db.filePath() + QStringLiteral(".repair");
    QFile::remove(path);
    {
        RawDb target(path);
        // The target is a new file, so it runs without a journal, and all its tables and rows go
        // in one transaction.
        target.exec(QStringLiteral("PRAGMA journal_mode=OFF; BEGIN"));
        for (const Entry &e : catalogue) {
            if (e.type == QLatin1String("table")) {
                target.exec(e.sql);
                copyReadableRows(conn, target, e.name);
            } else {
                // A unique index that the readable rows break is left out rather than losing
                // rows; opening its table then reports the index.
                sqlite3_exec(target.handle(), e.sql.toUtf8().constData(), nullptr, nullptr,
                             nullptr);
            }
        }
        // The transaction is committed before VACUUM, because VACUUM cannot run inside a
        // transaction.
        target.exec(QStringLiteral("COMMIT; PRAGMA synchronous=FULL; VACUUM"));
        // Row counts are taken while the target is still open; the handle is closed at the end of
        // this block, before the path is handed back.
        for (TableRows &rows : report.tables)
            rows.after = rowsIn(target, rows.table);
    }
    return path;
}

} // namespace

void repairDatabase(Database &db)
{
    ExclusiveAccess exclusive(db);
    detail::Connection &conn = db.connection();
    // Cached statements are dropped before the repair touches tables or indexes.
    conn.clearCache();
    RepairReport report;
    // On this path the report stays empty, with no originalCopy and no tables, which marks a
    // repair that lost nothing.
    if (db.damageCode() == 0 && integrityOk(conn)) {
        Transaction transaction(db);
        recreateMissingIndexes(db, conn);
        conn.exec(QStringLiteral("REINDEX"));
        transaction.commit();
        conn.repairReport = report;
        return;
    }
    // The copy is made before salvage. If it fails, the exception stops the repair before any
    // rebuilding starts.
    report.originalCopy = keepOriginal(db);
    db.reopen(salvage(db, conn, report));
    // After the reopen, the report is stored through db.connection() fetched again, not through
    // conn.
    db.connection().repairReport = report;
}

const RepairReport &lastRepair(const Database &db)
{
    return db.connection().repairReport;
}

} // namespace db
