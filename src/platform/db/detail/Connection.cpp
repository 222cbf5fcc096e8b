/*
 * Opens and configures one SQLite connection, hands out its statements as Stmt objects, and turns
 * SQLite failures into EngineError with an engine code. Prepared statements are cached under a key
 * built from the policy, the filter tables and the SQL. A Stmt takes a statement out of that cache
 * and gives it back when it is destroyed. The authorizer applies the connection's current policy,
 * which prepare, compileNext and stepUserStatement set to the statement's own policy only while
 * SQLite compiles or steps. TimeLimit installs a progress handler that stops user SQL at a
 * deadline or on cancellation.
 */
#include "platform/db/detail/Connection.h"

#include "platform/db/EngineCode.h"
#include "platform/db/detail/CheckedFunctions.h"
#include "platform/db/detail/Program.h"
#include "platform/errors/Exceptions.h"

#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <cstring>
#include <utility>

namespace db::detail {

namespace {

// Milliseconds a statement waits on another connection's lock before it fails as Locked.
constexpr int kBusyTimeoutMs = 10000;
// At most this many idle statements are kept; giveBack finalizes any beyond it.
constexpr int kCacheLimit = 256;
// SQLite virtual-machine steps between two looks at the clock: well under a millisecond of work.
constexpr int kProgressSteps = 1000;

// Shared body of upper and lower. A NULL argument or a wrong argument count gives NULL.
void caseFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv, bool upper)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const int size = sqlite3_value_bytes(argv[0]);
    // Plain ASCII, what filters on codes and names mostly meet, maps byte by byte (as the Unicode
    // mapping maps it); other text goes through the Unicode mapping.
    if (std::all_of(text, text + size, [](char c) { return uchar(c) < 0x80; })) {
        // The buffer passes to SQLite with sqlite3_free as its destructor, so the result is not
        // copied again.
        char *out = static_cast<char *>(sqlite3_malloc(size + 1));
        if (!out) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
        for (int i = 0; i < size; ++i) {
            const char c = text[i];
            out[i] = upper ? (c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c)
                           : (c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
        }
        sqlite3_result_text(ctx, out, size, sqlite3_free);
        return;
    }
    // Non-ASCII text goes through QString case mapping and is copied out with SQLITE_TRANSIENT,
    // since the QByteArray dies on return.
    const QString s = QString::fromUtf8(text, size);
    const QByteArray out = (upper ? s.toUpper() : s.toLower()).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

void upperFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    caseFunction(ctx, argc, argv, true);
}

void lowerFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    caseFunction(ctx, argc, argv, false);
}

// Prefix match ignoring case, so "SQLITE_master" and "_KES_x" both count.
bool isMetaTable(const char *name)
{
    return name && (qstrnicmp(name, "_kes_", 5) == 0 || qstrnicmp(name, "sqlite_", 7) == 0);
}

// The table-valued forms of the PRAGMAs ("pragma_table_info", ...) run their PRAGMA when the
// statement steps, out of the authorizer's sight.
bool isPragmaTable(const char *name)
{
    return name && qstrnicmp(name, "pragma_", 7) == 0;
}

// The virtual tables that user SQL may read: they give what their arguments hold.
constexpr const char *kReaderTables[] = {"json_each", "json_tree"};

// Exact, case-insensitive names of the schema table under all its aliases, main and temp.
bool isSchemaTable(const char *name)
{
    for (const char *schema :
         {"sqlite_master", "sqlite_temp_master", "sqlite_schema", "sqlite_temp_schema"})
        if (name && qstricmp(name, schema) == 0)
            return true;
    return false;
}

int authorize(void *ctx, int action, const char *a, const char *b, const char *, const char *)
{
    auto *conn = static_cast<Connection *>(ctx);
    if (conn->policy == Policy::Program)
        return SQLITE_OK;
    const auto holdsSecrets = [&](const char *table) {
        return isMetaTable(table) || isPragmaTable(table)
            || conn->secretColumns.contains(QString::fromUtf8(table).toLower());
    };
    switch (action) {
    // The function name arrives in the fourth argument (b), not the third.
    case SQLITE_FUNCTION:
        // fts3_tokenizer() hands out the address of a tokenizer.
        return qstricmp(b, "fts3_tokenizer") == 0 ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_READ: {
        if (isMetaTable(a) || isPragmaTable(a))
            return SQLITE_DENY;
        const QString table = QString::fromUtf8(a);
        const QString column = QString::fromUtf8(b);
        const auto secrets = conn->secretColumns.constFind(table.toLower());
        if (secrets != conn->secretColumns.cend()
            && secrets->contains(column, Qt::CaseInsensitive)) {
            conn->refusal = QStringLiteral("Access denied by the SQL text's permissions: the "
                                           "column %1 of the table %2 holds secrets")
                                .arg(column, table);
            return SQLITE_DENY;
        }
        // An empty filterTables list limits nothing; only a non-empty list restricts the tables
        // that Filter may read.
        if (conn->policy == Policy::Filter && !conn->filterTables.isEmpty()
            && !conn->filterTables.contains(table, Qt::CaseInsensitive))
            return SQLITE_DENY;
        return SQLITE_OK;
    }
    case SQLITE_UPDATE:
        // A statement's own update of the schema table is refused before the authorizer hears
        // of it; it is asked for one only while a virtual table declares itself.
        if (isSchemaTable(a)) {
            conn->refusal = virtualTableRefusal();
            return SQLITE_DENY;
        }
        [[fallthrough]];
    case SQLITE_INSERT:
    case SQLITE_DELETE:
        return conn->policy == Policy::UserStatement && !holdsSecrets(a) ? SQLITE_OK : SQLITE_DENY;
    default:
        return SQLITE_DENY;
    }
}

// For example, Filter over tables A and B with "SELECT 1" gives "<policy number>:A,B:SELECT 1", so
// the same SQL under another table list is a separate cache entry.
QByteArray cacheKey(const QString &sql, Policy policy, const QStringList &filterTables)
{
    QByteArray key = QByteArray::number(int(policy)) + ':';
    if (policy == Policy::Filter)
        key += filterTables.join(QLatin1Char(',')).toUtf8() + ':';
    return key + sql.toUtf8();
}

} // namespace

// Gives "...may read are json_each and json_tree", built from kReaderTables so the message follows
// that list.
QString virtualTableRefusal()
{
    QStringList names;
    for (const char *name : kReaderTables)
        names << QString::fromLatin1(name);
    return QStringLiteral("Access denied by the SQL text's permissions: the only virtual tables "
                          "it may read are %1")
        .arg(names.join(QStringLiteral(" and ")));
}

// Specific extended codes are mapped first, then the primary code in the low byte. For example,
// SQLITE_IOERR_READ gives ReadError, while SQLITE_IOERR_WRITE falls through to SQLITE_IOERR and
// gives WriteError.
int engineCodeOf(int extendedResult)
{
    switch (extendedResult) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return KeyViolation;
    case SQLITE_CORRUPT_INDEX:
        return IndexCorrupt;
    case SQLITE_IOERR_READ:
    case SQLITE_IOERR_SHORT_READ:
        return ReadError;
    default:
        break;
    }
    switch (extendedResult & 0xff) {
    case SQLITE_CORRUPT:
        return FileCorrupt;
    case SQLITE_NOTADB:
        return HeaderCorrupt;
    case SQLITE_IOERR:
    case SQLITE_FULL:
        return WriteError;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Locked;
    case SQLITE_CANTOPEN:
        return CannotOpen;
    default:
        return SqlError;
    }
}

// Doubles embedded quotes: a"b becomes "a""b".
QString quoted(const QString &identifier)
{
    QString q = identifier;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

Stmt::Stmt(Connection *owner, sqlite3_stmt *stmt, bool cached, Policy policy)
    : m_owner(owner), m_stmt(stmt), m_cached(cached), m_policy(policy)
{
}

// Clears the source handle so the moved-from destructor neither finalizes nor gives back the
// statement.
Stmt::Stmt(Stmt &&other) noexcept
    : m_owner(other.m_owner), m_stmt(other.m_stmt), m_cached(other.m_cached),
      m_policy(other.m_policy)
{
    other.m_stmt = nullptr;
}

// A cached statement returns to the owner's cache, which may still finalize it; an uncached one is
// finalized here.
Stmt::~Stmt()
{
    if (!m_stmt)
        return;
    if (m_cached) {
        m_owner->giveBack(m_stmt);
    } else {
        sqlite3_finalize(m_stmt);
    }
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so `value` may be freed after the call. A bind
// error throws through fail.
void Stmt::bind(int index, const SqlValue &value)
{
    int rc = SQLITE_OK;
    switch (value.kind) {
    case SqlValue::Null:
        rc = sqlite3_bind_null(m_stmt, index);
        break;
    case SqlValue::Int:
        rc = sqlite3_bind_int64(m_stmt, index, value.i);
        break;
    case SqlValue::Real:
        rc = sqlite3_bind_double(m_stmt, index, value.d);
        break;
    case SqlValue::Text:
        rc = sqlite3_bind_text(m_stmt, index, value.bytes.constData(), int(value.bytes.size()),
                               SQLITE_TRANSIENT);
        break;
    case SqlValue::Blob:
        rc = sqlite3_bind_blob(m_stmt, index, value.bytes.constData(), int(value.bytes.size()),
                               SQLITE_TRANSIENT);
        break;
    }
    if (rc != SQLITE_OK)
        m_owner->fail(rc);
}

// Refuses to run while progress is being reported. On any result other than a row or done, the
// statement is reset and fail throws, so this never falls off its end.
bool Stmt::step()
{
    m_owner->checkFree();
    const int rc = m_policy == Policy::Program ? sqlite3_step(m_stmt) : stepUserStatement();
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3_reset(m_stmt);
    m_owner->fail(rc);
}

// The reprepare counter rises when SQLite recompiles the statement during the step, for example
// after a schema change. The new program is then checked again as at prepare.
int Stmt::stepUserStatement()
{
    const auto compiled
        = [this] { return sqlite3_stmt_status(m_stmt, SQLITE_STMTSTATUS_REPREPARE, 0); };
    const int before = compiled();
    // The authorizer consults the connection's policy, so a recompile inside the step must see
    // this statement's policy.
    const Policy previous = std::exchange(m_owner->policy, m_policy);
    m_owner->refusal.clear();
    const int rc = sqlite3_step(m_stmt);
    m_owner->policy = previous;
    if (compiled() != before) {
        try {
            m_owner->m_programCheck.check(*m_owner, m_stmt, m_policy,
                                          QString::fromUtf8(sqlite3_sql(m_stmt)));
        } catch (...) {
            // A refused program is not kept for another run.
            sqlite3_reset(m_stmt);
            // With its key gone and m_cached false, the destructor finalizes the statement instead
            // of caching it.
            m_owner->m_keys.remove(m_stmt);
            m_cached = false;
            throw;
        }
    }
    return rc;
}

void Stmt::reset()
{
    sqlite3_reset(m_stmt);
}

int Stmt::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

// NULL and unknown types give a default SqlValue. A text whose pointer is null still gives an
// empty Text value.
SqlValue Stmt::column(int index) const
{
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER:
        return SqlValue::integer(sqlite3_column_int64(m_stmt, index));
    case SQLITE_FLOAT:
        return SqlValue::real(sqlite3_column_double(m_stmt, index));
    case SQLITE_TEXT: {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, index));
        SqlValue v;
        v.kind = SqlValue::Text;
        v.bytes = QByteArray(p ? p : "", sqlite3_column_bytes(m_stmt, index));
        return v;
    }
    case SQLITE_BLOB: {
        const auto *p = static_cast<const char *>(sqlite3_column_blob(m_stmt, index));
        return SqlValue::blob(QByteArray(p, sqlite3_column_bytes(m_stmt, index)));
    }
    default:
        return {};
    }
}

// Fills `value` in place so the caller's byte buffer is reused across rows. Types other than text
// and integer go through column().
void Stmt::readColumn(int index, SqlValue &value) const
{
    // The connection is opened without mutexes and used by one thread, so the column's value
    // may be read directly, without the locking and checks each column routine repeats.
    sqlite3_value *v = sqlite3_column_value(m_stmt, index);
    switch (sqlite3_value_type(v)) {
    case SQLITE_TEXT: {
        const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
        const int size = sqlite3_value_bytes(v);
        value.kind = SqlValue::Text;
        value.i = 0;
        value.d = 0;
        value.bytes.resize(size);
        if (size > 0)
            std::memcpy(value.bytes.data(), p, size_t(size));
        return;
    }
    case SQLITE_INTEGER:
        value.kind = SqlValue::Int;
        value.i = sqlite3_value_int64(v);
        value.d = 0;
        // Replaces the buffer only when one exists, to avoid an assignment on every integer.
        if (!value.bytes.isNull())
            value.bytes = QByteArray();
        return;
    default:
        value = column(index);
        return;
    }
}

qint64 Stmt::columnInt(int index) const
{
    return sqlite3_column_int64(m_stmt, index);
}

QString Stmt::columnText(int index) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, index));
    return QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, index));
}

QString Stmt::columnName(int index) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, index));
}

Connection::Connection(const QString &filePath)
{
    const int rc = sqlite3_open_v2(QFile::encodeName(filePath).constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        const QString message = QStringLiteral("Cannot open the database file '%1': %2")
                                    .arg(filePath, QString::fromUtf8(sqlite3_errmsg(m_db)));
        sqlite3_close(m_db);
        throw err::EngineError(engineCodeOf(rc), message);
    }
    // Extended codes are needed by engineCodeOf's first switch and by fail.
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    // A misspelt "Field" must be an error, not silently the text literal 'Field'.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // The system's SQLite lets fts3_tokenizer() install a tokenizer from a pointer that SQL gives.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // These replace SQLite's upper and lower with no user data. Only one-argument calls are
    // registered.
    sqlite3_create_function(m_db, "upper", 1, flags, nullptr, upperFunction, nullptr, nullptr);
    sqlite3_create_function(m_db, "lower", 1, flags, nullptr, lowerFunction, nullptr, nullptr);
    registerCheckedFunctions(*this);
    // The authorizer receives this connection and reads its policy, refusal, secretColumns and
    // filterTables.
    sqlite3_set_authorizer(m_db, authorize, this);
}

Connection::~Connection()
{
    // Cached statements are finalized before the handle closes.
    clearCache();
    sqlite3_close_v2(m_db);
}

// Set only while userSqlProgress runs inside the progress handler, where SQLite forbids other use
// of the connection.
void Connection::checkFree() const
{
    if (m_reportingProgress)
        throw err::EngineError(Locked,
                               QStringLiteral("The database is busy with the SQL that "
                                              "is running; try again when it has ended"));
}

// On a cache hit, the entry is removed from the cache so no two Stmt objects share a statement; it
// returns through giveBack. On a miss, the statement is compiled under usePolicy. An authorizer
// refusal turns the failure into SQLITE_AUTH with the refusal text. Non-Program statements then
// pass the program check.
Stmt Connection::prepare(const QString &sql, Policy usePolicy)
{
    checkFree();
    const QByteArray key = cacheKey(sql, usePolicy, filterTables);
    if (auto it = m_cache.find(key); it != m_cache.end()) {
        sqlite3_stmt *stmt = it.value();
        m_cache.erase(it);
        return Stmt(this, stmt, true, usePolicy);
    }
    // Fills readerTables before user SQL is compiled, so the program check has the list.
    if (usePolicy != Policy::Program)
        declareReaderTables();
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const Policy previous = policy;
    policy = usePolicy;
    refusal.clear();
    const int rc = sqlite3_prepare_v3(m_db, text.constData(), int(text.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    policy = previous;
    if (rc != SQLITE_OK)
        fail(refusal.isEmpty() ? rc : SQLITE_AUTH, sql);
    // Whitespace or comments alone compile to no statement without an error.
    if (!stmt)
        throw err::EngineError(SqlError, QStringLiteral("The SQL text is empty"));
    if (usePolicy != Policy::Program) {
        try {
            m_programCheck.check(*this, stmt, usePolicy, sql);
        } catch (...) {
            sqlite3_finalize(stmt);
            throw;
        }
    }
    // giveBack finds the cache key through this map.
    m_keys.insert(stmt, key);
    return Stmt(this, stmt, true, usePolicy);
}

// Compiles the next statement of a multi-statement text and moves `tail` past it. Gives nullopt
// when only whitespace or comments remain. The result is never cached.
std::optional<Stmt> Connection::compileNext(const char *&tail, const char *end, Policy usePolicy,
                                            const QString &context)
{
    checkFree();
    if (usePolicy != Policy::Program)
        declareReaderTables();
    sqlite3_stmt *stmt = nullptr;
    const Policy previous = policy;
    policy = usePolicy;
    refusal.clear();
    // The length includes the NUL: without it SQLite copies the rest of the text for every
    // statement, which makes a long SQL file quadratic.
    const int rc = sqlite3_prepare_v2(m_db, tail, int(end - tail) + 1, &stmt, &tail);
    policy = previous;
    if (rc != SQLITE_OK)
        fail(refusal.isEmpty() ? rc : SQLITE_AUTH, context);
    if (!stmt)
        return std::nullopt;
    // Wrapped before the check, so a throwing check still finalizes the statement.
    Stmt owned(this, stmt, false, usePolicy);
    if (usePolicy != Policy::Program)
        m_programCheck.check(*this, stmt, usePolicy, context);
    return owned;
}

// Runs once, while readerTables is empty. It compiles "SELECT * FROM json_each" and "SELECT * FROM
// json_tree" and records the P4 operand of each VirtualOpen instruction.
void Connection::declareReaderTables()
{
    if (!readerTables.isEmpty())
        return;
    QSet<QByteArray> declared;
    for (const char *name : kReaderTables) {
        const Stmt read = prepare(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(name)));
        for (const Instruction &i : instructionsOf(*this, read.handle(), Policy::Program, {}))
            if (i.opcode == Opcode::VirtualOpen)
                declared.insert(i.p4);
    }
    readerTables = declared;
}

// Reset and cleared bindings leave the statement ready for the next prepare. If the key is already
// cached, for example when two Stmt objects for the same SQL were out at once, the second one is
// finalized. It is also finalized when the cache is full.
void Connection::giveBack(sqlite3_stmt *stmt)
{
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    const QByteArray key = m_keys.value(stmt);
    if (m_cache.contains(key) || m_cache.size() >= kCacheLimit) {
        m_keys.remove(stmt);
        sqlite3_finalize(stmt);
        return;
    }
    m_cache.insert(key, stmt);
}

void Connection::exec(const QString &sql)
{
    checkFree();
    char *message = nullptr;
    // The message text is discarded; fail reads the error from the connection instead.
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK)
        fail(rc, sql);
}

void Connection::clearCache()
{
    for (sqlite3_stmt *stmt : std::as_const(m_cache)) {
        m_keys.remove(stmt);
        sqlite3_finalize(stmt);
    }
    m_cache.clear();
}

qint64 Connection::changes() const
{
    return sqlite3_changes64(m_db);
}

qint64 Connection::lastRowid() const
{
    return sqlite3_last_insert_rowid(m_db);
}

// A nonzero return makes SQLite interrupt the statement with SQLITE_INTERRUPT, which fail reports
// as cancelled or timed out.
int Connection::checkDeadline(void *self)
{
    return static_cast<Connection *>(self)->userSqlMustStop() ? 1 : 0;
}

// Without an active TimeLimit, nothing stops. With a progress callback, the deadline is not
// consulted. The callback runs at most once per kUserSqlProgressMs, and a false return cancels the
// statement for good. Otherwise, an expired deadline marks a timeout.
bool Connection::userSqlMustStop()
{
    if (m_timeLimits == 0)
        return false;
    if (userSqlProgress) {
        if (m_cancelled)
            return true;
        if (m_reportingProgress || m_sinceProgress.elapsed() < kUserSqlProgressMs)
            return false;
        m_sinceProgress.start();
        // SQLite forbids using the connection from within its progress handler: while the
        // progress is reported (and its window painted), the connection refuses other SQL.
        m_reportingProgress = true;
        const auto reported = qScopeGuard([this] { m_reportingProgress = false; });
        m_cancelled = !userSqlProgress();
        return m_cancelled;
    }
    if (!m_deadline.hasExpired())
        return false;
    m_timedOut = true;
    return true;
}

// Counts nested limits; only the outermost one starts the deadline, clears the flags and installs
// the handler. An inactive limit holds no connection and does nothing.
TimeLimit::TimeLimit(Connection &conn, bool active) : m_conn(active ? &conn : nullptr)
{
    if (!m_conn || m_conn->m_timeLimits++ > 0)
        return;
    m_conn->m_deadline.setRemainingTime(m_conn->userSqlLimitMs);
    m_conn->m_sinceProgress.start();
    m_conn->m_timedOut = false;
    m_conn->m_cancelled = false;
    sqlite3_progress_handler(m_conn->m_db, kProgressSteps, &Connection::checkDeadline, m_conn);
    // sqlite3_limit returns the previous limit, which is kept so the destructor can restore it.
    m_conn->m_programLengthLimit
        = sqlite3_limit(m_conn->m_db, SQLITE_LIMIT_LENGTH, kUserSqlValueLimit);
}

TimeLimit::~TimeLimit()
{
    // Only the last limit to end removes the handler and restores the length limit.
    if (!m_conn || --m_conn->m_timeLimits > 0)
        return;
    sqlite3_progress_handler(m_conn->m_db, 0, nullptr, nullptr);
    sqlite3_limit(m_conn->m_db, SQLITE_LIMIT_LENGTH, m_conn->m_programLengthLimit);
}

void Connection::checkBudget(qint64 rows, qint64 bytes) const
{
    if (rows > userSqlRowLimit)
        throw err::EngineError(
            TooLarge,
            QStringLiteral("The query returned more than %1 rows and was stopped")
                .arg(userSqlRowLimit));
    // The limit is in megabytes; for example, 64 means 67108864 bytes.
    if (bytes > userSqlMegabyteLimit * 1024 * 1024)
        throw err::EngineError(TooLarge,
                               QStringLiteral("The query returned more than %1 MB and was stopped")
                                   .arg(userSqlMegabyteLimit));
}

// Always throws. An interrupt becomes Cancelled or TimedOut. SQLITE_TOOBIG under a time limit
// becomes TooLarge. Other errors take SQLite's message, or the refusal text for SQLITE_AUTH.
// Generic SQL errors append the first 200 characters of the context.
void Connection::fail(int rc, const QString &context) const
{
    if ((rc & 0xff) == SQLITE_INTERRUPT && m_cancelled)
        throw err::EngineError(Cancelled, QStringLiteral("The SQL was cancelled"));
    if ((rc & 0xff) == SQLITE_INTERRUPT && m_timedOut)
        throw err::EngineError(TimedOut,
                               QStringLiteral("The SQL ran longer than %1 seconds and was stopped")
                                   .arg(double(userSqlLimitMs) / 1000.0));
    if ((rc & 0xff) == SQLITE_TOOBIG && m_timeLimits > 0)
        throw err::EngineError(TooLarge,
                               QStringLiteral("The query made a value of more than %1 MB and was "
                                              "stopped")
                                   .arg(kUserSqlValueLimit / (1024 * 1024)));
    // A zero extended code falls back to the code passed in.
    const int extended = sqlite3_extended_errcode(m_db) ? sqlite3_extended_errcode(m_db) : rc;
    QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
    if ((rc & 0xff) == SQLITE_AUTH)
        message = refusal.isEmpty() ? QStringLiteral("Access denied by the SQL text's permissions")
                                    : refusal;
    if (!context.isEmpty() && engineCodeOf(extended) == SqlError)
        message += QStringLiteral(" in SQL: ") + context.simplified().left(200);
    // The extended code is used only when its primary code matches `rc`; otherwise `rc` decides,
    // as when an authorizer refusal is passed as SQLITE_AUTH.
    throw err::EngineError(engineCodeOf((rc & 0xff) == (extended & 0xff) ? extended : rc), message);
}

} // namespace db::detail
