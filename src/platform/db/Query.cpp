/*
 * Runs SQL text for a Query and keeps its whole result in memory. doOpen compiles the text to
 * learn its columns and whether they all come from one stored table. If so, it tries a live read
 * with that table's rowid appended; otherwise, or when that read fails, it falls back to a plain
 * read that numbers rows by position. run() fills m_rows, and m_positions maps each rowid to its
 * index; the paging, reading and write-back methods use both and keep them in step.
 * statementKinds, resultColumns and execSql compile the text statement by statement under the
 * policy that the query's access selects.
 */
#include "platform/db/Query.h"

#include "platform/db/Database.h"
#include "platform/db/EngineCode.h"
#include "platform/db/Filter.h"
#include "platform/db/SqlText.h"
#include "platform/db/TimeLimit.h"
#include "platform/db/detail/Connection.h"
#include "platform/db/detail/Meta.h"
#include "platform/errors/Exceptions.h"

#include <optional>

namespace db {

namespace {

// Maps the query's access to the connection's compile policy; Program, and any value not listed,
// gets the program's own policy.
detail::Policy policyOf(SqlAccess access)
{
    switch (access) {
    case SqlAccess::ReadOnly:
        return detail::Policy::UserQuery;
    case SqlAccess::ChangeRows:
        return detail::Policy::UserStatement;
    default:
        return detail::Policy::Program;
    }
}

// A null variant binds NULL, and so does a parameter never set, since QHash::value gives a default
// QVariant. Bools become 1 or 0, dates and times go through the storage text formats, and any
// other type binds as its string.
SqlValue paramValue(const QVariant &v)
{
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Bool:
        return SqlValue::integer(v.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return SqlValue::integer(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return SqlValue::real(v.toDouble());
    case QMetaType::QDate:
        return SqlValue::text(dateToStorage(v.toDate()));
    case QMetaType::QTime:
        return SqlValue::text(timeToStorage(v.toTime()));
    case QMetaType::QDateTime:
        return SqlValue::text(dateTimeToStorage(v.toDateTime()));
    default:
        return SqlValue::text(v.toString());
    }
}

// Types a column without an origin from a value it returned: integers and reals keep their kind,
// and anything else, NULL included, counts as a string.
FieldType typeOfValue(const SqlValue &v)
{
    switch (v.kind) {
    case SqlValue::Int:
        return FieldType::Integer;
    case SqlValue::Real:
        return FieldType::Float;
    default:
        return FieldType::String;
    }
}

// INT is checked first, so a declared type holding both INT and REAL counts as an integer.
// "BIGINT" gives Integer, "FLOAT" gives Float, and an empty declared type, as an expression has,
// gives String.
FieldType typeOfDeclared(const QString &declared)
{
    const QString upper = declared.toUpper();
    if (upper.contains(QLatin1String("INT")))
        return FieldType::Integer;
    if (upper.contains(QLatin1String("REAL")) || upper.contains(QLatin1String("FLOA")))
        return FieldType::Float;
    return FieldType::String;
}

// The engine's name functions give a null pointer for a column that reads no table column; that
// becomes an empty QString, which the callers test for.
QString utf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// `sql` returning the rowid of `table` after the columns it asks for, so that every column keeps
// its position (an ORDER BY 2 sorts by the second column as written); empty when its statement
// is not one SELECT.
QString withRowid(const QString &sql, const QString &table)
{
    const std::vector<SqlToken> tokens = sqlTokens(sql);
    const SqlSelectShape shape = sqlSelectShape(tokens);
    // A compound SELECT, one with no result columns, or one whose last column has no tokens gives
    // no live text.
    if (shape.compound || shape.columns.empty() || shape.columns.back().empty())
        return QString();
    // The rowid goes right after the last token of the last result column, so "SELECT a, b FROM t
    // ORDER BY 2" becomes "SELECT a, b, <quoted t>.rowid AS _kes_rowid FROM t ORDER BY 2".
    return QString(sql).insert(
        tokens[shape.columns.back().last - 1].end,
        QStringLiteral(", %1.rowid AS _kes_rowid").arg(detail::quoted(table)));
}

} // namespace

Query::Query(Database &db) : DataSet(db) { }

// Closes an open result first, since its rows and fields came from the old text; an empty text
// leaves no lines, so sql() gives an empty string.
void Query::setSql(const QString &text)
{
    if (active())
        close();
    m_lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void Query::addSql(const QString &line)
{
    if (active())
        close();
    m_lines << line;
}

// Names are stored lower-cased, and run() and execSql() look each parameter up lower-cased without
// its leading sign, so a value set as "Room" serves ":ROOM".
void Query::setParam(const QString &name, const QVariant &value)
{
    m_params.insert(name.toLower(), value);
}

// The whole result is read at open, so the count is simply the number of rows held.
int Query::recordCount()
{
    checkActive();
    return int(m_rows.size());
}

void Query::doOpen()
{
    if (sql().trimmed().isEmpty())
        throw err::EngineError(EngineCode::SqlError, QStringLiteral("The query has no SQL text"));
    detail::Connection &conn = database().connection();
    m_live = false;
    m_baseTable.clear();
    {
        detail::Stmt probe = conn.prepare(sql(), policyOf(m_access));
        sqlite3_stmt *h = probe.handle();
        const int columns = sqlite3_column_count(h);
        // A statement such as an UPDATE has no result columns and is refused here rather than run.
        if (columns == 0)
            throw err::EngineError(EngineCode::SqlError,
                                   QStringLiteral("The SQL text returns no rows; execute it "
                                                  "instead of opening it"));
        m_fields.clear();
        m_baseColumns.clear();
        // The structure of each stored table the columns come from, read once per table; none
        // for a virtual table, whose columns are typed by their values as computed ones are.
        QHash<QString, std::optional<TableDef>> origins;
        QString table;
        QString schema;
        bool oneTable = true;
        for (int i = 0; i < columns; ++i) {
            FieldDef f;
            f.name = utf8(sqlite3_column_name(h, i));
            QString origin = utf8(sqlite3_column_origin_name(h, i));
            QString originTable = utf8(sqlite3_column_table_name(h, i));
            const QString originSchema = utf8(sqlite3_column_database_name(h, i));
            // A column traced to a table takes that table's field definition, under the name the
            // SQL gives the column; each table's definition is read once and cached in origins.
            if (!originTable.isEmpty()) {
                const QString originKey = originSchema + QLatin1Char('.') + originTable;
                auto def = origins.find(originKey);
                if (def == origins.end()) {
                    // "main" is looked up with an empty schema, and an attached schema by its
                    // name.
                    const QString stored
                        = originSchema == QLatin1String("main") ? QString() : originSchema;
                    def = origins.insert(
                        originKey,
                        tableExists(database(), originTable, stored)
                            ? std::optional(readTableDef(database(), originTable, stored))
                            : std::nullopt);
                }
                // A table that is not stored, such as a virtual one, clears the origin. The column
                // is then typed like a computed one and stops the result from counting as one
                // table's.
                if (!*def) {
                    origin.clear();
                    originTable.clear();
                } else if (const FieldDef *source = (*def)->field(origin)) {
                    const QString name = f.name;
                    f = *source;
                    f.name = name;
                }
            }
            // Columns without an origin take their declared type here; run() may retype them from
            // the first row's value.
            if (originTable.isEmpty())
                f.type = typeOfDeclared(utf8(sqlite3_column_decltype(h, i)));
            if (i == 0) {
                table = originTable;
                schema = originSchema;
            }
            f.copyFrom = origin;
            // Stays true only while every column, the first included, comes from the same schema
            // and table: in "SELECT id, name || '' FROM t" the second column has no origin, so the
            // result is not live.
            oneTable = oneTable && !originTable.isEmpty() && originTable == table
                && originSchema == schema;
            m_fields.push_back(f);
            m_baseColumns << origin;
        }
        if (oneTable) {
            m_baseTable = table;
            m_baseSchema = schema;
        }
        m_cryptoTable = table;
    }
    // Read live when SQLite's program for the SQL with the rowid reads each row from one row of
    // the table; a read that still meets a rowid twice is read again as it stands.
    const QString liveSql = m_baseTable.isEmpty() ? QString() : withRowid(sql(), m_baseTable);
    if (!liveSql.isEmpty()) {
        try {
            // Both statements are compiled side by side so the connection can compare SQLite's
            // programs for them; they exist only inside this block, before the read runs.
            bool oneRowEach = false;
            {
                const detail::Stmt plain = conn.prepare(sql(), policyOf(m_access));
                const detail::Stmt live = conn.prepare(liveSql, policyOf(m_access));
                oneRowEach = conn.readsOneRowEach(plain.handle(), live.handle(), policyOf(m_access),
                                                  m_baseSchema, m_baseTable);
            }
            // run() gives false when it meets a rowid twice, which leaves m_live false so that the
            // plain read below runs.
            m_live = oneRowEach && run(liveSql, true);
        } catch (const err::EngineError &e) {
            // A run stopped at a limit or cancelled is not tried again as it stands.
            if (e.code() == TimedOut || e.code() == TooLarge || e.code() == Cancelled)
                throw;
            // Any other engine error, from compiling the rowid text say, drops to the plain read.
            m_live = false;
        }
    }
    if (!m_live)
        run(sql(), false);
    // A user's query is for reading: its rows are never written back to their table.
    m_canModify = m_live && m_access != SqlAccess::ReadOnly;
}

bool Query::run(const QString &text, bool live)
{
    QString statement = text;
    // A filter wraps the text as a subquery: SELECT * FROM (<closed text>\n) WHERE (<filter as
    // SQL>). The newline ends any line comment the text closes with before the parenthesis.
    if (m_filtered && !m_filterText.trimmed().isEmpty())
        statement = QStringLiteral("SELECT * FROM (%1\n) WHERE (%2)")
                        .arg(closedSql(text), filterToSql(m_filterText));
    detail::Connection &conn = database().connection();
    detail::Stmt stmt = conn.prepare(statement, policyOf(m_access));
    // Time and size limits apply to every user access, and to the program's own text once a filter
    // has been wrapped round it.
    const bool limited = m_access != SqlAccess::Program || statement != text;
    const detail::TimeLimit timeLimit(conn, limited);
    sqlite3_stmt *h = stmt.handle();
    // Each parameter is looked up by its name without the leading sign, lower-cased; one never set
    // binds NULL.
    for (int i = 1; i <= sqlite3_bind_parameter_count(h); ++i) {
        const QString name = utf8(sqlite3_bind_parameter_name(h, i)).mid(1).toLower();
        stmt.bind(i, paramValue(m_params.value(name)));
    }
    m_rows.clear();
    m_positions.clear();
    qint64 held = 0;
    while (stmt.step()) {
        Row row;
        // A live read takes the rowid from the extra column after the fields; a plain read numbers
        // rows 0, 1, 2 in order, so each row's rowid equals its position.
        row.rowid = live ? stmt.columnInt(int(m_fields.size())) : qint64(m_rows.size());
        // A rowid met twice means one table row gave two result rows, a self-join say, so the live
        // read is given up with nothing kept.
        if (m_positions.contains(row.rowid)) {
            m_rows = {};
            m_positions.clear();
            return false;
        }
        row.values.reserve(m_fields.size());
        // The budget counts an estimate of the memory held: the row and value struct sizes, plus
        // the bytes of each value.
        held += qint64(sizeof(Row) + m_fields.size() * sizeof(SqlValue));
        for (int i = 0; i < int(m_fields.size()); ++i) {
            row.values.push_back(stmt.column(i));
            held += row.values.back().bytes.size();
        }
        if (limited) {
            try {
                // The count passed includes the row about to be added; when the budget refuses,
                // nothing read is kept and the error goes on to the caller.
                conn.checkBudget(qint64(m_rows.size()) + 1, held);
            } catch (const err::EngineError &) {
                m_rows = {};
                m_positions.clear();
                throw;
            }
        }
        m_positions.insert(row.rowid, int(m_rows.size()));
        m_rows.push_back(std::move(row));
    }
    // Columns without an origin take the type of their value in the first row; with no rows they
    // keep the type their declaration gave.
    for (int i = 0; i < int(m_fields.size()); ++i) {
        if (!m_fields[size_t(i)].copyFrom.isEmpty() || m_rows.empty())
            continue;
        m_fields[size_t(i)].type = typeOfValue(m_rows.front().values[size_t(i)]);
    }
    return true;
}

void Query::doClose()
{
    m_rows.clear();
    m_positions.clear();
}

void Query::filterChanged()
{
    if (m_filtered && !m_filterText.trimmed().isEmpty())
        filterToSql(m_filterText);
    // An open result is read again so that the new filter applies at once; a closed one picks the
    // filter up at its next open.
    if (active()) {
        close();
        open();
    }
}

int Query::positionOf(qint64 rowid) const
{
    return m_positions.value(rowid, -1);
}

// Erases the row and keeps m_positions in step: the row's entry goes, and each later position
// moves down one. Removing position 2 of 5 turns positions 3 and 4 into 2 and 3.
void Query::removeAt(int position)
{
    m_rows.erase(m_rows.begin() + position);
    for (auto p = m_positions.begin(); p != m_positions.end();) {
        if (p.value() == position) {
            p = m_positions.erase(p);
            continue;
        }
        if (p.value() > position)
            --p.value();
        ++p;
    }
}

// Starts after (or before) the row `from`, found by its rowid. A `from` no longer held gives no
// rows, and no `from` starts at the first row going forward or the last going back.
void Query::readPage(bool forward, const Row *from, int limit, std::vector<Row> &rows)
{
    rows.clear();
    int i = from ? positionOf(from->rowid) : (forward ? 0 : int(m_rows.size()) - 1);
    if (from && i < 0)
        return;
    if (from)
        i += forward ? 1 : -1;
    for (; i >= 0 && i < int(m_rows.size()) && int(rows.size()) < limit; i += forward ? 1 : -1)
        rows.push_back(m_rows[size_t(i)]);
}

bool Query::readRow(qint64 rowid, Row &row)
{
    const int i = positionOf(rowid);
    if (i < 0)
        return false;
    row = m_rows[size_t(i)];
    return true;
}

// Reads the base columns of one table row again by rowid, in the query's column order; a row no
// longer in the table comes back with its rowid and no values.
DataSet::Row Query::readBase(qint64 rowid)
{
    QStringList columns;
    for (const QString &c : m_baseColumns)
        columns << detail::quoted(c);
    detail::Stmt stmt = database().connection().prepare(
        QStringLiteral("SELECT %1 FROM %2.%3 WHERE rowid = ?")
            .arg(columns.join(QLatin1Char(',')), detail::quoted(m_baseSchema),
                 detail::quoted(m_baseTable)));
    stmt.bindInt(1, rowid);
    Row row;
    row.rowid = rowid;
    if (stmt.step())
        for (int i = 0; i < stmt.columnCount(); ++i)
            row.values.push_back(stmt.column(i));
    return row;
}

DataSet::Row Query::writeInsert(const Row &row)
{
    // insertRow gives the row as the table stored it, with its new rowid.
    const Row stored = insertRow(m_baseSchema, m_baseTable, m_baseColumns, row);
    // The table gives a deleted row's rowid again: a row read before its deletion is gone.
    if (const int stale = positionOf(stored.rowid); stale >= 0)
        removeAt(stale);
    // The new row goes at the end of the held rows, whatever order the SQL asks for.
    m_positions.insert(stored.rowid, int(m_rows.size()));
    m_rows.push_back(stored);
    return stored;
}

void Query::writeUpdate(const Row &original, const Row &row, const std::vector<bool> &modified)
{
    updateRow(m_baseSchema, m_baseTable, m_baseColumns, original, row, modified);
    // The held copy is replaced by a fresh read of the table row, so it shows the row as the table
    // now stores it rather than as edited.
    const int i = positionOf(original.rowid);
    if (i >= 0)
        m_rows[size_t(i)] = readBase(original.rowid);
}

void Query::writeDelete(const Row &row)
{
    deleteRow(m_baseSchema, m_baseTable, row.rowid);
    const int i = positionOf(row.rowid);
    if (i >= 0)
        removeAt(i);
}

std::vector<StatementKind> Query::statementKinds()
{
    detail::Connection &conn = database().connection();
    const QByteArray text = sql().toUtf8();
    const char *tail = text.constData();
    const char *end = tail + text.size();
    // A user's text is compiled as a user's statement, so that a statement that would change
    // rows is told as such rather than refused; none of them runs.
    const detail::Policy policy
        = m_access == SqlAccess::Program ? detail::Policy::Program : detail::Policy::UserStatement;
    std::vector<StatementKind> kinds;
    // compileNext moves `tail` past each statement it compiles; an empty result ends the loop.
    while (tail < end) {
        const std::optional<detail::Stmt> owned = conn.compileNext(tail, end, policy, sql());
        if (!owned)
            break;
        sqlite3_stmt *stmt = owned->handle();
        // A statement the engine does not report as read-only counts as Writes even when it also
        // returns rows, as an INSERT ... RETURNING does.
        if (!sqlite3_stmt_readonly(stmt))
            kinds.push_back(StatementKind::Writes);
        else if (sqlite3_column_count(stmt) > 0)
            kinds.push_back(StatementKind::Reads);
        else
            kinds.push_back(StatementKind::Other);
    }
    return kinds;
}

QStringList Query::columnNames()
{
    QStringList names;
    for (const ResultColumn &c : resultColumns())
        names << c.name;
    return names;
}

// Compiles the text without running it; each column carries its origin schema, table and column,
// all empty for an expression.
std::vector<ResultColumn> Query::resultColumns()
{
    const detail::Stmt stmt = database().connection().prepare(sql(), policyOf(m_access));
    sqlite3_stmt *h = stmt.handle();
    std::vector<ResultColumn> columns;
    for (int i = 0; i < sqlite3_column_count(h); ++i)
        columns.push_back(
            {utf8(sqlite3_column_name(h, i)), utf8(sqlite3_column_database_name(h, i)),
             utf8(sqlite3_column_table_name(h, i)), utf8(sqlite3_column_origin_name(h, i))});
    return columns;
}

// Letter case is ignored in every part, and a column that reads no table column matches nothing,
// not even itself.
bool ResultColumn::sameOrigin(const ResultColumn &other) const
{
    return readsColumn() && schema.compare(other.schema, Qt::CaseInsensitive) == 0
        && table.compare(other.table, Qt::CaseInsensitive) == 0
        && column.compare(other.column, Qt::CaseInsensitive) == 0;
}

void Query::execSql()
{
    detail::Connection &conn = database().connection();
    const QByteArray text = sql().toUtf8();
    const char *tail = text.constData();
    const char *end = tail + text.size();
    // The limit holds over the whole text, not over each statement separately.
    const detail::TimeLimit timeLimit(conn, m_access != SqlAccess::Program);
    // Reset first, so that when a statement fails the count covers only the statements before it.
    m_rowsAffected = 0;
    while (tail < end) {
        std::optional<detail::Stmt> owned = conn.compileNext(tail, end, policyOf(m_access), sql());
        if (!owned)
            break;
        sqlite3_stmt *stmt = owned->handle();
        for (int i = 1; i <= sqlite3_bind_parameter_count(stmt); ++i) {
            const QString name = utf8(sqlite3_bind_parameter_name(stmt, i)).mid(1).toLower();
            owned->bind(i, paramValue(m_params.value(name)));
        }
        // Any rows a statement returns are stepped through and dropped.
        while (owned->step()) { }
        // The connection's count is taken after each statement and summed over all of them.
        m_rowsAffected += conn.changes();
    }
}

} // namespace db
