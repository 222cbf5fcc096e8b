#pragma once

#include "platform/db/FolderLock.h"

#include <QString>

#include <memory>

// The data folder's database: one SQLite file "Kesdat.db" in a folder, shared by every running
// copy of the program. One Database owns the connection; tables and queries borrow it.
namespace db {

namespace detail {
class Connection;
}
class DataSet;

inline const QString kDatabaseFileName = QStringLiteral("Kesdat.db");
inline const QString kLockFileName = QStringLiteral("Kesdat.lck");
// Name of the attached in-memory schema.
inline const QString kMemorySchema = QStringLiteral("Memory");

class Database
{
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // The folder is set while disconnected.
    void setDirectory(const QString &folder);
    QString directory() const { return m_directory; }
    QString filePath() const;

    // Opens (creating when missing) the database file and takes the shared folder lock; throws
    // the engine error when the folder cannot be used. A damaged file still connects: its tables
    // then fail to open with the damage's code, which repair() mends.
    void connect();
    // Closes every table and query opened on this database, then the connection.
    void disconnect();
    bool isConnected() const { return m_conn != nullptr; }

    // The password under which encrypted columns are stored; set before such columns are read.
    void setTablesPassword(const QString &password);

    // Write transaction: taken at once (other copies wait up to the busy timeout).
    void startTransaction();
    // Commits; the rollback journal's synchronous commit flushes the data to disk.
    void commit();
    // Rolls back and makes every open table read its rows again.
    void rollback();
    bool inTransaction() const;

    // Runs the program's own statements (one or several), with no result.
    void execute(const QString &sql);
    // A number that changes whenever another connection (another copy of the program) has
    // committed to the database, and not when this one does: rows kept in memory are still
    // those of the file while it stays the same.
    qint64 dataVersion() const;

    // Our own file-format version kept in the database; older ones need upgradeFormat().
    int formatVersion() const { return m_formatVersion; }
    static int currentFormatVersion();
    void upgradeFormat();
    // The engine code that made the connection see the file as damaged, 0 when sound.
    int damageCode() const;

    // A consistent copy of the live database into `path` (which must not exist yet).
    void snapshotTo(const QString &path) const;
    // Replaces the database's contents by those of the database file `path`, after closing every
    // open table; needs the folder to itself.
    void restoreFrom(const QString &path);
    // Rewrites the file compactly; needs the folder to itself.
    void optimize();

    detail::Connection &connection() const;

    // Registration of open data sets, so disconnect() can close them.
    void attach(DataSet *set);
    void detach(DataSet *set);

private:
    friend class ExclusiveAccess;
    friend class Transaction;
    friend void repairDatabase(Database &db);
    void openConnection(FolderLock &lock);
    void readFormat();
    // True when the file passed the whole-file check and no other connection has written it
    // since, nor has this one met damage.
    bool onlyOwnWritesSinceCheck() const;
    void closeDataSets();
    // Makes every open table and query read its rows again after a rollback.
    void resyncDataSets();
    // Closes the connection, puts `replacement` (when given) in place of the database file and
    // connects again, keeping the folder lock held throughout.
    void reopen(const QString &replacement = {});

    QString m_directory;
    std::unique_ptr<detail::Connection> m_conn;
    QString m_password;
    int m_formatVersion = 0;
    int m_damageCode = 0;
};

// When a transaction takes the database file: at once, so that its writes cannot later fail on
// another copy's lock, or at its first write to the file, for work that may touch only the
// in-memory schema and so need not lock the file at all.
enum class TransactionStart { Immediate, Deferred };

// Rolls the transaction back on destruction unless commit() was called. Inside another
// transaction it is a savepoint of it: commit() keeps its work as part of the outer one, and a
// rollback undoes only its own work.
class Transaction
{
public:
    explicit Transaction(Database &db, TransactionStart start = TransactionStart::Immediate);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Database &m_db;
    const bool m_nested;
    bool m_done = false;
};

// Holds the folder exclusively for its lifetime; throws the "in use" engine error when another
// copy of the program is connected to the folder.
class ExclusiveAccess
{
public:
    explicit ExclusiveAccess(Database &db);
    ~ExclusiveAccess();
    ExclusiveAccess(const ExclusiveAccess &) = delete;
    ExclusiveAccess &operator=(const ExclusiveAccess &) = delete;

private:
    Database &m_db;
};

} // namespace db
