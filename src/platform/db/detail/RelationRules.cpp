/*
 * Applies the declared relations to writes in main. checkReferences refuses a reference value that
 * names no owner row, or an empty one where none is allowed. checkKeysInUse refuses a change to an
 * owner key that child rows still name. deleteWithRules builds a statement list depth-first. Each
 * child's cascaded deletes or blanking updates come before the owner's own delete. When an owner
 * or child table does not exist, its relation puts no limit on the write.
 */
#include "platform/db/detail/RelationRules.h"

#include "platform/db/Database.h"
#include "platform/db/EngineCode.h"
#include "platform/db/KeyWording.h"
#include "platform/db/Relations.h"
#include "platform/db/detail/Connection.h"
#include "platform/db/detail/Meta.h"
#include "platform/errors/Exceptions.h"

namespace db::detail {

namespace {

// Cascades go no deeper than this: the declared relations form no cycle, and a list that did
// would otherwise never end.
constexpr int kDeepestCascade = 8;

// Both NULL and empty text count as an empty reference.
bool isEmptyReference(const SqlValue &value)
{
    return value.isNull() || (value.kind == SqlValue::Text && value.bytes.isEmpty());
}

QString textOf(const SqlValue &value)
{
    // Text is decoded as UTF-8 and integers are printed; any other kind is printed from its
    // double.
    if (value.kind == SqlValue::Text)
        return QString::fromUtf8(value.bytes);
    if (value.kind == SqlValue::Int)
        return QString::number(value.i);
    return QString::number(value.d);
}

bool present(Connection &conn, const QString &table)
{
    return !storedTableName(conn, QString(), table).isEmpty();
}

// Whether a row of `table` has `value` in `field`.
bool anyRowHas(Connection &conn, const QString &table, const QString &field, const SqlValue &value)
{
    // LIMIT 1 stops at the first match, so the answer costs at most one row found.
    Stmt stmt = conn.prepare(QStringLiteral("SELECT 1 FROM main.%1 WHERE %2 = ? LIMIT 1")
                                 .arg(quoted(table), quoted(field)));
    stmt.bind(1, value);
    return stmt.step();
}

// Why `value` may not stand in the field of `relation`; empty when it may.
QString refusalOf(Connection &conn, const Relation &relation, const SqlValue &value)
{
    if (isEmptyReference(value))
        return relation.emptyAllowed ? QString() : emptyKeyMessage(relation.owner, relation.key);
    // When the owner table does not exist, any non-empty value is accepted.
    if (!present(conn, relation.owner) || anyRowHas(conn, relation.owner, relation.key, value))
        return {};
    return missingKeyMessage(relation.owner, relation.key, textOf(value));
}

bool named(Connection &conn, const Relation &relation, const SqlValue &key)
{
    return !isEmptyReference(key) && present(conn, relation.child)
        && anyRowHas(conn, relation.child, relation.field, key);
}

void collectDeletes(Connection &conn, const QString &table, const QString &where, int depth,
                    QStringList &statements)
{
    // The root call is depth 0, so up to nine tables deep are reached before the cycle error.
    if (depth > kDeepestCascade)
        throw err::EngineError(SqlError,
                               QStringLiteral("The relations of %1 form a cycle").arg(table));
    for (const Relation *relation : relationsOwnedBy(table)) {
        if (relation->onDelete == OnOwnerDelete::Keep || !present(conn, relation->child))
            continue;
        // The condition picks the child rows through the owner rows that `where` selects. For
        // example: "order_id" IN (SELECT "id" FROM main."orders" WHERE 1). Nested levels wrap the
        // parent's condition, so any ?1 in `where` appears in every statement.
        const QString naming
            = QStringLiteral("%1 IN (SELECT %2 FROM main.%3 WHERE %4)")
                  .arg(quoted(relation->field), quoted(relation->key), quoted(table), where);
        if (relation->onDelete == OnOwnerDelete::Cascade)
            collectDeletes(conn, relation->child, naming, depth + 1, statements);
        else
            statements << QStringLiteral("UPDATE main.%1 SET %2 = '' WHERE %3")
                              .arg(quoted(relation->child), quoted(relation->field), naming);
    }
    // The owner's delete goes last because the children's conditions select through the owner
    // rows, which must still exist when those statements run.
    statements << QStringLiteral("DELETE FROM main.%1 WHERE %2").arg(quoted(table), where);
}

} // namespace

void checkReferences(Database &db, const QString &table, const QStringList &columns,
                     const std::vector<SqlValue> &values, const std::vector<SqlValue> *before)
{
    Connection &conn = db.connection();
    for (const Relation *relation : relationsFrom(table)) {
        const qsizetype column = columns.indexOf(relation->field, Qt::CaseInsensitive);
        if (column < 0 || size_t(column) >= values.size())
            continue;
        const SqlValue &value = values[size_t(column)];
        // On an update, a value equal to the stored one is not checked again.
        if (before && size_t(column) < before->size() && (*before)[size_t(column)] == value)
            continue;
        if (const QString refusal = refusalOf(conn, *relation, value); !refusal.isEmpty())
            throw err::DataSetError(refusal);
    }
}

void checkKeysInUse(Database &db, const QString &table, const QStringList &columns,
                    const std::vector<SqlValue> &before, const std::vector<SqlValue> &values)
{
    Connection &conn = db.connection();
    for (const Relation *relation : relationsOwnedBy(table)) {
        const qsizetype column = columns.indexOf(relation->key, Qt::CaseInsensitive);
        if (column < 0 || size_t(column) >= values.size() || size_t(column) >= before.size())
            continue;
        const SqlValue &old = before[size_t(column)];
        // Nothing is refused when the key is unchanged, or when the old key is empty or named by
        // no child row.
        if (old == values[size_t(column)] || !named(conn, *relation, old))
            continue;
        throw err::DataSetError(
            keyInUseMessage(db, table, textOf(old), textOf(values[size_t(column)])));
    }
}

void deleteWithRules(Database &db, const QString &table, const QString &where,
                     const std::optional<SqlValue> &param)
{
    Connection &conn = db.connection();
    QStringList statements;
    collectDeletes(conn, table, where, 0, statements);
    for (const QString &sql : statements) {
        Stmt stmt = conn.prepare(sql);
        // Every statement carries the same condition, so each gets the one parameter bound as ?1.
        if (param)
            stmt.bind(1, *param);
        stmt.step();
    }
}

} // namespace db::detail

namespace db {

bool keyInUse(Database &db, const QString &table, const QString &key)
{
    for (const Relation *relation : relationsOwnedBy(table))
        if (detail::named(db.connection(), *relation, SqlValue::text(key)))
            return true;
    return false;
}

QString referenceRefusal(Database &db, const QString &table, const QString &field,
                         const QString &value)
{
    // Returns the refusal of the first relation on this field that refuses the value.
    for (const Relation *relation : relationsFrom(table))
        if (relation->field.compare(field, Qt::CaseInsensitive) == 0)
            if (const QString refusal
                = detail::refusalOf(db.connection(), *relation, SqlValue::text(value));
                !refusal.isEmpty())
                return refusal;
    return {};
}

void deleteAllRecords(Database &db, const QString &table)
{
    Transaction transaction(db);
    // The condition "1" selects every row, so all child rows are cascaded or blanked too. The
    // commit is reached only if every statement steps without throwing.
    detail::deleteWithRules(db, table, QStringLiteral("1"), std::nullopt);
    transaction.commit();
}

} // namespace db
