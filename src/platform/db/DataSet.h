#pragma once

#include "platform/db/Field.h"
#include "platform/db/Schema.h"
#include "platform/db/Value.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

// The cursor model shared by tables and queries: one current row, navigation, field access and
// the edit buffer. A data set reads its rows in pages and leaves no SQLite statement running
// between calls, so an open data set never blocks other copies of the program.
namespace db {

class Database;
namespace detail {
class StatementCache;
class Stmt;
} // namespace detail

enum class DataSetState { Inactive, Browse, Edit, Insert };

class DataSet;

// Told when a data set's rows or shape change (opened, closed, posted, deleted, refreshed,
// filtered, ranged or reordered), not when it only moves.
class DataSetObserver
{
public:
    virtual ~DataSetObserver() = default;
    virtual void dataSetChanged(DataSet &set) = 0;
    // Told when what the current row shows may have changed: after every dataSetChanged, and
    // when the data set moves, begins or cancels an edit (field -1), or when field `field` of the
    // edit buffer is set. For controls bound to the current row.
    virtual void recordChanged(DataSet &, int /*field*/) { }
    // Told before the edit buffer is posted: a control still holding a value it could not write
    // writes it now, and what it throws stops the post.
    virtual void beforePost(DataSet &) { }
};

class DataSet;

// Moves `observer` from the data set `current` names to `next` and makes `current` name `next`;
// false, with nothing changed, when they are the same. A null `next` only unregisters.
bool switchObserved(DataSetObserver &observer, DataSet *&current, DataSet *next);

struct LocateOptions
{
    bool caseInsensitive = false;
    bool partialKey = false; // a text value matches the start of the field
};

class DataSet
{
public:
    using Bookmark = qint64;

    explicit DataSet(Database &db);
    virtual ~DataSet();
    DataSet(const DataSet &) = delete;
    DataSet &operator=(const DataSet &) = delete;

    Database &database() const { return m_db; }

    void open();
    // Discards an unposted edit and closes.
    void close();
    void setActive(bool active);
    bool active() const { return m_state != DataSetState::Inactive; }
    DataSetState state() const { return m_state; }
    // Reads the rows again, staying on the current row when it is still there.
    void refresh();
    // Reads the rows again after a rollback, without posting or cancelling anything first.
    void resync();

    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const;
    // Rows within the current range and filter.
    virtual int recordCount() = 0;

    Bookmark bookmark() const;
    // Goes to the row; false (position unchanged) when it is no longer in the data set.
    bool gotoBookmark(Bookmark bookmark);

    // Goes to the first row, in the current order, whose fields ("A;B") equal the values.
    bool locate(const QString &fields, const QVariantList &values, LocateOptions options = {});

    // Filter text in the engine's filter syntax: [Field] = 'x', AND, OR, NOT, comparisons, LIKE,
    // IN, IS NULL. An invalid text is refused with the "invalid filter" engine error when the
    // filter is switched on (or set while on).
    void setFilter(const QString &text);
    QString filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }
    // The tables (stored names) a filter text may read; empty: every table (never a column
    // that holds secrets). Takes effect when the filter is next set or switched on.
    void setFilterTables(const QStringList &tables) { m_filterTables = tables; }
    const QStringList &filterTables() const { return m_filterTables; }

    void append();
    // A new row before the current one; the table's order decides where it lands once posted.
    void insert();
    // While a new row is being made: true when it was begun by append(), false by insert().
    bool appending() const { return m_appending; }
    void edit();
    void post();
    void cancel();
    // Deletes the current row; the next one (else the prior one) becomes current.
    void remove();
    // Deletes every row of the data set (within its range and filter) in one transaction, the
    // rows of other tables that name them treated as their relations say: all of it is done,
    // or on an error none.
    void removeAll();
    // A new row whose fields, by position, take `values` (a null QVariant leaves a field
    // empty), posted at once.
    void appendRecord(const QVariantList &values);
    // Rows whose fields, by position, take the texts of one entry of `rows` (the fields past its
    // end keep their defaults), stored as append(), setValue() and post() per row would store
    // them, in one transaction (a savepoint of the caller's when one is open): a failing row
    // leaves none of them, and so does a text past the last field ("Field index n out of
    // range"). The last row becomes the current one and the observers are told once.
    void appendTextRows(const std::vector<QStringList> &rows);
    void insertRecord(const QVariantList &values);
    // Every posted change is on disk when post() returns outside a transaction; kept for the
    // callers that flush after writing.
    void flushBuffers();
    bool canModify() const { return m_canModify; }

    int fieldCount() const { return int(m_fields.size()); }
    Field field(int index);
    // By name, letter case ignored; throws the data-set error when there is no such field.
    Field fieldByName(const QString &name);
    int fieldIndex(const QString &name) const;
    QStringList fieldNames() const;
    const FieldDef &fieldDef(int index) const;

    void addObserver(DataSetObserver *observer);
    void removeObserver(DataSetObserver *observer);
    // While disabled (calls nest), observers hear nothing; enabling tells them once of any
    // change made meanwhile.
    void disableControls();
    void enableControls();

    struct Row
    {
        qint64 rowid = 0;
        std::vector<SqlValue> values;
    };
    // Up to `limit` rows after `after` (from the first row when null), in the data set's order,
    // without moving the current row: for views that page through a data set.
    std::vector<Row> rowsAfter(const Row *after, int limit);
    // The value of field `index` of a row read by rowsAfter().
    QVariant rowValue(const Row &row, int index) const;
    // The first row, in the current order, whose field equals the value, read without moving the
    // current row; false when there is none.
    bool findRow(const QString &field, const QVariant &value, Row &row);
    // The row with this bookmark, read again; false when it left the data set.
    bool readBookmark(Bookmark bookmark, Row &row);

    // Field access (see Field).
    QVariant value(int index) const;
    // The stored text of a field whose text form is its storage form (strings, dates, times);
    // a null QString when the field needs converting.
    QString text(int index) const;
    // The stored form of a field of the current row (of the edit buffer while editing); null
    // for an encrypted field, whose stored form is not its value, and where there is no row.
    const SqlValue *storedValue(int index) const;
    void setValue(int index, const QVariant &value);
    bool isModified() const { return m_modified; }

protected:
    // The concrete data set's part.
    virtual void doOpen() = 0;
    virtual void doClose() { }
    // Up to `limit` rows in travel order after `from` (exclusive), or from the start (end when
    // backwards) when `from` is null, into `rows`. Rows already in `rows` are overwritten, so
    // their buffers serve again; `from` is never one of them.
    virtual void readPage(bool forward, const Row *from, int limit, std::vector<Row> &rows) = 0;
    // The row with this rowid when it is inside the data set's current range and filter.
    virtual bool readRow(qint64 rowid, Row &row) = 0;
    virtual void filterChanged() = 0;
    // Writes of the edit buffer. writeInsert returns the row as stored (with its rowid).
    virtual Row writeInsert(const Row &row) = 0;
    // True while a range or filter may leave a posted row outside the data set.
    virtual bool narrowed() const { return false; }
    virtual void writeUpdate(const Row &original, const Row &row, const std::vector<bool> &modified)
        = 0;
    virtual void writeDelete(const Row &row) = 0;
    // Deletes every row of the data set inside the transaction removeAll() holds; by default one
    // row at a time.
    virtual void writeDeleteAll();
    // Refuses, before it is written, a row that the data set's own rules forbid.
    virtual void checkRow(const Row &) const { }
    virtual bool locateRow(const QStringList &fields, const std::vector<SqlValue> &values,
                           LocateOptions options, Row &row);

    // Makes the data set current on `rowid` (or on the first row when it is not there).
    void positionOn(qint64 rowid);
    void checkActive() const;
    void checkBrowseMode();
    void reload();
    // Tells the observers (or remembers it while controls are disabled).
    void changed();
    void currentRecordChanged(int field = -1);
    const Row *currentRow() const;
    // Stored form of field `index` of an edit buffer: a changed protected value is encrypted or
    // hashed here, an unchanged one is written back as it was read.
    SqlValue storedForWrite(int index, const Row &row, bool changed) const;
    // The writes of a table or a live query on base table `table` whose columns are `columns`.
    Row insertRow(const QString &schema, const QString &table, const QStringList &columns,
                  const Row &row);
    void updateRow(const QString &schema, const QString &table, const QStringList &columns,
                   const Row &original, const Row &row, const std::vector<bool> &modified);
    void deleteRow(const QString &schema, const QString &table, qint64 rowid);
    // Deletes every row of `table`, set by set.
    void deleteAllRows(const QString &schema, const QString &table);
    // Makes `row` the only row read and the current one; `row` is left holding the buffers of a
    // row shown before, for the next read into it.
    void showRow(Row &row);
    // The statements this data set keeps while open; cleared when it closes.
    detail::StatementCache &statements() { return *m_statements; }

    std::vector<FieldDef> m_fields;
    QString m_cryptoTable; // the base table whose name encrypted values are bound to
    bool m_canModify = false;
    QString m_filterText;
    bool m_filtered = false;
    QStringList m_filterTables;

private:
    void startNew(bool atEnd);
    void checkCanAppend();
    // A new row's values: each field's default, else empty.
    void fillDefaults(Row &row) const;
    void checkRequired(const Row &row) const;
    // Runs a write's statement; a second row with the same key raises KeyViolationError, which
    // names the key's values of `row`.
    void stepWrite(detail::Stmt &stmt, const QString &table, const QStringList &columns,
                   const Row &row) const;
    // The length of the page after the window, in either direction.
    int nextPageRows() const;
    // Makes the rows read into m_spare the window, the current row at `position`; the former
    // window becomes the spare rows, whose buffers the next page reuses.
    void showPage(int position);
    QVariant plainValue(int index, const Row &row, bool modified) const;

    Database &m_db;
    DataSetState m_state = DataSetState::Inactive;
    std::vector<Row> m_window;
    std::vector<Row> m_spare;
    std::unique_ptr<detail::StatementCache> m_statements;
    int m_pos = -1;
    bool m_eof = true;
    bool m_bof = true;
    Row m_buffer;
    Row m_original;
    std::vector<bool> m_changed;
    bool m_modified = false;
    bool m_appending = false;
    std::vector<DataSetObserver *> m_observers;
    int m_controlsDisabled = 0;
    bool m_changedWhileDisabled = false;
    bool m_recordChangedWhileDisabled = false;
};

} // namespace db
