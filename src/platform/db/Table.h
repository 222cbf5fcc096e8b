#pragma once

#include "platform/db/DataSet.h"

#include <QVarLengthArray>

#include <string>

// A cursor over one table, in the order of its current index, optionally narrowed to a range on
// that index and to a filter.
namespace db {

namespace detail {
class Stmt;
}

class Table : public DataSet
{
public:
    explicit Table(Database &db, const QString &tableName = {});

    // The name may carry ".DAT"; letter case does not matter. Set while closed.
    void setTableName(const QString &name);
    QString tableName() const { return m_tableName; }
    // "" for the data folder's database, kMemorySchema for the in-memory one. Set while closed.
    void setSchemaName(const QString &schema);
    QString schemaName() const { return m_schema; }
    bool exists() const;
    // The stored structure of the open table.
    const TableDef &definition() const { return m_def; }

    // The current index by name ("" = primary); lifts a range. Unknown names raise the engine
    // error (at once when open, else at open).
    void setIndexName(const QString &name);
    QString indexName() const { return m_indexName; }
    // The current index by its fields ("A;B": the first index that starts with them); "" =
    // primary. Fields without an index raise the engine error and leave the order as it was.
    void setIndexFieldNames(const QString &fields);
    QString indexFieldNames() const { return m_indexFieldNames; }

    // Goes to the first row whose leading index fields equal `values`; false leaves the
    // position unchanged.
    bool findKey(const QVariantList &values);
    // Narrows the table to the rows whose key lies between `start` and `end` (inclusive), keys
    // compared field by field in index order as the index orders them; a bound of fewer fields
    // compares only those. An empty value of a non-string field stands for NULL, which sorts
    // first.
    void setRange(const QVariantList &start, const QVariantList &end);
    void cancelRange();
    bool hasRange() const { return !m_rangeSql.isEmpty(); }

    int recordCount() override;

protected:
    void doOpen() override;
    void doClose() override;
    void readPage(bool forward, const Row *from, int limit, std::vector<Row> &rows) override;
    bool readRow(qint64 rowid, Row &row) override;
    void filterChanged() override;
    Row writeInsert(const Row &row) override;
    bool narrowed() const override { return hasRange() || !m_filterSql.isEmpty(); }
    void writeUpdate(const Row &original, const Row &row,
                     const std::vector<bool> &modified) override;
    void writeDelete(const Row &row) override;
    // The whole table in a few statements, unless a range or filter narrows it.
    void writeDeleteAll() override;
    // A key of one text field (a name or code the user types) must not be empty.
    void checkRow(const Row &row) const override;
    // The field of a primary key of one text field; -1 for any other key or none.
    int singleKeyField() const;
    bool locateRow(const QStringList &fields, const std::vector<SqlValue> &values,
                   LocateOptions options, Row &row) override;

private:
    struct Clause
    {
        QStringList terms;
        std::vector<SqlValue> params;
        void add(const QString &term) { terms << term; }
        void add(const QString &term, const SqlValue &param)
        {
            terms << term;
            params.push_back(param);
        }
        // "=" where it can, as SQLite seeks an index on "=" but not on "IS" with a parameter.
        void addEqual(const QString &column, const SqlValue &value)
        {
            if (value.isNull())
                add(column + QStringLiteral(" IS NULL"));
            else
                add(column + QStringLiteral(" = ?"), value);
        }
    };

    // Values bound after those of the view, in the order of their terms.
    using Params = QVarLengthArray<const SqlValue *, 8>;

    void selectIndex(const IndexDef *index);
    const IndexDef *findIndexByFields(const QString &fields) const;
    Clause view() const;
    QString from() const;
    QString orderBy(bool forward) const;
    QString column(int field) const;
    QString selectSql(const QStringList &terms, const QString &order) const;
    // Equality terms on the leading index fields, one per value of `key`.
    QStringList keyTerms(const Params &key) const;
    // Adds the shape letters of keyTerms(key) to `shape` and the values they bind to `params`.
    static void addKey(const Params &key, std::string &shape, Params &params);
    // Runs `stmt` with the view's values, `params` and `limit`, reading its rows into `out`
    // from position `count` on.
    void read(detail::Stmt &stmt, const Params &params, int limit, std::vector<Row> &out,
              size_t &count);
    // read() with the kept statement of `shape`, made by `makeSql` on first use.
    template<typename MakeSql>
    void select(const std::string &shape, MakeSql &&makeSql, const Params &params, int limit,
                std::vector<Row> &out, size_t &count);
    void readRowFrom(detail::Stmt &stmt, Row &row) const;
    // Moves the rows of `rows` after the first `count` to the spare rows.
    void keepRowsAfter(std::vector<Row> &rows, size_t count);
    // The view or the order changed: the kept statements no longer fit.
    void viewChanged();
    void clearRange();
    void orderChanged();

    QString m_tableName;
    QString m_schema;
    QString m_stored; // the table's name as stored
    TableDef m_def;
    QString m_indexName;
    QString m_indexFieldNames;
    std::vector<int> m_order; // field positions of the current index
    QString m_selectList;
    QStringList m_columns; // the field names, as the writes name the columns
    std::vector<Row> m_found; // the row a seek reads, before it becomes the current row
    // Rows a shorter page left over; read() fills them before making new ones, so a walk
    // reuses their buffers.
    std::vector<Row> m_spareRows;
    QString m_rangeSql;
    std::vector<SqlValue> m_rangeParams;
    int m_rangeFixed = 0; // leading index fields the range holds to one value
    QString m_filterSql;
};

} // namespace db
