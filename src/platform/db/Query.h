#pragma once

#include "platform/db/DataSet.h"

#include <QHash>

// SQL text run on the database. open() gives the result as a cursor (read whole when opened);
// the result is live, so its rows can be edited, when it reads plain columns of one table and
// SQLite's program for it gives each row from one row of that table.
// execSql() runs statements that return no rows.
namespace db {

// What SQL text of a query may do; text typed by a user runs under a narrower access.
enum class SqlAccess {
    Program, // the program's own SQL
    ReadOnly, // a user's query: reads every column but the protected ones
    ChangeRows, // a user's statement: also inserts, updates and deletes rows of the tables
                // without protected columns
};

// What one statement does, as the engine compiles it.
enum class StatementKind {
    Reads, // returns rows and changes nothing
    Writes, // may change the database
    Other, // changes nothing and returns no rows (a transaction command, say)
};

// A column that SQL text returns, and the column of a table it reads as it stands (its schema,
// table and column name), or none for an expression, a constant or an aggregate.
struct ResultColumn
{
    QString name;
    QString schema;
    QString table;
    QString column;

    bool readsColumn() const { return !column.isEmpty(); }
    // Whether both read the same column of the same table (which copy of the table, where a
    // statement reads one twice, is not told).
    bool sameOrigin(const ResultColumn &other) const;
};

class Query : public DataSet
{
public:
    explicit Query(Database &db);

    void setSql(const QString &text);
    // Adds one line to the SQL text.
    void addSql(const QString &line);
    void clearSql() { setSql(QString()); }
    QString sql() const { return m_lines.join(QLatin1Char('\n')); }

    // Value of the parameter ":name" of the SQL text.
    void setParam(const QString &name, const QVariant &value);
    void clearParams() { m_params.clear(); }
    void setAccess(SqlAccess access) { m_access = access; }
    SqlAccess access() const { return m_access; }

    // The kind of every statement of the SQL text, in order; none of them runs. A user's text
    // (any access but the program's) is compiled as a user's statement: SQL the engine cannot
    // compile or that access refuses (a PRAGMA, say) raises its error and changes nothing.
    std::vector<StatementKind> statementKinds();
    // The names of the columns the SQL text returns, from compiling its statement under the
    // query's access; nothing runs. SQL the engine cannot compile or the access refuses raises
    // its error; a statement that returns no rows gives none.
    QStringList columnNames();
    // The same columns with where each comes from.
    std::vector<ResultColumn> resultColumns();
    // Runs every statement of the SQL text; rowsAffected() then counts the rows they changed.
    void execSql();
    qint64 rowsAffected() const { return m_rowsAffected; }
    bool isLive() const { return m_live; }

    int recordCount() override;

protected:
    void doOpen() override;
    void doClose() override;
    void readPage(bool forward, const Row *from, int limit, std::vector<Row> &rows) override;
    bool readRow(qint64 rowid, Row &row) override;
    void filterChanged() override;
    Row writeInsert(const Row &row) override;
    void writeUpdate(const Row &original, const Row &row,
                     const std::vector<bool> &modified) override;
    void writeDelete(const Row &row) override;

private:
    // Reads the rows of `sql`; false, with none kept, when a live read meets a rowid twice.
    bool run(const QString &sql, bool live);
    int positionOf(qint64 rowid) const;
    // Drops the row at `position` from those read.
    void removeAt(int position);
    Row readBase(qint64 rowid);

    QStringList m_lines;
    QHash<QString, QVariant> m_params;
    SqlAccess m_access = SqlAccess::Program;
    qint64 m_rowsAffected = 0;
    bool m_live = false;
    QString m_baseSchema;
    QString m_baseTable;
    QStringList m_baseColumns;
    std::vector<Row> m_rows;
    // Where each row is in m_rows, by rowid: one place for each, so that paging from a row can
    // only move on.
    QHash<qint64, int> m_positions;
};

// Gives a shared query a narrower access for one use: on leaving the scope, also by an
// exception, the query is closed and gets the access it had before (the program's own, unless
// an outer scope narrowed it).
class AccessScope
{
public:
    AccessScope(Query &query, SqlAccess access) : m_query(query), m_previous(query.access())
    {
        m_query.setAccess(access);
    }
    ~AccessScope()
    {
        m_query.close();
        m_query.setAccess(m_previous);
    }
    AccessScope(const AccessScope &) = delete;
    AccessScope &operator=(const AccessScope &) = delete;

private:
    Query &m_query;
    const SqlAccess m_previous;
};

} // namespace db
