#pragma once

// Internal to the table engine: the metadata tables that keep field types, indexes, structure
// versions and descriptions next to the tables.

#include "platform/db/Schema.h"
#include "platform/db/detail/Connection.h"

namespace db::detail {

// A value as an SQL literal (text single-quoted, embedded quotes doubled).
QString sqlLiteral(const SqlValue &value);
// "main" for an empty name, else the schema as given.
QString schemaOf(const QString &schema);
// Creates the metadata tables of `schema` when they are missing.
void ensureMetaTables(Connection &conn, const QString &schema);
// Our format version stored in main; 0 for a database that has tables but no metadata.
int readFormatVersion(Connection &conn);
void writeFormatVersion(Connection &conn, int version);
QString metaValue(Connection &conn, const QString &key);
void setMetaValue(Connection &conn, const QString &key, const QString &value);
// Reloads the protected columns of the tables, which user SQL may not read.
void refreshSecretTables(Connection &conn);
// The stored name of `name` in `schema` (its letter case as created), empty when missing.
QString storedTableName(Connection &conn, const QString &schema, const QString &name);
// Writes the definition's rows into the metadata (replacing those of the same table).
void writeMeta(Connection &conn, const QString &schema, const TableDef &def);
void removeMeta(Connection &conn, const QString &schema, const QString &table);
// CREATE TABLE / CREATE INDEX text for `def` in `schema` under the table name `name`.
QString createTableSql(const QString &schema, const QString &name, const TableDef &def);
QStringList createIndexSql(const QString &schema, const QString &name, const TableDef &def);
QString indexSqlName(const QString &table, const QString &index);

} // namespace db::detail
