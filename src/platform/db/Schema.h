#pragma once

#include "platform/db/Value.h"

#include <QString>
#include <QStringList>

#include <vector>

// Table structures as plain data: a table is declared as one TableDef, so the creation of a data
// folder, its upgrade steps and a conformance test can all read the same declaration.
namespace db {

class Database;

// How the layer treats a column's values on write and read.
enum class Protection {
    None,
    PasswordHash, // stored as a salted Argon2id hash; compare with verifyPassword()
    Encrypted, // stored encrypted under the tables' password, read back as plain text
};

// Index compression kinds that a structure declares; kept with the table, with no effect on
// how SQLite stores the index.
enum class IndexCompression { None, Duplicate, Trailing, Full };

struct FieldDef
{
    QString name {};
    FieldType type = FieldType::String;
    int size = 0; // string fields: the most characters kept; 0 = no limit
    bool required = false; // not empty
    QString defaultValue {}; // in the field's text form; empty = no default
    Protection protection = Protection::None;
    // In a restructure: the existing field whose values this field takes (empty = the field of
    // the same name, if any). readTableDef() fills it, so renaming a read field keeps its data.
    QString copyFrom {};
};

struct IndexDef
{
    QString name {}; // the primary index is named ""
    QString fields {}; // "Field" or "Field1;Field2"
    bool primary = false; // unique; at most one per table
    IndexCompression compression = IndexCompression::None;

    QStringList fieldList() const;
};

struct TableDef
{
    QString name {};
    std::vector<FieldDef> fields {};
    std::vector<IndexDef> indexes {};
    int versionMajor = 1;
    int versionMinor = 0;
    QString description {};

    // Position of a field by name, letter case ignored; -1 when missing.
    int fieldIndex(const QString &fieldName) const;
    FieldDef *field(const QString &fieldName);
    const FieldDef *field(const QString &fieldName) const;
    // An index by name, letter case ignored ("" finds the primary index).
    IndexDef *index(const QString &indexName);
    const IndexDef *index(const QString &indexName) const;
    void insertField(int position, const FieldDef &def);
    void removeField(const QString &fieldName);
    void removeIndex(const QString &indexName);
};

// A table's name without a ".DAT" extension (letter case ignored).
QString tableNameOf(const QString &name);

// `schema` is "" for the data folder's database or kMemorySchema; names ignore letter case and
// may carry ".DAT".
bool tableExists(Database &db, const QString &name, const QString &schema = {});
// Creates the table with its indexes; throws the engine error when it exists.
void createTable(Database &db, const TableDef &def, const QString &schema = {});
void deleteTable(Database &db, const QString &name, const QString &schema = {});
// The stored structure; throws the "table missing" engine error when there is no such table.
TableDef readTableDef(Database &db, const QString &name, const QString &schema = {});

} // namespace db
