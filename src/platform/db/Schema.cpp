/*
 * Maps table definitions onto SQLite tables. It also keeps metadata in three tables in each
 * schema, _kes_tables, _kes_fields and _kes_indexes, plus main._kes_meta, which holds the format
 * version. createTable builds the DDL and indexes and writes the metadata under one savepoint, and
 * deleteTable drops a table and removes its metadata. readTableDef reads a definition back from
 * the metadata, or from SQLite's catalogue for a table made by plain SQL. Every change that can
 * alter field protection ends by rebuilding the connection's secretColumns from _kes_fields.
 */
#include "platform/db/Schema.h"

#include "platform/db/Database.h"
#include "platform/db/EngineCode.h"
#include "platform/db/detail/Meta.h"
#include "platform/errors/Exceptions.h"

#include <algorithm>

namespace db {

namespace {

// These are the names stored in _kes_fields.type, indexed by the FieldType value, so their order
// must follow the enum's order.
const char *const kTypeNames[] = {"string", "integer", "word",     "boolean", "currency",
                                  "date",   "time",    "datetime", "float",   "memo"};

QString typeName(FieldType type)
{
    return QLatin1String(kTypeNames[int(type)]);
}

// An unknown stored name reads back as String.
FieldType typeFromName(const QString &name)
{
    for (int i = 0; i < int(std::size(kTypeNames)); ++i)
        if (name == QLatin1String(kTypeNames[i]))
            return FieldType(i);
    return FieldType::String;
}

// "INT" is checked first, so "BIGINT" maps to Integer. A declared type such as "DOUBLE" maps to
// Float, and anything else, including an empty type, maps to String.
FieldType typeFromDeclared(const QString &declared)
{
    const QString upper = declared.toUpper();
    if (upper.contains(QLatin1String("INT")))
        return FieldType::Integer;
    if (upper.contains(QLatin1String("REAL")) || upper.contains(QLatin1String("FLOA"))
        || upper.contains(QLatin1String("DOUB")))
        return FieldType::Float;
    return FieldType::String;
}

QString columnSql(const FieldDef &field)
{
    QString sql = detail::quoted(field.name) + QLatin1Char(' ') + sqlTypeOf(field.type);
    // Text fields always get a DEFAULT clause, built from defaultValue even when that is empty.
    // Other types get one only when a default is set.
    if (isTextType(field.type) || !field.defaultValue.isEmpty())
        sql += QStringLiteral(" DEFAULT ")
            + detail::sqlLiteral(toStorage(field.type, field.size, field.defaultValue, field.name));
    return sql;
}

// The structure of a table made by plain SQL, read from SQLite's own catalogue.
TableDef defFromCatalogue(detail::Connection &conn, const QString &schema, const QString &name)
{
    TableDef def;
    def.name = name;
    // Catalogue tables have no stored description or version, so the name stands in as the
    // description and the versions keep their defaults.
    def.description = name;
    detail::Stmt columns = conn.prepare(
        QStringLiteral("SELECT name, type FROM pragma_table_info(?, ?) ORDER BY cid"));
    columns.bindText(1, name);
    columns.bindText(2, schema);
    while (columns.step()) {
        FieldDef field;
        field.name = columns.columnText(0);
        field.type = typeFromDeclared(columns.columnText(1));
        // copyFrom is the field's own name, so a later restructure copies each column by name.
        field.copyFrom = field.name;
        def.fields.push_back(field);
    }
    return def;
}

} // namespace

QStringList IndexDef::fieldList() const
{
    // Field names are separated by ';', with blanks dropped and spaces trimmed: "A; B;;C " gives
    // A, B and C.
    QStringList list = fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString &f : list)
        f = f.trimmed();
    return list;
}

int TableDef::fieldIndex(const QString &fieldName) const
{
    // Names match ignoring case, and the first match wins. The result is -1 when no field matches.
    for (int i = 0; i < int(fields.size()); ++i)
        if (fields[i].name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

FieldDef *TableDef::field(const QString &fieldName)
{
    const int i = fieldIndex(fieldName);
    return i < 0 ? nullptr : &fields[i];
}

const FieldDef *TableDef::field(const QString &fieldName) const
{
    const int i = fieldIndex(fieldName);
    return i < 0 ? nullptr : &fields[i];
}

IndexDef *TableDef::index(const QString &indexName)
{
    for (IndexDef &i : indexes)
        if (indexName.isEmpty() ? i.primary : i.name.compare(indexName, Qt::CaseInsensitive) == 0)
            return &i;
    return nullptr;
}

const IndexDef *TableDef::index(const QString &indexName) const
{
    // Reuses the non-const lookup; the returned pointer is const again.
    return const_cast<TableDef *>(this)->index(indexName);
}

void TableDef::insertField(int position, const FieldDef &def)
{
    // An out-of-range position is pulled into range: -3 inserts at the front, and any position
    // past the end appends.
    position = std::clamp(position, 0, int(fields.size()));
    fields.insert(fields.begin() + position, def);
}

void TableDef::removeField(const QString &fieldName)
{
    const int i = fieldIndex(fieldName);
    // Only the first field with that name is removed; an unknown name does nothing.
    if (i >= 0)
        fields.erase(fields.begin() + i);
}

void TableDef::removeIndex(const QString &indexName)
{
    // Every index whose name matches, ignoring case, is removed.
    indexes.erase(std::remove_if(indexes.begin(), indexes.end(),
                                 [&](const IndexDef &i) {
                                     return i.name.compare(indexName, Qt::CaseInsensitive) == 0;
                                 }),
                  indexes.end());
}

QString tableNameOf(const QString &name)
{
    // " Orders.dat " gives "Orders"; the suffix check ignores case.
    QString n = name.trimmed();
    if (n.endsWith(QLatin1String(".DAT"), Qt::CaseInsensitive))
        n.chop(4);
    return n;
}

namespace detail {

QString sqlLiteral(const SqlValue &value)
{
    switch (value.kind) {
    case SqlValue::Null:
        return QStringLiteral("NULL");
    case SqlValue::Int:
        return QString::number(value.i);
    case SqlValue::Real:
        // Seventeen significant digits let the literal read back as the same double.
        return QString::number(value.d, 'g', 17);
    default: {
        // Any other kind is written as UTF-8 text with quotes doubled, so O'Neil becomes
        // 'O''Neil'.
        QString text = QString::fromUtf8(value.bytes);
        text.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    }
}

QString schemaOf(const QString &schema)
{
    return schema.isEmpty() ? QStringLiteral("main") : schema;
}

void ensureMetaTables(Connection &conn, const QString &schema)
{
    const QString s = quoted(schemaOf(schema));
    // IF NOT EXISTS lets this run again on a schema that already has the tables.
    conn.exec(QStringLiteral(
                  "CREATE TABLE IF NOT EXISTS %1._kes_tables (name TEXT PRIMARY KEY COLLATE NOCASE,"
                  " major INTEGER, minor INTEGER, description TEXT);"
                  "CREATE TABLE IF NOT EXISTS %1._kes_fields (tbl TEXT COLLATE NOCASE, pos INTEGER,"
                  " name TEXT, type TEXT, size INTEGER, required INTEGER, dflt TEXT,"
                  " protection INTEGER, PRIMARY KEY (tbl, pos));"
                  "CREATE TABLE IF NOT EXISTS %1._kes_indexes (tbl TEXT COLLATE NOCASE,"
                  " pos INTEGER, name TEXT, fields TEXT, isprimary INTEGER, compression INTEGER,"
                  " PRIMARY KEY (tbl, pos));")
                  .arg(s));
    if (schemaOf(schema) == QLatin1String("main")) {
        // The format version is written only when _kes_meta is first created, so an existing
        // version is never overwritten here.
        const bool hadMeta
            = !storedTableName(conn, QString(), QStringLiteral("_kes_meta")).isEmpty();
        conn.exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS main._kes_meta (key TEXT PRIMARY KEY, value TEXT)"));
        if (!hadMeta)
            writeFormatVersion(conn, Database::currentFormatVersion());
    }
}

int readFormatVersion(Connection &conn)
{
    // With no _kes_meta table, a file with no user tables counts as the current format, and one
    // with user tables counts as format 0.
    if (storedTableName(conn, QString(), QStringLiteral("_kes_meta")).isEmpty()) {
        Stmt count = conn.prepare(QStringLiteral(
            "SELECT count(*) FROM main.sqlite_master WHERE type = 'table' AND name NOT LIKE "
            "'\\_kes\\_%' ESCAPE '\\' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
        count.step();
        return count.columnInt(0) == 0 ? Database::currentFormatVersion() : 0;
    }
    return metaValue(conn, QStringLiteral("format")).toInt();
}

void writeFormatVersion(Connection &conn, int version)
{
    setMetaValue(conn, QStringLiteral("format"), QString::number(version));
}

QString metaValue(Connection &conn, const QString &key)
{
    Stmt stmt = conn.prepare(QStringLiteral("SELECT value FROM main._kes_meta WHERE key = ?"));
    stmt.bindText(1, key);
    return stmt.step() ? stmt.columnText(0) : QString();
}

void setMetaValue(Connection &conn, const QString &key, const QString &value)
{
    Stmt stmt = conn.prepare(
        QStringLiteral("INSERT OR REPLACE INTO main._kes_meta (key, value) VALUES (?, ?)"));
    stmt.bindText(1, key);
    stmt.bindText(2, value);
    stmt.step();
}

void refreshSecretTables(Connection &conn)
{
    // Keys are lower-cased table names, and only the main schema's protected fields are read.
    conn.secretColumns.clear();
    Stmt stmt = conn.prepare(
        QStringLiteral("SELECT tbl, name FROM main._kes_fields WHERE protection <> 0"));
    while (stmt.step())
        conn.secretColumns[stmt.columnText(0).toLower()] << stmt.columnText(1);
}

QString storedTableName(Connection &conn, const QString &schema, const QString &name)
{
    // Lookup ignores case and returns the name as stored; the result is empty when there is no
    // such table.
    Stmt stmt = conn.prepare(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = "
                                            "'table' AND name = ? COLLATE NOCASE")
                                 .arg(quoted(schemaOf(schema))));
    stmt.bindText(1, name);
    return stmt.step() ? stmt.columnText(0) : QString();
}

void removeMeta(Connection &conn, const QString &schema, const QString &table)
{
    const QString s = quoted(schemaOf(schema));
    for (const char *meta :
         {"_kes_tables WHERE name", "_kes_fields WHERE tbl", "_kes_indexes WHERE tbl"}) {
        Stmt stmt
            = conn.prepare(QStringLiteral("DELETE FROM %1.%2 = ?").arg(s, QLatin1String(meta)));
        stmt.bindText(1, table);
        stmt.step();
    }
}

void writeMeta(Connection &conn, const QString &schema, const TableDef &def)
{
    const QString s = quoted(schemaOf(schema));
    // Old rows are removed first, so writing a definition again replaces it instead of breaking
    // the (tbl, pos) primary keys.
    removeMeta(conn, schema, def.name);
    Stmt table
        = conn.prepare(QStringLiteral("INSERT INTO %1._kes_tables VALUES (?, ?, ?, ?)").arg(s));
    table.bindText(1, def.name);
    table.bindInt(2, def.versionMajor);
    table.bindInt(3, def.versionMinor);
    table.bindText(4, def.description);
    table.step();
    // pos follows the vector order, which readTableDef restores with ORDER BY pos.
    for (int pos = 0; pos < int(def.fields.size()); ++pos) {
        const FieldDef &f = def.fields[pos];
        Stmt field = conn.prepare(
            QStringLiteral("INSERT INTO %1._kes_fields VALUES (?, ?, ?, ?, ?, ?, ?, ?)").arg(s));
        field.bindText(1, def.name);
        field.bindInt(2, pos);
        field.bindText(3, f.name);
        field.bindText(4, typeName(f.type));
        field.bindInt(5, f.size);
        field.bindInt(6, f.required ? 1 : 0);
        field.bindText(7, f.defaultValue);
        field.bindInt(8, int(f.protection));
        field.step();
    }
    for (int pos = 0; pos < int(def.indexes.size()); ++pos) {
        const IndexDef &i = def.indexes[pos];
        Stmt index = conn.prepare(
            QStringLiteral("INSERT INTO %1._kes_indexes VALUES (?, ?, ?, ?, ?, ?)").arg(s));
        index.bindText(1, def.name);
        index.bindInt(2, pos);
        index.bindText(3, i.name);
        // The field list is stored in normalized form, for example "A;B".
        index.bindText(4, i.fieldList().join(QLatin1Char(';')));
        index.bindInt(5, i.primary ? 1 : 0);
        index.bindInt(6, int(i.compression));
        index.step();
    }
}

QString createTableSql(const QString &schema, const QString &name, const TableDef &def)
{
    QStringList columns;
    for (const FieldDef &f : def.fields)
        columns << columnSql(f);
    return QStringLiteral("CREATE TABLE %1.%2 (%3)")
        .arg(quoted(schemaOf(schema)), quoted(name), columns.join(QStringLiteral(", ")));
}

QString indexSqlName(const QString &table, const QString &index)
{
    return table + QLatin1Char('$') + index;
}

QStringList createIndexSql(const QString &schema, const QString &name, const TableDef &def)
{
    QStringList statements;
    for (const IndexDef &i : def.indexes) {
        QStringList columns;
        for (const QString &f : i.fieldList()) {
            // An index naming a field the definition lacks throws InvalidIndexDescription, before
            // any statement is returned.
            if (def.fieldIndex(f) < 0)
                throw err::EngineError(EngineCode::InvalidIndexDescription,
                                       QStringLiteral("Index '%1' of table '%2' names the unknown "
                                                      "field '%3'")
                                           .arg(i.name, def.name, f));
            // The field's stored spelling is used, not the spelling written in the index.
            columns << quoted(def.fields[def.fieldIndex(f)].name);
        }
        // A primary index becomes UNIQUE. The SQL name joins table and index, for example
        // Orders$ByDate.
        statements << QStringLiteral("CREATE %1INDEX %2.%3 ON %4 (%5)")
                          .arg(i.primary ? QStringLiteral("UNIQUE ") : QString(),
                               quoted(schemaOf(schema)), quoted(indexSqlName(name, i.name)),
                               quoted(name), columns.join(QStringLiteral(", ")));
    }
    return statements;
}

} // namespace detail

bool tableExists(Database &db, const QString &name, const QString &schema)
{
    return !detail::storedTableName(db.connection(), schema, tableNameOf(name)).isEmpty();
}

void createTable(Database &db, const TableDef &def, const QString &schema)
{
    detail::Connection &conn = db.connection();
    TableDef stored = def;
    stored.name = tableNameOf(def.name);
    // The existence check runs on the name without ".DAT" and ignores case, so an existing table
    // of the same name is reported as SqlError.
    if (!detail::storedTableName(conn, schema, stored.name).isEmpty())
        throw err::EngineError(EngineCode::SqlError,
                               QStringLiteral("Table '%1' already exists").arg(stored.name));
    const bool own = !db.inTransaction();
    // A savepoint is used only when no transaction is open. Inside one, a failure leaves the
    // partial work to the caller's transaction.
    if (own)
        conn.exec(QStringLiteral("SAVEPOINT create_table"));
    try {
        conn.exec(detail::createTableSql(schema, stored.name, stored));
        for (const QString &sql : detail::createIndexSql(schema, stored.name, stored))
            conn.exec(sql);
        detail::writeMeta(conn, schema, stored);
        if (own)
            conn.exec(QStringLiteral("RELEASE create_table"));
    } catch (...) {
        // The savepoint is rolled back and released, and the original exception is rethrown.
        if (own)
            conn.exec(QStringLiteral("ROLLBACK TO create_table; RELEASE create_table"));
        throw;
    }
    detail::refreshSecretTables(conn);
}

void deleteTable(Database &db, const QString &name, const QString &schema)
{
    detail::Connection &conn = db.connection();
    const QString stored = detail::storedTableName(conn, schema, tableNameOf(name));
    if (stored.isEmpty())
        throw err::EngineError(EngineCode::TableMissing,
                               QStringLiteral("Table '%1' does not exist").arg(name));
    // Cached statements are dropped before the table goes.
    conn.clearCache();
    conn.exec(QStringLiteral("DROP TABLE %1.%2")
                  .arg(detail::quoted(detail::schemaOf(schema)), detail::quoted(stored)));
    detail::removeMeta(conn, schema, stored);
    detail::refreshSecretTables(conn);
}

TableDef readTableDef(Database &db, const QString &name, const QString &schema)
{
    detail::Connection &conn = db.connection();
    const QString stored = detail::storedTableName(conn, schema, tableNameOf(name));
    if (stored.isEmpty())
        throw err::EngineError(EngineCode::TableMissing,
                               QStringLiteral("Table '%1' does not exist").arg(name));
    const QString s = detail::quoted(detail::schemaOf(schema));
    detail::Stmt table = conn.prepare(
        QStringLiteral("SELECT major, minor, description FROM %1._kes_tables WHERE name = ?")
            .arg(s));
    table.bindText(1, stored);
    // A table without a metadata row was made by plain SQL, so its structure is rebuilt from
    // SQLite's catalogue.
    if (!table.step())
        return defFromCatalogue(conn, detail::schemaOf(schema), stored);
    TableDef def;
    def.name = stored;
    def.versionMajor = int(table.columnInt(0));
    def.versionMinor = int(table.columnInt(1));
    def.description = table.columnText(2);
    detail::Stmt fields = conn.prepare(
        QStringLiteral("SELECT name, type, size, required, dflt, protection FROM %1._kes_fields "
                       "WHERE tbl = ? ORDER BY pos")
            .arg(s));
    fields.bindText(1, stored);
    while (fields.step()) {
        FieldDef f;
        f.name = fields.columnText(0);
        f.type = typeFromName(fields.columnText(1));
        f.size = int(fields.columnInt(2));
        f.required = fields.columnInt(3) != 0;
        f.defaultValue = fields.columnText(4);
        f.protection = Protection(fields.columnInt(5));
        // copyFrom starts as the field's own name, so restructuring without renaming copies each
        // column into itself.
        f.copyFrom = f.name;
        def.fields.push_back(f);
    }
    detail::Stmt indexes = conn.prepare(
        QStringLiteral("SELECT name, fields, isprimary, compression FROM %1._kes_indexes "
                       "WHERE tbl = ? ORDER BY pos")
            .arg(s));
    indexes.bindText(1, stored);
    while (indexes.step()) {
        IndexDef i;
        i.name = indexes.columnText(0);
        i.fields = indexes.columnText(1);
        i.primary = indexes.columnInt(2) != 0;
        i.compression = IndexCompression(indexes.columnInt(3));
        def.indexes.push_back(i);
    }
    return def;
}

} // namespace db
