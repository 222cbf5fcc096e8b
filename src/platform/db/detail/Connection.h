#pragma once

// Internal to the table engine: the one owner of the sqlite3 handle. Only .cpp files of
// platform/db include this header.

#include "platform/db/FolderLock.h"
#include "platform/db/Repair.h"
#include "platform/db/TimeLimit.h"
#include "platform/db/Value.h"
#include "platform/db/detail/ProgramCheck.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QString>

#include <sqlite3.h>

#include <functional>
#include <optional>
#include <vector>

namespace db {
class DataSet;
}

namespace db::detail {

// What SQL prepared on the connection may do. User-typed text runs under a narrower policy,
// checked by the authorizer while the statement is prepared.
enum class Policy {
    Program, // the program's own SQL: anything
    Filter, // a table filter: read columns that hold no secrets, nothing else
    UserQuery, // an SQL file opened for viewing: read only
    UserStatement, // an SQL file executed: read and change rows, no schema or attach
};

class Connection;

// A prepared statement borrowed from the connection's cache; reset and returned when it dies.
class Stmt
{
public:
    Stmt(Connection *owner, sqlite3_stmt *stmt, bool cached, Policy policy = Policy::Program);
    Stmt(Stmt &&other) noexcept;
    ~Stmt();
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;
    Stmt &operator=(Stmt &&) = delete;

    void bind(int index, const SqlValue &value);
    void bindText(int index, const QString &text) { bind(index, SqlValue::text(text)); }
    void bindInt(int index, qint64 value) { bind(index, SqlValue::integer(value)); }
    // Steps once: true while a row is there; throws the engine error on failure. SQLite compiles
    // a statement again when the schema (or a value bound that its plan used) has changed since;
    // a statement of user SQL is then compiled under its policy again and its new program
    // checked before a row of it is given. A statement that changes rows has done so by then,
    // which is why user SQL that writes runs inside a transaction that a refusal rolls back.
    bool step();
    // Ends the run, so the statement holds no lock; the values bound stay until bound again.
    void reset();
    int columnCount() const;
    SqlValue column(int index) const;
    // The same value as column(), read into `value` so that its text buffer serves again.
    void readColumn(int index, SqlValue &value) const;
    qint64 columnInt(int index) const;
    QString columnText(int index) const;
    QString columnName(int index) const;
    sqlite3_stmt *handle() const { return m_stmt; }

private:
    // Steps a statement of user SQL: compiled again under its policy and checked when SQLite
    // compiles it again.
    int stepUserStatement();

    Connection *m_owner;
    sqlite3_stmt *m_stmt;
    bool m_cached;
    Policy m_policy;
};

class Connection
{
public:
    explicit Connection(const QString &filePath);
    ~Connection();

    sqlite3 *handle() const { return m_db; }
    // Compiles the first statement of `sql` under `policy` (or takes it from the cache). Under
    // a policy other than Program the authorizer checks the statement as it compiles, and the
    // compiled program is checked too (ProgramCheck); both refusals raise the engine error.
    Stmt prepare(const QString &sql, Policy policy = Policy::Program);
    // Compiles the next statement of the text from `tail` to `end` (which points at the text's
    // terminating NUL, so SQLite reads the text in place) under `usePolicy` and moves `tail` past
    // it; nullopt when only blanks or comments are left. The authorizer checks the
    // statement while it compiles, before SQLite applies anything (a PRAGMA takes effect as it
    // compiles), so a refused statement leaves the connection as it was. Failures raise the
    // engine error, with `context` as the SQL named in it.
    std::optional<Stmt> compileNext(const char *&tail, const char *end, Policy usePolicy,
                                    const QString &context);
    // Runs one or more statements of the program's own.
    void exec(const QString &sql);
    void clearCache();
    qint64 changes() const;
    qint64 lastRowid() const;

    // Throws the engine error for the result code `rc` of the last call on this connection.
    [[noreturn]] void fail(int rc, const QString &context = {}) const;
    // See ProgramCheck::readsOneRowEach.
    bool readsOneRowEach(sqlite3_stmt *plain, sqlite3_stmt *live, Policy usePolicy,
                         const QString &schema, const QString &table)
    {
        return m_programCheck.readsOneRowEach(*this, plain, live, usePolicy, schema, table);
    }
    // Throws Locked while the progress of user SQL is being reported, when the connection may
    // run nothing else.
    void checkFree() const;

    Policy policy = Policy::Program;
    // Under Policy::Filter, when not empty: the only tables the filter may read.
    QStringList filterTables;
    // The protected (encrypted or hashed) columns by lower-case table name. User SQL reads the
    // other columns of such a table, never these, and changes no row of it.
    QHash<QString, QStringList> secretColumns;
    // Why the authorizer refused the statement being compiled, for the error; empty for the
    // general refusal.
    QString refusal;
    // The virtual tables that user SQL may read, as EXPLAIN names them: the ones that give what
    // their arguments hold and read nothing of the database (declared before user SQL first
    // compiles, since user SQL declares none).
    QSet<QByteArray> readerTables;

    // How long SQL that a user or a template supplies may run, and how many rows and megabytes
    // a query of it may hold (see TimeLimit).
    int userSqlLimitMs = kUserSqlTimeLimitMs;
    // While set, user SQL runs without the time limit and reports its progress (UserSqlProgress).
    std::function<bool()> userSqlProgress;
    qint64 userSqlRowLimit = kUserSqlRowLimit;
    qint64 userSqlMegabyteLimit = kUserSqlMegabyteLimit;
    // Throws TooLarge when `rows` rows taking `bytes` bytes are past the budget.
    void checkBudget(qint64 rows, qint64 bytes) const;
    // True when SQL of a user or a template is running and must stop: its time limit has passed
    // (it then counts as timed out) or, for SQL that reports its progress, the progress said to
    // stop (it then counts as cancelled). SQL functions whose one call can take long ask this as
    // they work, since SQLite looks only between its own steps.
    bool userSqlMustStop();
    // What the last repair on this connection's file kept (set on the reopened connection).
    RepairReport repairReport;

    QString directory;
    FolderLock lock;
    std::vector<DataSet *> openDataSets;
    int damage = 0; // the engine code of damage met while reading, 0 while none
    // The data version at which the file was known to pass the whole-file check; nullopt while
    // it is not known to.
    std::optional<qint64> checkedDataVersion;
    QString tablesPassword;
    QByteArray columnKey; // derived from tablesPassword on first use

private:
    friend class Stmt;
    friend class TimeLimit;
    void giveBack(sqlite3_stmt *stmt);
    // Declares the reader tables on the connection, under the program's policy, once.
    void declareReaderTables();
    static int checkDeadline(void *self);

    sqlite3 *m_db = nullptr;
    QHash<QByteArray, sqlite3_stmt *> m_cache; // idle prepared statements by policy and text
    QHash<sqlite3_stmt *, QByteArray> m_keys;
    QDeadlineTimer m_deadline;
    QElapsedTimer m_sinceProgress;
    int m_timeLimits = 0; // TimeLimit scopes alive
    bool m_timedOut = false;
    bool m_cancelled = false;
    bool m_reportingProgress = false;
    int m_programLengthLimit = 0; // SQLite's length limit for the program's own SQL
    ProgramCheck m_programCheck;
};

// While it lives (and `active`), the statements run on the connection are stopped once they
// have run for the connection's userSqlLimitMs, and fail with the "timed out" engine error (or,
// while userSqlProgress is set, report their progress and fail with "cancelled" when told); a
// value longer than kUserSqlValueLimit fails with the "too large" one. Scopes nest; the
// outermost one sets the deadline and the length limit, and puts the program's length limit
// back at its end. Inactive scopes cost nothing, so the program's own SQL runs without the
// progress handler.
class TimeLimit
{
public:
    TimeLimit(Connection &conn, bool active);
    ~TimeLimit();
    TimeLimit(const TimeLimit &) = delete;
    TimeLimit &operator=(const TimeLimit &) = delete;

private:
    Connection *m_conn;
};

// Why user SQL that reads another virtual table than the reader tables is refused.
QString virtualTableRefusal();

// The engine code for an extended SQLite result code.
int engineCodeOf(int extendedResult);
// "Name" with embedded quotes doubled.
QString quoted(const QString &identifier);

} // namespace db::detail
