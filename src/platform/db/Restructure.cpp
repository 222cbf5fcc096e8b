/*
 * Changes a table's structure by copying and swapping. An SQL expression is built for each new
 * field from the old definition, the rows are copied into a work table, the old table is dropped,
 * and the work table takes its name. After that the indexes, metadata and secret-column lists are
 * rewritten. The connection's statement cache is cleared before the drop and again at the end.
 * Without an enclosing transaction, the function takes exclusive access and its own transaction.
 */
#include "platform/db/Restructure.h"

#include "platform/db/Database.h"
#include "platform/db/EngineCode.h"
#include "platform/db/Table.h"
#include "platform/db/detail/Connection.h"
#include "platform/db/detail/Meta.h"
#include "platform/errors/Exceptions.h"

#include <optional>

namespace db {

namespace {

// The "_kes_" prefix keeps the work table out of readFormatVersion's count of user tables and out
// of a repair's report.
const QString kWorkTable = QStringLiteral("_kes_restructure");

QString literalOf(const FieldDef &field)
{
    return detail::sqlLiteral(toStorage(field.type, field.size, field.defaultValue, field.name));
}

// The value a row's new field takes from the old row.
QString sourceExpression(const FieldDef &field, const TableDef &old)
{
    // An empty copyFrom means the field copies from the old field of the same name; lookup ignores
    // case.
    const QString from = field.copyFrom.isEmpty() ? field.name : field.copyFrom;
    const FieldDef *source = old.field(from);
    const bool hasDefault = !field.defaultValue.isEmpty();
    // A field with no source gets its default literal if it is a text type or has a default;
    // otherwise it is NULL.
    if (!source)
        return hasDefault || isTextType(field.type) ? literalOf(field) : QStringLiteral("NULL");
    QString expr = detail::quoted(source->name);
    // A text field fed from a non-text field is cast, and NULL becomes ''. A sized String is then
    // cut down: for size 10 the expression is substr(x, 1, 10).
    if (isTextType(field.type)) {
        if (!isTextType(source->type))
            expr = QStringLiteral("ifnull(CAST(%1 AS TEXT), '')").arg(expr);
        if (field.type == FieldType::String && field.size > 0)
            expr = QStringLiteral("substr(%1, 1, %2)").arg(expr).arg(field.size);
    } else if (sqlTypeOf(field.type) != sqlTypeOf(source->type)) {
        // When the storage types differ, '' is turned into NULL before the cast, so an empty text
        // value becomes NULL rather than a cast of ''.
        expr = QStringLiteral("CAST(nullif(%1, '') AS %2)").arg(expr, sqlTypeOf(field.type));
    }
    // The default replaces both NULL and '' in the copied value, after any cast or cut.
    if (hasDefault)
        expr = QStringLiteral("CASE WHEN %1 IS NULL OR %1 = '' THEN %2 ELSE %1 END")
                   .arg(expr, literalOf(field));
    return expr;
}

// Refuses only this connection's own Table data sets on the main schema whose name, with any
// ".DAT" removed, matches the stored name ignoring case.
void refuseOwnOpenTables(detail::Connection &conn, const QString &stored)
{
    for (DataSet *set : conn.openDataSets) {
        const auto *table = dynamic_cast<Table *>(set);
        if (table && table->schemaName().isEmpty()
            && tableNameOf(table->tableName()).compare(stored, Qt::CaseInsensitive) == 0)
            throw err::EngineError(EngineCode::InUse,
                                   QStringLiteral("Table '%1' is open and cannot be "
                                                  "restructured")
                                       .arg(stored));
    }
}

} // namespace

void restructureTable(Database &db, const QString &name, const TableDef &def)
{
    detail::Connection &conn = db.connection();
    // This throws TableMissing when the table does not exist, before any lock or transaction is
    // taken.
    const TableDef old = readTableDef(db, name);
    refuseOwnOpenTables(conn, old.name);
    // Inside a transaction, the caller's ExclusiveAccess and transaction are relied on and no new
    // ones are taken.
    const bool nested = db.inTransaction();
    std::optional<ExclusiveAccess> exclusive;
    if (!nested)
        exclusive.emplace(db);
    TableDef target = def;
    // The stored spelling of the old name is kept whatever def.name says.
    target.name = old.name;
    QStringList columns, sources;
    for (const FieldDef &f : target.fields) {
        columns << detail::quoted(f.name);
        sources << sourceExpression(f, old);
    }
    conn.clearCache();
    std::optional<Transaction> transaction;
    if (!nested)
        transaction.emplace(db);
    const QString main = detail::quoted(QStringLiteral("main"));
    // A work table left behind by an interrupted run is dropped first, so the CREATE below cannot
    // fail on it.
    conn.exec(QStringLiteral("DROP TABLE IF EXISTS %1.%2").arg(main, detail::quoted(kWorkTable)));
    conn.exec(detail::createTableSql(QString(), kWorkTable, target));
    // Copying rowid keeps every row's rowid unchanged across the restructure.
    conn.exec(QStringLiteral("INSERT INTO %1.%2 (rowid, %3) SELECT rowid, %4 FROM %1.%5")
                  .arg(main, detail::quoted(kWorkTable), columns.join(QLatin1Char(',')),
                       sources.join(QLatin1Char(',')), detail::quoted(old.name)));
    conn.exec(QStringLiteral("DROP TABLE %1.%2").arg(main, detail::quoted(old.name)));
    conn.exec(QStringLiteral("ALTER TABLE %1.%2 RENAME TO %3")
                  .arg(main, detail::quoted(kWorkTable), detail::quoted(old.name)));
    // Indexes are created only after the rename, so their SQL names are built from the table's
    // real name.
    for (const QString &sql : detail::createIndexSql(QString(), old.name, target))
        conn.exec(sql);
    detail::writeMeta(conn, QString(), target);
    // The secret-column lists are refreshed because the new fields may have a different
    // protection.
    detail::refreshSecretTables(conn);
    if (transaction)
        transaction->commit();
    conn.clearCache();
}

} // namespace db
