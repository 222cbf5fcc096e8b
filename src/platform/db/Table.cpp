/*
 * Presents one stored table as a DataSet. doOpen reads the stored structure, checks that each
 * declared index exists, and builds a select list of rowid followed by every field. Rows are read
 * in pages by seeks along the chosen index's fields plus rowid, and a range (setRange) or filter
 * (filterChanged) adds WHERE terms through view(). Cached statements embed order, range and filter
 * in their SQL, so each change to these calls viewChanged to drop the cache. Statements are cached
 * under shape strings recording seek kind, direction and which key values are NULL.
 */
#include "platform/db/Table.h"

#include "platform/db/Database.h"
#include "platform/db/EngineCode.h"
#include "platform/db/Filter.h"
#include "platform/db/KeyWording.h"
#include "platform/db/detail/Connection.h"
#include "platform/db/detail/Meta.h"
#include "platform/db/detail/StatementCache.h"
#include "platform/errors/Exceptions.h"

#include <QSet>

#include <utility>

namespace db {

namespace {

[[noreturn]] void closedOnly(const char *what)
{
    throw err::DataSetError(
        QStringLiteral("Cannot change the %1 of an open table").arg(QLatin1String(what)));
}

// One side of a range over the index fields after the fixed ones: the key compared field by field
// in index order with the bound, as the index orders it (NULL first). A field the bound does not
// give is not compared, so a short bound takes in every key that begins with it.
struct RangeBound
{
    QString sql; // empty: every key
    std::vector<SqlValue> params;
};

// The SQL of one field's comparison: %1 the field, %2 the comparison of the fields after it; each
// ? takes the bound's value. The last compared field uses the first two forms.
struct BoundForms
{
    const char *lastNull, *last, *null, *value;
};

// key >= bound: c > b OR (c = b AND the rest), the last field c >= b; every key is >= NULL.
constexpr BoundForms kLowerBound {"", "%1 >= ?", "(%1 IS NOT NULL OR %2)",
                                  "(%1 > ? OR (%1 = ? AND %2))"};
// key <= bound: c < b OR (c = b AND the rest), the last field c <= b; NULL is below any value.
constexpr BoundForms kUpperBound {"%1 IS NULL", "(%1 <= ? OR %1 IS NULL)", "(%1 IS NULL AND %2)",
                                  "(%1 < ? OR %1 IS NULL OR (%1 = ? AND %2))"};

// Builds the bound from the last given field back to the first, wrapping each field's form around
// the terms of the fields after it. Example: columns a, b with lower bound (1, 2): b gives "b >=
// ?" [2], then a gives "(a > ? OR (a = ? AND b >= ?))" [1, 1, 2]. A NULL last field of a lower
// bound adds no term, so the field before it becomes the last.
RangeBound rangeBound(const QStringList &cols, const std::vector<SqlValue> &bound,
                      const BoundForms &forms)
{
    RangeBound rest;
    for (qsizetype k = qsizetype(bound.size()) - 1; k >= 0; --k) {
        const SqlValue &value = bound[size_t(k)];
        const bool last = rest.sql.isEmpty();
        const QString form
            = QString::fromLatin1(last ? (value.isNull() ? forms.lastNull : forms.last)
                                       : (value.isNull() ? forms.null : forms.value));
        RangeBound term;
        if (!form.isEmpty()) {
            term.sql = last ? form.arg(cols[k]) : form.arg(cols[k], rest.sql);
            // One copy of the value per '?', ahead of the inner terms' values, matching where the
            // placeholders stand in each form.
            term.params.assign(size_t(form.count(u'?')), value);
            term.params.insert(term.params.end(), rest.params.begin(), rest.params.end());
        }
        rest = std::move(term);
    }
    return rest;
}

} // namespace

Table::Table(Database &db, const QString &tableName) : DataSet(db), m_tableName(tableName) { }

void Table::setTableName(const QString &name)
{
    // Only while closed: an open table has already built its SQL from the old name.
    if (active())
        closedOnly("table name");
    m_tableName = name;
}

void Table::setSchemaName(const QString &schema)
{
    if (active())
        closedOnly("database name");
    m_schema = schema;
}

bool Table::exists() const
{
    return tableExists(database(), m_tableName, m_schema);
}

// m_stored is set by doOpen from the stored structure, so this text is meaningful only after
// opening.
QString Table::from() const
{
    return detail::quoted(detail::schemaOf(m_schema)) + QLatin1Char('.') + detail::quoted(m_stored);
}

QString Table::column(int field) const
{
    return detail::quoted(m_fields[size_t(field)].name);
}

void Table::doOpen()
{
    Database &db = database();
    detail::Connection &conn = db.connection();
    const QString name = tableNameOf(m_tableName);
    // Cached statements from an earlier open are dropped before anything else.
    viewChanged();
    if (db.damageCode() != 0)
        throw err::EngineError(
            db.damageCode(),
            QStringLiteral("The database file holding table '%1' is damaged").arg(name));
    // Only the data folder's own database (empty schema) is checked against the current format
    // version.
    if (m_schema.isEmpty() && db.formatVersion() < Database::currentFormatVersion())
        throw err::EngineError(EngineCode::OldVersion,
                               QStringLiteral("Table '%1' is in an older format and must be "
                                              "upgraded")
                                   .arg(name));
    m_def = readTableDef(db, name, m_schema);
    // All later SQL uses the name from the stored structure rather than the one given.
    m_stored = m_def.name;
    QSet<QString> present;
    // Names of the indexes present in sqlite_master, lower-cased so the check below ignores letter
    // case.
    detail::Stmt indexes = conn.prepare(
        QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'index' AND tbl_name = ?")
            .arg(detail::quoted(detail::schemaOf(m_schema))));
    indexes.bindText(1, m_stored);
    while (indexes.step())
        present.insert(indexes.columnText(0).toLower());
    // Each declared index must exist under its SQL name; otherwise the table is reported as having
    // a damaged index.
    for (const IndexDef &i : m_def.indexes)
        if (!present.contains(detail::indexSqlName(m_stored, i.name).toLower()))
            throw err::EngineError(EngineCode::IndexCorrupt,
                                   QStringLiteral("The index '%1' of table '%2' is missing or "
                                                  "damaged")
                                       .arg(i.name, m_stored));
    m_fields = m_def.fields;
    m_cryptoTable = m_stored;
    m_canModify = true;
    // rowid is column 0, so readRowFrom reads field i from column i + 1.
    QStringList columns {QStringLiteral("rowid")};
    for (int i = 0; i < int(m_fields.size()); ++i)
        columns << column(i);
    m_selectList = columns.join(QLatin1Char(','));
    m_columns = fieldNames();
    clearRange();
    // Index field names, when set, win over the index name.
    if (!m_indexFieldNames.isEmpty()) {
        const IndexDef *index = findIndexByFields(m_indexFieldNames);
        if (!index)
            throw err::EngineError(EngineCode::InvalidField,
                                   QStringLiteral("No index of table '%1' orders by '%2'")
                                       .arg(m_stored, m_indexFieldNames));
        selectIndex(index);
    } else {
        // An empty name finds the primary index; with none, index is null and rows are ordered by
        // rowid alone.
        const IndexDef *index = m_def.index(m_indexName);
        if (!index && !m_indexName.isEmpty())
            throw err::EngineError(EngineCode::InvalidField,
                                   QStringLiteral("Index '%1' of table '%2' does not exist")
                                       .arg(m_indexName, m_stored));
        selectIndex(index);
    }
    // The filter is translated and checked again against the structure just read.
    filterChanged();
}

void Table::doClose()
{
    clearRange();
    m_found.clear();
    m_spareRows.clear();
}

// m_order holds the field positions of the index's fields in index order; a null index leaves it
// empty.
void Table::selectIndex(const IndexDef *index)
{
    m_order.clear();
    if (!index)
        return;
    for (const QString &f : index->fieldList())
        m_order.push_back(m_def.fieldIndex(f));
}

// The wanted names, trimmed and compared without letter case, must be the leading fields of an
// index; the first such index in declared order wins. Example: "City" matches an index on
// "City;Name". A list with no names, such as ";", gives the primary index.
const IndexDef *Table::findIndexByFields(const QString &fields) const
{
    const QStringList wanted = fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (wanted.isEmpty())
        return m_def.index(QString());
    for (const IndexDef &i : m_def.indexes) {
        const QStringList have = i.fieldList();
        if (have.size() < wanted.size())
            continue;
        bool match = true;
        for (int k = 0; k < wanted.size() && match; ++k)
            match = have[k].compare(wanted[k].trimmed(), Qt::CaseInsensitive) == 0;
        if (match)
            return &i;
    }
    return nullptr;
}

void Table::clearRange()
{
    m_rangeSql.clear();
    m_rangeParams.clear();
    m_rangeFixed = 0;
}

// Cached statements embed the order, range and filter in their SQL, so any change to these must
// drop them.
void Table::viewChanged()
{
    statements().clear();
}

// The range was built over the old index's fields, so it is dropped before resync.
void Table::orderChanged()
{
    clearRange();
    viewChanged();
    resync();
}

void Table::setIndexName(const QString &name)
{
    if (active()) {
        checkBrowseMode();
        // The new index is checked before any state changes, so a bad name leaves the old order in
        // place.
        const IndexDef *index = m_def.index(name);
        if (!index && !name.isEmpty())
            throw err::EngineError(
                EngineCode::InvalidField,
                QStringLiteral("Index '%1' of table '%2' does not exist").arg(name, m_stored));
        selectIndex(index);
        m_indexName = name;
        // Index name and index field names are alternatives: setting one clears the other.
        m_indexFieldNames.clear();
        orderChanged();
        return;
    }
    m_indexName = name;
    m_indexFieldNames.clear();
}

void Table::setIndexFieldNames(const QString &fields)
{
    if (active()) {
        checkBrowseMode();
        const IndexDef *index = findIndexByFields(fields);
        if (!index)
            throw err::EngineError(
                EngineCode::InvalidField,
                QStringLiteral("No index of table '%1' orders by '%2'").arg(m_stored, fields));
        selectIndex(index);
        m_indexFieldNames = fields;
        m_indexName.clear();
        orderChanged();
        return;
    }
    m_indexFieldNames = fields;
    m_indexName.clear();
}

// rowid ends every ordering, so no two rows tie, which the seeks of readPage rely on. Backward
// reading puts DESC on every term. Example: an index on Name gives the Name column then rowid.
QString Table::orderBy(bool forward) const
{
    const QString dir = forward ? QString() : QStringLiteral(" DESC");
    QStringList parts;
    for (int f : m_order)
        parts << column(f) + dir;
    parts << QStringLiteral("rowid") + dir;
    return parts.join(QLatin1Char(','));
}

// Range terms come first with their values, then the filter in brackets; read() binds
// m_rangeParams first to match.
Table::Clause Table::view() const
{
    Clause clause;
    if (!m_rangeSql.isEmpty()) {
        clause.terms << m_rangeSql;
        clause.params = m_rangeParams;
    }
    if (!m_filterSql.isEmpty())
        clause.add(QLatin1Char('(') + m_filterSql + QLatin1Char(')'));
    return clause;
}

void Table::readRowFrom(detail::Stmt &stmt, Row &row) const
{
    row.rowid = stmt.columnInt(0);
    row.values.resize(m_fields.size());
    for (int i = 0; i < int(m_fields.size()); ++i)
        stmt.readColumn(i + 1, row.values[size_t(i)]);
}

// The view's terms precede the caller's, and LIMIT ? is always the last placeholder, matching the
// binding order in read().
QString Table::selectSql(const QStringList &terms, const QString &order) const
{
    Clause where = view();
    where.terms << terms;
    QString sql = QStringLiteral("SELECT ") + m_selectList + QStringLiteral(" FROM ") + from();
    if (!where.terms.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.terms.join(QStringLiteral(" AND "));
    return sql + QStringLiteral(" ORDER BY ") + order + QStringLiteral(" LIMIT ?");
}

// Compares the k-th key value with the k-th index field. A NULL value becomes IS NULL, since =
// never matches NULL, and takes no placeholder.
QStringList Table::keyTerms(const Params &key) const
{
    QStringList terms;
    for (qsizetype k = 0; k < key.size(); ++k)
        terms << column(m_order[size_t(k)])
                + (key[k]->isNull() ? QStringLiteral(" IS NULL") : QStringLiteral(" = ?"));
    return terms;
}

// Each key value adds 'n' or 'v' to the shape, since NULL values change the SQL; only non-NULL
// values become parameters. Example: key (5, NULL) adds "vn" and passes [5].
void Table::addKey(const Params &key, std::string &shape, Params &params)
{
    for (const SqlValue *v : key) {
        shape += v->isNull() ? 'n' : 'v';
        if (!v->isNull())
            params.push_back(v);
    }
}

// Binds range values, then params, then the limit. Each fetched row is written at out[count],
// reusing rows already in out, then spare rows, before allocating. count carries over between
// calls, so several seeks can fill one page.
void Table::read(detail::Stmt &stmt, const Params &params, int limit, std::vector<Row> &out,
                 size_t &count)
{
    // A filter is a user's condition: it runs under the time limit of user SQL.
    const detail::TimeLimit timeLimit(database().connection(), !m_filterSql.isEmpty());
    // Resets the statement on every exit so its cached copy can be used again.
    const detail::ResetOnExit reset(stmt);
    int n = 1;
    for (const SqlValue &p : m_rangeParams)
        stmt.bind(n++, p);
    for (const SqlValue *p : params)
        stmt.bind(n++, *p);
    stmt.bindInt(n, limit);
    while (stmt.step()) {
        if (count == out.size()) {
            if (m_spareRows.empty()) {
                out.emplace_back();
            } else {
                out.push_back(std::move(m_spareRows.back()));
                m_spareRows.pop_back();
            }
        }
        readRowFrom(stmt, out[count++]);
    }
}

// Rows beyond count move to m_spareRows for reuse by read() rather than being freed.
void Table::keepRowsAfter(std::vector<Row> &rows, size_t count)
{
    while (rows.size() > count) {
        m_spareRows.push_back(std::move(rows.back()));
        rows.pop_back();
    }
}

// Takes the statement cached under shape from statements(), with makeSql giving its SQL, and reads
// through it.
template<typename MakeSql>
void Table::select(const std::string &shape, MakeSql &&makeSql, const Params &params, int limit,
                   std::vector<Row> &out, size_t &count)
{
    read(statements().get(database().connection(), shape, makeSql), params, limit, out, count);
}

// Rows after (before) `from` in index order are found by a chain of seeks that each use the
// index: same leading fields and a greater last field, from the deepest field up. NULL sorts
// first, so it needs its own terms where SQL comparisons would drop it. The shape of a seek is
// its kind, its direction and which leading fields are NULL.
void Table::readPage(bool forward, const Row *from, int limit, std::vector<Row> &rows)
{
    const char direction = forward ? 'f' : 'b';
    size_t count = 0;
    // Without a starting row, the page starts at the first row of the view in the chosen
    // direction.
    if (!from) {
        select(
            std::string {'P', direction}, [&] { return selectSql({}, orderBy(forward)); }, {},
            limit, rows, count);
        keepRowsAfter(rows, count);
        return;
    }
    const int n = int(m_order.size());
    Params key;
    for (int k = 0; k < n; ++k)
        key.push_back(&from->values[size_t(m_order[size_t(k)])]);
    const SqlValue rowid = SqlValue::integer(from->rowid);
    // Inside a range the fields it fixes are those of `from`: no row differs from it there.
    for (int depth = n; depth >= m_rangeFixed && int(count) < limit; --depth) {
        key.resize(depth);
        std::string shape {'?', direction};
        Params params;
        addKey(key, shape, params);
        const auto seek = [&](char kind, const QString &term, const Params &values) {
            shape[0] = kind;
            select(
                shape, [&] { return selectSql(keyTerms(key) << term, orderBy(forward)); }, values,
                limit - int(count), rows, count);
        };
        if (depth == n) {
            params.push_back(&rowid);
            seek('R', forward ? QStringLiteral("rowid > ?") : QStringLiteral("rowid < ?"), params);
            continue;
        }
        const QString col = column(m_order[size_t(depth)]);
        const SqlValue &next = from->values[size_t(m_order[size_t(depth)])];
        if (forward) {
            if (next.isNull()) {
                // Forward from a NULL, every non-NULL value comes later, since NULL sorts first.
                seek('N', col + QStringLiteral(" IS NOT NULL"), params);
            } else {
                Params greater = params;
                greater.push_back(&next);
                seek('G', col + QStringLiteral(" > ?"), greater);
            }
        } else if (!next.isNull()) {
            Params less = params;
            less.push_back(&next);
            seek('L', col + QStringLiteral(" < ?"), less);
            // Reading backward, values below next come before NULLs, which are the lowest of all.
            if (int(count) < limit)
                seek('U', col + QStringLiteral(" IS NULL"), params);
        }
    }
    keepRowsAfter(rows, count);
}

// Reads one row by rowid through the cached "I" statement, still under the view's range and
// filter; on a hit the row is swapped into row.
bool Table::readRow(qint64 rowid, Row &row)
{
    const SqlValue id = SqlValue::integer(rowid);
    std::vector<Row> rows;
    size_t count = 0;
    select(
        "I", [&] { return selectSql({QStringLiteral("rowid = ?")}, QStringLiteral("rowid")); },
        {&id}, 1, rows, count);
    if (count == 0)
        return false;
    std::swap(row, rows.front());
    return true;
}

// Counts rows under the view's range and filter with a statement prepared on each call, not
// cached.
int Table::recordCount()
{
    checkActive();
    const Clause c = view();
    QString sql = QStringLiteral("SELECT count(*) FROM ") + from();
    if (!c.terms.isEmpty())
        sql += QStringLiteral(" WHERE ") + c.terms.join(QStringLiteral(" AND "));
    detail::Stmt stmt = database().connection().prepare(sql);
    int n = 1;
    for (const SqlValue &p : c.params)
        stmt.bind(n++, p);
    const detail::TimeLimit timeLimit(database().connection(), !m_filterSql.isEmpty());
    stmt.step();
    return int(stmt.columnInt(0));
}

// A disabled or blank filter only clears the filter SQL. Otherwise the translated filter is tried
// in a prepared SELECT, with the connection's filterTables set to m_filterTables and restored on
// both paths. An engine error is rethrown as InvalidFilter naming the filter text, and m_filterSql
// keeps its previous value.
void Table::filterChanged()
{
    viewChanged();
    if (!m_filtered || m_filterText.trimmed().isEmpty()) {
        m_filterSql.clear();
        return;
    }
    const QString sql = filterToSql(m_filterText);
    detail::Connection &conn = database().connection();
    const QStringList allTables = std::exchange(conn.filterTables, m_filterTables);
    try {
        conn.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE (%2)").arg(from(), sql),
                     detail::Policy::Filter);
        conn.filterTables = allTables;
    } catch (const err::EngineError &e) {
        conn.filterTables = allTables;
        throw err::EngineError(
            EngineCode::InvalidFilter,
            QStringLiteral("Invalid filter '%1': %2").arg(m_filterText, e.message()));
    }
    m_filterSql = sql;
}

// Converts the values to storage form along the index fields, ignoring any beyond them, and finds
// the first row in index order whose leading index fields equal them. On a hit, that row becomes
// the current one.
bool Table::findKey(const QVariantList &values)
{
    checkBrowseMode();
    QVarLengthArray<SqlValue, 4> keys;
    for (int k = 0; k < values.size() && k < int(m_order.size()); ++k) {
        const FieldDef &f = m_fields[size_t(m_order[size_t(k)])];
        keys.push_back(toStorage(f.type, f.size, values[k], f.name));
    }
    Params key, params;
    // Pointers are taken only after keys is filled, so its growth cannot move the values they
    // point at.
    for (const SqlValue &v : keys)
        key.push_back(&v);
    std::string shape = "K";
    addKey(key, shape, params);
    size_t count = 0;
    select(
        shape, [&] { return selectSql(keyTerms(key), orderBy(true)); }, params, 1, m_found, count);
    if (count == 0)
        return false;
    showRow(m_found.front());
    currentRecordChanged();
    return true;
}

// Both lists are cut to the number of index fields and converted along them. Leading fields where
// start and end agree become equality terms, and the rest become bounds from rangeBound. Example
// on index (a, b): start (1, 5) and end (1, 9) give a = ? [1], b >= ? [5] and (b <= ? OR b IS
// NULL) [9], with m_rangeFixed 1.
void Table::setRange(const QVariantList &start, const QVariantList &end)
{
    checkBrowseMode();
    const int fields = int(m_order.size());
    const int lowCount = std::min(int(start.size()), fields);
    const int highCount = std::min(int(end.size()), fields);
    std::vector<SqlValue> low, high;
    QStringList cols;
    for (int k = 0; k < std::max(lowCount, highCount); ++k) {
        const FieldDef &f = m_fields[size_t(m_order[k])];
        cols << column(m_order[k]);
        if (k < lowCount)
            low.push_back(toStorage(f.type, f.size, start.value(k), f.name));
        if (k < highCount)
            high.push_back(toStorage(f.type, f.size, end.value(k), f.name));
    }
    // Leading fields held to one value keep the range on the index as a plain key prefix.
    QStringList terms;
    std::vector<SqlValue> params;
    int fixed = 0;
    while (fixed < lowCount && fixed < highCount && low[size_t(fixed)] == high[size_t(fixed)]) {
        const SqlValue &value = low[size_t(fixed)];
        terms << cols[fixed]
                + (value.isNull() ? QStringLiteral(" IS NULL") : QStringLiteral(" = ?"));
        if (!value.isNull())
            params.push_back(value);
        ++fixed;
    }
    const QStringList restCols = cols.mid(fixed);
    for (const RangeBound &bound :
         {rangeBound(restCols, {low.begin() + fixed, low.end()}, kLowerBound),
          rangeBound(restCols, {high.begin() + fixed, high.end()}, kUpperBound)}) {
        if (bound.sql.isEmpty())
            continue;
        terms << bound.sql;
        params.insert(params.end(), bound.params.begin(), bound.params.end());
    }
    m_rangeSql = terms.isEmpty() ? QString() : terms.join(QStringLiteral(" AND "));
    m_rangeParams = params;
    m_rangeFixed = fixed;
    viewChanged();
    reload();
    changed();
}

// Without a range it returns at once, before the browse-mode check.
void Table::cancelRange()
{
    if (m_rangeSql.isEmpty())
        return;
    checkBrowseMode();
    clearRange();
    viewChanged();
    resync();
}

// Non-text values are matched by addEqual and text by =, with optional prefix and case folding.
// With partialKey, substr cuts the column to the value's length as decoded text, and that length
// is pushed before the value to match the placeholder order. values needs one entry per field, and
// the statement is prepared on each call.
bool Table::locateRow(const QStringList &fields, const std::vector<SqlValue> &values,
                      LocateOptions options, Row &row)
{
    Clause c;
    for (int k = 0; k < fields.size(); ++k) {
        const QString col = column(fieldIndex(fields[k].trimmed()));
        const SqlValue &v = values[size_t(k)];
        if (v.kind != SqlValue::Text) {
            c.addEqual(col, v);
            continue;
        }
        const QString lhs = options.partialKey ? QStringLiteral("substr(%1, 1, ?)").arg(col) : col;
        if (options.partialKey)
            c.params.push_back(SqlValue::integer(QString::fromUtf8(v.bytes).size()));
        c.add(options.caseInsensitive ? QStringLiteral("upper(%1) = upper(?)").arg(lhs)
                                      : lhs + QStringLiteral(" = ?"),
              v);
    }
    Params params;
    for (const SqlValue &p : c.params)
        params.push_back(&p);
    detail::Stmt stmt = database().connection().prepare(selectSql(c.terms, orderBy(true)));
    std::vector<Row> rows;
    size_t count = 0;
    read(stmt, params, 1, rows, count);
    if (count == 0)
        return false;
    std::swap(row, rows.front());
    return true;
}

DataSet::Row Table::writeInsert(const Row &row)
{
    return insertRow(detail::schemaOf(m_schema), m_stored, m_columns, row);
}

void Table::writeUpdate(const Row &original, const Row &row, const std::vector<bool> &modified)
{
    updateRow(detail::schemaOf(m_schema), m_stored, m_columns, original, row, modified);
}

// The first primary index decides: its field position is returned only when it has exactly one
// field and that field is a String field; otherwise -1.
int Table::singleKeyField() const
{
    for (const IndexDef &index : m_def.indexes) {
        if (!index.primary)
            continue;
        const QStringList fields = index.fieldList();
        if (fields.size() != 1)
            return -1;
        const int field = m_def.fieldIndex(fields.front());
        if (field < 0 || size_t(field) >= m_fields.size()
            || m_fields[size_t(field)].type != FieldType::String)
            return -1;
        return field;
    }
    return -1;
}

// For that single String key field, a NULL or a text value that is blank after trimming is refused
// with the empty-key message; rows without the field are not checked.
void Table::checkRow(const Row &row) const
{
    const int field = singleKeyField();
    if (field < 0 || size_t(field) >= row.values.size())
        return;
    const SqlValue &value = row.values[size_t(field)];
    if (value.isNull() || (value.kind == SqlValue::Text && value.bytes.trimmed().isEmpty()))
        throw err::DataSetError(emptyKeyMessage(m_stored, m_fields[size_t(field)].name));
}

void Table::writeDelete(const Row &row)
{
    deleteRow(detail::schemaOf(m_schema), m_stored, row.rowid);
}

// When narrowed() holds, deletion is left to the DataSet base; otherwise deleteAllRows clears the
// stored table at once.
void Table::writeDeleteAll()
{
    if (narrowed())
        DataSet::writeDeleteAll();
    else
        deleteAllRows(detail::schemaOf(m_schema), m_stored);
}

} // namespace db
