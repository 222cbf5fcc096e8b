/*
 * Manages the one connection to the folder's SQLite file. Connecting takes the shared folder lock
 * and hands it to a new Connection, attaches an in-memory schema, then reads the format version
 * and checks the whole file, recording a damage code instead of failing so that tables can report
 * the damage later. Transactions map to BEGIN IMMEDIATE, BEGIN or COMMIT, or to a fixed-name
 * savepoint when one is already open; every rollback makes the registered data sets resync.
 * ExclusiveAccess turns the shared lock exclusive for restore, optimize and upgrade, and turns it
 * back to shared when it ends. On disconnect, the data version recorded at the check decides
 * whether the file's pass is remembered or forgotten.
 */
#include "platform/db/Database.h"

#include "platform/db/DataSet.h"
#include "platform/db/EngineCode.h"
#include "platform/db/TimeLimit.h"
#include "platform/db/detail/CheckedFiles.h"
#include "platform/db/detail/Connection.h"
#include "platform/db/detail/Meta.h"
#include "platform/errors/Exceptions.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace db {

namespace {

// The version upgradeFormat writes; readFormat creates the main meta tables only when the file
// already holds this version.
constexpr int kFormatVersion = 1;
// Milliseconds to wait for the shared folder lock, both at connect and when ExclusiveAccess gives
// its exclusive hold back.
constexpr int kLockTimeoutMs = 10000;
// The savepoint of a transaction inside another; SQLite pairs equal names innermost first.
const QString kSavepoint = QStringLiteral("kes_nested");

[[noreturn]] void notConnected()
{
    throw err::EngineError(EngineCode::CannotOpen, QStringLiteral("The database is not connected"));
}

// SQLite's data_version changes when another connection commits, not when this one does, so
// comparing two readings shows foreign writes.
qint64 dataVersionOf(detail::Connection &conn)
{
    detail::Stmt version = conn.prepare(QStringLiteral("PRAGMA main.data_version"));
    version.step();
    return version.columnInt(0);
}

// True when the file at `path` passes SQLite's check of every page, or passed it before and has
// not been written since; records on `conn` the data version the check stands for.
bool passesWholeFileCheck(detail::Connection &conn, const QString &path)
{
    // Without a stamp the quick check always runs, and a pass is not remembered.
    const std::optional<detail::FileStamp> stamp = detail::stampOf(path);
    const qint64 version = dataVersionOf(conn);
    if (!stamp || !detail::passedCheck(path, *stamp)) {
        detail::Stmt check = conn.prepare(QStringLiteral("PRAGMA main.quick_check"));
        if (!check.step() || check.columnText(0) != QLatin1String("ok")) {
            detail::forgetPassed(path);
            return false;
        }
        if (stamp)
            detail::rememberPassed(path, *stamp);
    }
    // Recorded whether the check ran or was skipped, so onlyOwnWritesSinceCheck compares against
    // the version seen at this open.
    conn.checkedDataVersion = version;
    return true;
}

} // namespace

Database::Database() = default;

Database::~Database()
{
    disconnect();
}

void Database::setDirectory(const QString &folder)
{
    if (isConnected())
        throw err::EngineError(EngineCode::SqlError,
                               QStringLiteral("The folder cannot change while connected"));
    m_directory = folder;
}

QString Database::filePath() const
{
    return QDir(m_directory).filePath(kDatabaseFileName);
}

void Database::connect()
{
    if (isConnected())
        return;
    if (m_directory.isEmpty() || !QFileInfo(m_directory).isDir())
        throw err::EngineError(
            EngineCode::CannotOpen,
            QStringLiteral("The data folder '%1' does not exist").arg(m_directory));
    FolderLock lock;
    lock.acquireShared(QDir(m_directory).filePath(kLockFileName), kLockTimeoutMs);
    openConnection(lock);
}

void Database::openConnection(FolderLock &lock)
{
    auto conn = std::make_unique<detail::Connection>(filePath());
    conn->directory = m_directory;
    conn->tablesPassword = m_password;
    conn->lock.takeOver(lock);
    m_conn = std::move(conn);
    // readFormat resets m_damageCode, so an attach error is kept aside and applied only when
    // readFormat finds no damage of its own.
    int attachDamage = 0;
    try {
        m_conn->exec(QStringLiteral("ATTACH DATABASE ':memory:' AS %1").arg(kMemorySchema));
        detail::ensureMetaTables(*m_conn, kMemorySchema);
    } catch (const err::EngineError &e) {
        // A damaged main file can refuse the attachment; the repair opens the connection again.
        if (e.code() == EngineCode::Locked || e.code() == EngineCode::CannotOpen)
            throw;
        attachDamage = e.code();
    }
    readFormat();
    if (m_damageCode == 0)
        m_damageCode = attachDamage;
}

void Database::readFormat()
{
    m_damageCode = 0;
    try {
        detail::Connection &conn = *m_conn;
        // The rollback journal with full sync makes COMMIT flush the data to disk.
        conn.exec(QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; "
                                 "PRAGMA foreign_keys=OFF"));
        m_formatVersion = detail::readFormatVersion(conn);
        // An older file gets its meta tables only through upgradeFormat.
        if (m_formatVersion == kFormatVersion)
            detail::ensureMetaTables(conn, QString());
        detail::refreshSecretTables(conn);
        // Damage anywhere in the file shows when the first table opens, where the opening
        // routine can repair it, rather than in the middle of later work.
        if (!passesWholeFileCheck(conn, filePath()))
            m_damageCode = EngineCode::FileCorrupt;
    } catch (const err::EngineError &e) {
        // Locked and CannotOpen mean the folder cannot be used right now, not that the file is
        // damaged, so they reach the caller.
        if (e.code() == EngineCode::Locked || e.code() == EngineCode::CannotOpen)
            throw;
        detail::forgetPassed(filePath());
        // A generic SQL error while reading the format counts as a corrupt file; any other engine
        // code is kept as the damage code.
        m_damageCode = e.code() == EngineCode::SqlError ? int(EngineCode::FileCorrupt) : e.code();
    }
}

void Database::disconnect()
{
    if (!m_conn)
        return;
    // Data sets close while the connection still exists, before the rollback and the reset.
    closeDataSets();
    if (inTransaction())
        m_conn->exec(QStringLiteral("ROLLBACK"));
    // Read before the reset, since it asks the connection for the data version.
    const bool onlyOwnWrites = onlyOwnWritesSinceCheck();
    m_conn.reset();
    if (onlyOwnWrites)
        detail::rememberOwnWrites(filePath());
    else
        detail::forgetPassed(filePath());
}

bool Database::onlyOwnWritesSinceCheck() const
{
    try {
        // Example: version 7 recorded at the check and 7 at disconnect means only this connection
        // wrote, so the pass is kept; 8 means another copy committed, so it is forgotten. An unset
        // recorded version or any damage gives false.
        return m_conn->checkedDataVersion && damageCode() == 0
            && dataVersionOf(*m_conn) == *m_conn->checkedDataVersion;
    } catch (const err::EngineError &) {
        return false;
    }
}

void Database::closeDataSets()
{
    // Iterates over a copy, so the list may change while each set closes.
    const std::vector<DataSet *> sets = m_conn->openDataSets;
    for (DataSet *set : sets)
        set->close();
    m_conn->openDataSets.clear();
}

void Database::reopen(const QString &replacement)
{
    closeDataSets();
    FolderLock lock;
    // The lock leaves the connection before it is destroyed, so the folder stays locked while the
    // file is swapped and reopened.
    lock.takeOver(m_conn->lock);
    m_conn.reset();
    if (!replacement.isEmpty()) {
        // The old file's journal belongs to the file being replaced.
        QFile::remove(filePath() + QStringLiteral("-journal"));
        QFile::remove(filePath());
        if (!QFile::rename(replacement, filePath()))
            throw err::EngineError(
                EngineCode::WriteError,
                QStringLiteral("Cannot put the repaired file in place of '%1'").arg(filePath()));
    }
    openConnection(lock);
}

void Database::setTablesPassword(const QString &password)
{
    m_password = password;
    if (m_conn) {
        m_conn->tablesPassword = password;
        // Dropping the cached column key keeps a key made from the former password from being
        // used.
        m_conn->columnKey.clear();
    }
}

void Database::startTransaction()
{
    connection().exec(QStringLiteral("BEGIN IMMEDIATE"));
}

void Database::commit()
{
    connection().exec(QStringLiteral("COMMIT"));
}

void Database::rollback()
{
    detail::Connection &conn = connection();
    // With autocommit on there is no open transaction to roll back, so ROLLBACK would fail; the
    // data sets resync either way.
    if (!sqlite3_get_autocommit(conn.handle()))
        conn.exec(QStringLiteral("ROLLBACK"));
    resyncDataSets();
}

void Database::resyncDataSets()
{
    const std::vector<DataSet *> sets = connection().openDataSets;
    for (DataSet *set : sets)
        set->resync();
}

bool Database::inTransaction() const
{
    // sqlite3_get_autocommit returns 0 while a transaction is open.
    return m_conn && !sqlite3_get_autocommit(m_conn->handle());
}

void Database::execute(const QString &sql)
{
    connection().exec(sql);
}

qint64 Database::dataVersion() const
{
    return dataVersionOf(connection());
}

int Database::damageCode() const
{
    // Damage found while connecting comes first; otherwise the code the connection itself recorded
    // is reported.
    if (m_damageCode != 0 || !m_conn)
        return m_damageCode;
    return m_conn->damage;
}

int Database::currentFormatVersion()
{
    return kFormatVersion;
}

void Database::upgradeFormat()
{
    // The transaction, declared later, is destroyed first, so its commit or rollback ends before
    // the lock goes back to shared.
    ExclusiveAccess exclusive(*this);
    detail::Connection &conn = connection();
    Transaction transaction(*this);
    detail::ensureMetaTables(conn, QString());
    detail::writeFormatVersion(conn, kFormatVersion);
    transaction.commit();
    m_formatVersion = kFormatVersion;
}

void Database::snapshotTo(const QString &path) const
{
    detail::Connection &conn = connection();
    detail::Stmt stmt = conn.prepare(QStringLiteral("VACUUM main INTO ?"));
    stmt.bindText(1, path);
    stmt.step();
}

namespace {

// True when `source` passes SQLite's full integrity check and holds tables.
bool isSound(sqlite3 *source)
{
    sqlite3_stmt *stmt = nullptr;
    const char *sql = "SELECT (SELECT count(*) FROM sqlite_master WHERE type = 'table') > 0 AND "
                      "(SELECT group_concat(integrity_check) FROM pragma_integrity_check) = 'ok'";
    // group_concat joins every row of the integrity check, so any reported problem makes the text
    // differ from 'ok'; a failed prepare or step gives false.
    bool sound = sqlite3_prepare_v2(source, sql, -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 0) == 1;
    sqlite3_finalize(stmt);
    return sound;
}

} // namespace

void Database::restoreFrom(const QString &path)
{
    ExclusiveAccess exclusive(*this);
    // Exactly the file given is checked, read-only and never created: a file that is missing,
    // is not a database, is damaged or holds no tables replaces nothing.
    sqlite3 *source = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &source, SQLITE_OPEN_READONLY,
                             nullptr);
    if (rc != SQLITE_OK || !isSound(source)) {
        // Called on failure as well, since sqlite3_open_v2 can return a handle even when it fails,
        // and closing a null handle does nothing.
        sqlite3_close(source);
        throw err::EngineError(EngineCode::FileCorrupt,
                               QStringLiteral("'%1' is not a sound database").arg(path));
    }
    closeDataSets();
    detail::Connection &conn = connection();
    // Cached statements are dropped before the backup overwrites the pages they were prepared
    // against.
    conn.clearCache();
    sqlite3_backup *backup = sqlite3_backup_init(conn.handle(), "main", source, "main");
    if (!backup) {
        sqlite3_close(source);
        conn.fail(sqlite3_errcode(conn.handle()));
    }
    // A page count of -1 copies the whole source in one step; only SQLITE_DONE means it finished.
    rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    sqlite3_close(source);
    if (rc != SQLITE_DONE)
        conn.fail(rc);
    // The contents changed, so the format version and damage state are read again.
    readFormat();
}

void Database::optimize()
{
    ExclusiveAccess exclusive(*this);
    connection().clearCache();
    // Clearing the cache first means no cached statement stays open on the connection while VACUUM
    // rewrites the file.
    connection().exec(QStringLiteral("VACUUM main"));
}

detail::Connection &Database::connection() const
{
    if (!m_conn)
        notConnected();
    return *m_conn;
}

void Database::attach(DataSet *set)
{
    auto &sets = connection().openDataSets;
    // A set attached twice is listed once.
    if (std::find(sets.begin(), sets.end(), set) == sets.end())
        sets.push_back(set);
}

void Database::detach(DataSet *set)
{
    // After disconnect there is no list left to remove the set from.
    if (!m_conn)
        return;
    auto &sets = m_conn->openDataSets;
    sets.erase(std::remove(sets.begin(), sets.end(), set), sets.end());
}

void setUserSqlTimeLimit(Database &db, int ms)
{
    db.connection().userSqlLimitMs = ms;
}

void setUserSqlBudget(Database &db, qint64 rows, qint64 megabytes)
{
    db.connection().userSqlRowLimit = rows;
    db.connection().userSqlMegabyteLimit = megabytes;
}

UserSqlProgress::UserSqlProgress(Database &db, std::function<bool()> keepGoing)
    : m_db(db), m_previous(std::exchange(db.connection().userSqlProgress, std::move(keepGoing)))
{
}

UserSqlProgress::~UserSqlProgress()
{
    m_db.connection().userSqlProgress = std::move(m_previous);
}

Transaction::Transaction(Database &db, TransactionStart start)
    : m_db(db), m_nested(db.inTransaction())
{
    // A nested transaction becomes a savepoint; SQLite matches the shared name to the innermost
    // open savepoint.
    if (m_nested)
        m_db.execute(QStringLiteral("SAVEPOINT ") + kSavepoint);
    else if (start == TransactionStart::Deferred)
        m_db.execute(QStringLiteral("BEGIN"));
    else
        m_db.startTransaction();
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        if (!m_nested) {
            m_db.rollback();
            return;
        }
        // ROLLBACK TO undoes only the savepoint's work and leaves it open, so RELEASE then ends
        // it; rollback() would end the outer transaction as well.
        m_db.execute(QStringLiteral("ROLLBACK TO %1; RELEASE %1").arg(kSavepoint));
        m_db.resyncDataSets();
    } catch (...) {
        // A rollback that fails leaves SQLite's own journal to undo the work at the next open.
    }
}

void Transaction::commit()
{
    if (m_nested)
        m_db.execute(QStringLiteral("RELEASE ") + kSavepoint);
    else
        m_db.commit();
    // Set only after the commit succeeds, so when the commit throws the destructor still rolls
    // back.
    m_done = true;
}

ExclusiveAccess::ExclusiveAccess(Database &db) : m_db(db)
{
    // The lock cannot be made exclusive while a transaction is open.
    if (db.inTransaction())
        throw err::EngineError(EngineCode::InUse,
                               QStringLiteral("Exclusive access is not possible inside a "
                                              "transaction"));
    db.connection().lock.makeExclusive();
}

ExclusiveAccess::~ExclusiveAccess()
{
    // After a disconnect there is no connection whose lock could be changed, and connection()
    // would throw.
    if (!m_db.isConnected())
        return;
    try {
        m_db.connection().lock.makeShared(kLockTimeoutMs);
    } catch (const err::EngineError &) {
        // Downgrading a held exclusive lock cannot be refused; a lost lock shows at the next
        // exclusive request.
    }
}

} // namespace db
