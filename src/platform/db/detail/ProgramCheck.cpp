/*
 * Refuses user SQL from what its compiled program does. refresh() keeps a map of every b-tree of
 * every attached database, keyed by database number and root page and marked closed, read-only or
 * holding protected slots. The map is rebuilt only when a schema version or the protected-column
 * list changes. check() then walks the program three times. The first pass vets each Open and
 * OpenWrite and notes which trees each cursor may stand on. The second refuses unlisted virtual
 * tables and lets OpenDup cursors inherit their source's trees. The third refuses reads of
 * protected slots.
 */
#include "platform/db/detail/ProgramCheck.h"

#include "platform/db/detail/Connection.h"
#include "platform/db/detail/Program.h"

#include <QVarLengthArray>

#include <vector>

namespace db::detail {

namespace {

// The root page of the schema table in every database.
constexpr int kSchemaRoot = 1;
// PRAGMA table_xinfo's "hidden" of a generated column that is computed, not stored.
constexpr int kVirtualColumn = 2;

// Cursor numbers count within each program.
qint64 cursorKey(const Instruction &i, int cursor)
{
    // The program index goes in the high 32 bits so equal cursor numbers in different trigger
    // programs stay apart. The quint32 cast keeps a negative number from sign-extending into those
    // bits.
    return (qint64(i.program) << 32) | quint32(cursor);
}

// With no column the refusal text is left empty, so the error carries only SQLITE_AUTH and the
// context.
[[noreturn]] void refuse(Connection &conn, const QString &table, const QString &column,
                         const QString &context)
{
    conn.refusal = column.isEmpty()
        ? QString()
        : QStringLiteral("Access denied by the SQL text's permissions: the column %1 of the table "
                         "%2 holds secrets")
              .arg(column, table);
    conn.fail(SQLITE_AUTH, context);
}

} // namespace

qint64 ProgramCheck::storedKey(int database, int root)
{
    return (qint64(database) << 32) | quint32(root);
}

void ProgramCheck::check(Connection &conn, sqlite3_stmt *stmt, Policy policy,
                         const QString &context)
{
    // An EXPLAIN statement lists a program and runs none of it.
    if (sqlite3_stmt_isexplain(stmt))
        return;
    // Refreshing before the program is read makes root pages match the schema the statement was
    // compiled against.
    refresh(conn);
    const std::vector<Instruction> program = instructionsOf(conn, stmt, policy, context);
    // What each cursor may be opened on. A cursor number may serve several b-trees in turn; the
    // reads of it are checked against each of them, wherever control flow takes it.
    QHash<qint64, QVarLengthArray<const Stored *, 2>> cursors;
    for (const Instruction &i : program) {
        if (i.opcode != Opcode::Open && i.opcode != Opcode::OpenWrite)
            continue;
        const auto stored = m_stored.constFind(storedKey(i.p3, i.p2));
        // A root held in a register cannot be tied to a tree before the program runs, so it is
        // refused like an unknown root.
        if ((i.p5 & kRootInRegister) || stored == m_stored.cend())
            refuse(conn, QString(), QString(), context);
        if (stored->closed)
            refuse(conn, stored->table, stored->secret, context);
        if (i.opcode == Opcode::OpenWrite && stored->readOnly)
            refuse(conn, stored->table, QString(), context);
        // An empty filter list places no limit; only a non-empty one restricts which tables
        // Policy::Filter may open.
        if (policy == Policy::Filter && !conn.filterTables.isEmpty()
            && !conn.filterTables.contains(stored->table, Qt::CaseInsensitive))
            refuse(conn, stored->table, QString(), context);
        // Appending rather than replacing matters: a cursor number reopened on another tree is
        // checked against every tree it held.
        cursors[cursorKey(i, i.p1)].append(&*stored);
    }
    for (const Instruction &i : program) {
        if (i.opcode == Opcode::VirtualOpen && !conn.readerTables.contains(i.p4)) {
            conn.refusal = virtualTableRefusal();
            conn.fail(SQLITE_AUTH, context);
        }
        if (i.opcode != Opcode::OpenDup)
            continue;
        // The source list is taken as a copy, so inserting the new cursor's entry cannot
        // invalidate it. A dup of a dup works only when its source's OpenDup comes earlier in the
        // list.
        const auto source = cursors.value(cursorKey(i, i.p2));
        cursors[cursorKey(i, i.p1)].append(source.constData(), source.size());
    }
    for (const Instruction &i : program) {
        if (i.opcode != Opcode::Column && i.opcode != Opcode::RowData)
            continue;
        // Cursors that no Open recorded, such as sorters or ephemeral tables, have empty lists and
        // so are not checked here.
        for (const Stored *stored : cursors.value(cursorKey(i, i.p1))) {
            if (i.opcode == Opcode::Column && stored->secretSlots.contains(i.p2))
                refuse(conn, stored->table, stored->secretSlots.value(i.p2), context);
            if (i.opcode == Opcode::RowData && !stored->secretSlots.isEmpty())
                refuse(conn, stored->table, stored->secret, context);
        }
    }
}

void ProgramCheck::refresh(Connection &conn)
{
    std::vector<std::pair<int, QString>> databases;
    QString stamp;
    {
        Stmt list = conn.prepare(QStringLiteral("SELECT seq, name FROM pragma_database_list"));
        while (list.step())
            databases.emplace_back(int(list.columnInt(0)), list.columnText(1));
    }
    for (const auto &[database, schema] : databases) {
        Stmt version = conn.prepare(QStringLiteral("PRAGMA %1.schema_version").arg(quoted(schema)));
        version.step();
        // The stamp lists each schema with its version, for example "main:12;temp:3;". Any attach,
        // detach or schema change alters it.
        stamp += schema + QLatin1Char(':') + version.columnText(0) + QLatin1Char(';');
    }
    if (stamp == m_stamp && conn.secretColumns == m_secretColumns)
        return;
    // Cached one-row decisions are dropped along with the trees, because they were reached from
    // the old root pages.
    m_stored.clear();
    m_stamp.clear();
    m_databases.clear();
    m_oneRowEach.clear();
    for (const auto &[database, schema] : databases) {
        readSchema(conn, database, schema);
        m_databases.insert(schema.toLower(), database);
    }
    m_stamp = stamp;
    m_secretColumns = conn.secretColumns;
}

void ProgramCheck::readSchema(Connection &conn, int database, const QString &schema)
{
    Stored schemaTable;
    schemaTable.table = QStringLiteral("sqlite_schema");
    schemaTable.readOnly = true;
    // Root page 1 is the schema table. It stays readable, so the schema's text stays open, but it
    // is read-only, so writes to it are refused.
    m_stored.insert(storedKey(database, kSchemaRoot), schemaTable);
    // Views and virtual tables have rootpage 0, so only real b-trees are listed.
    Stmt objects = conn.prepare(
        QStringLiteral(
            "SELECT type, name, tbl_name, rootpage FROM %1.sqlite_schema WHERE rootpage > 0")
            .arg(quoted(schema)));
    while (objects.step()) {
        const QString name = objects.columnText(1);
        const QString table = objects.columnText(2);
        // Protected columns are looked up by the lower-cased name of the owning table, for an
        // index as well as for a table.
        const auto secrets = conn.secretColumns.constFind(table.toLower());
        Stored stored;
        if (secrets != conn.secretColumns.cend())
            stored = objects.columnText(0) == QLatin1String("table")
                ? secretTable(conn, schema, table, *secrets)
                : secretIndex(conn, schema, table, name, *secrets);
        stored.table = table;
        stored.index = objects.columnText(0) != QLatin1String("table");
        // Every tree whose owning table starts with _kes_ is closed, its indexes included,
        // whatever its protected columns.
        stored.closed
            = stored.closed || table.startsWith(QLatin1String("_kes_"), Qt::CaseInsensitive);
        m_stored.insert(storedKey(database, int(objects.columnInt(3))), stored);
    }
}

ProgramCheck::Stored ProgramCheck::secretTable(Connection &conn, const QString &schema,
                                               const QString &table, const QStringList &secrets)
{
    Stored stored;
    stored.readOnly = true;
    // Only the first protected column is named in a refusal message.
    stored.secret = secrets.value(0);
    // A table without rowids keeps its record in its primary key's order, and a generated
    // column is not read where it is stored: such a table stays closed altogether.
    Stmt kind = conn.prepare(
        QStringLiteral("SELECT wr FROM pragma_table_list(?) WHERE schema = ? COLLATE NOCASE"));
    kind.bindText(1, table);
    kind.bindText(2, schema);
    // A nonzero wr marks a WITHOUT ROWID table, which closes the whole table.
    stored.closed = kind.step() && kind.columnInt(0) != 0;
    Stmt columns
        = conn.prepare(QStringLiteral("SELECT name, hidden FROM pragma_table_xinfo(?, ?)"));
    columns.bindText(1, table);
    columns.bindText(2, schema);
    int slot = 0;
    while (columns.step()) {
        const QString name = columns.columnText(0);
        const int hidden = int(columns.columnInt(1));
        if (secrets.contains(name, Qt::CaseInsensitive)) {
            // A protected column that is hidden or generated closes the whole table.
            stored.closed = stored.closed || hidden != 0;
            stored.secretSlots.insert(slot, name);
        }
        // Only virtual generated columns (hidden 2) take no record slot. For columns a, v
        // (virtual), b, a takes slot 0 and b takes slot 1.
        if (hidden != kVirtualColumn)
            ++slot;
    }
    return stored;
}

ProgramCheck::Stored ProgramCheck::secretIndex(Connection &conn, const QString &schema,
                                               const QString &table, const QString &index,
                                               const QStringList &secrets)
{
    // An index that holds a protected column gives it away by its order and its seeks, without
    // a read of the column; one over an expression or with a condition may too.
    Stored stored;
    stored.readOnly = true;
    Stmt list = conn.prepare(QStringLiteral(
        "SELECT partial FROM pragma_index_list(?, ?) WHERE name = ? COLLATE NOCASE"));
    list.bindText(1, table);
    list.bindText(2, schema);
    list.bindText(3, index);
    // A partial index is closed.
    stored.closed = list.step() && list.columnInt(0) != 0;
    Stmt columns = conn.prepare(QStringLiteral("SELECT cid, name FROM pragma_index_xinfo(?, ?)"));
    columns.bindText(1, index);
    columns.bindText(2, schema);
    while (columns.step()) {
        const QString name = columns.columnText(1);
        if (secrets.contains(name, Qt::CaseInsensitive))
            stored.secret = name;
        // A cid of -2 is an expression column. An index with an expression column or any protected
        // column is closed.
        stored.closed = stored.closed || columns.columnInt(0) == -2 || !stored.secret.isEmpty();
    }
    return stored;
}

} // namespace db::detail
