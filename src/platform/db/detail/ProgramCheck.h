#pragma once

// Internal to the table engine: the check of the program that SQLite compiled from SQL that a
// user or a template wrote. The authorizer hears of the columns a statement names, not of every
// column its program reads: the shared column of FULL JOIN ... USING, for one, is read through
// coalesce() without a word to it. The program is what runs, so it is read instruction by
// instruction (SQLite's EXPLAIN of the statement, the programs of its triggers included) and
// refused when it opens what user SQL may not open or reads a protected column.

#include <QHash>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

namespace db::detail {

class Connection;
enum class Policy;

class ProgramCheck
{
public:
    // Throws the "access denied" engine error, naming `context` as its SQL, when the program of
    // `stmt`, compiled under `policy`:
    // - opens a metadata table of the program's (_kes_*), or an index that holds a protected
    //   column, or one that the table engine cannot place;
    // - reads a protected column of its table (in its value, its length or its type, in a
    //   result, a condition, a sort key or a copied record alike: a condition or a sort on such
    //   a column tells of its value as surely as a result does);
    // - writes to a table with protected columns or to the schema table;
    // - under Policy::Filter with filter tables, opens any other table;
    // - opens a virtual table other than the connection's reader tables.
    // Rowids, the other columns and the schema's text stay open to it.
    void check(Connection &conn, sqlite3_stmt *stmt, Policy policy, const QString &context);

    // Whether `live`, the SELECT `plain` with the rowid of `table` in `schema` added as its last
    // column (both compiled under `policy`), gives each of its rows from one row of that table
    // and that row's rowid, and the same rows as `plain`: its program reads one cursor over the
    // table (with the indexes that place it), nothing of another table or a virtual table, and
    // neither groups nor aggregates; and it does all that `plain` does, so that the rowid has
    // not made rows distinct that `plain` merges.
    bool readsOneRowEach(Connection &conn, sqlite3_stmt *plain, sqlite3_stmt *live, Policy policy,
                         const QString &schema, const QString &table);

private:
    // A b-tree of the database: a table or an index, by the table whose rows it holds.
    struct Stored
    {
        QString table;
        bool closed = false; // user SQL may not open it at all
        bool readOnly = false; // user SQL may not open it for writing
        bool index = false; // an index of the table, not the table's own b-tree
        QString secret; // a protected column it holds, for the refusal's message
        QHash<int, QString> secretSlots; // a table's protected columns by their record slot
    };

    static qint64 storedKey(int database, int root);
    void refresh(Connection &conn);
    void readSchema(Connection &conn, int database, const QString &schema);
    Stored secretTable(Connection &conn, const QString &schema, const QString &table,
                       const QStringList &secrets);
    Stored secretIndex(Connection &conn, const QString &schema, const QString &table,
                       const QString &index, const QStringList &secrets);

    QHash<qint64, Stored> m_stored; // by database number (high half) and root page
    QString m_stamp; // the schema versions that m_stored was read at
    QHash<QString, QStringList> m_secretColumns; // the protected columns it was read with
    QHash<QString, int> m_databases; // database numbers by lower-case schema name
    QHash<QByteArray, bool> m_oneRowEach; // readsOneRowEach() by policy and live SQL
};

} // namespace db::detail
