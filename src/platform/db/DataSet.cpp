/*
 * Implements a cursor over table rows that keeps only a window of rows around the current one,
 * read in pages through readPage and readRow, with a spare vector that is filled and then swapped
 * in by showPage. Edits go into a separate buffer with one changed flag per field, and post hands
 * them to writeInsert or writeUpdate; insertRow, updateRow and deleteRow build the SQL for those
 * writes. The state moves between Inactive, Browse, Edit and Insert, and moving the cursor first
 * leaves Edit or Insert through checkBrowseMode. Observers hear of whole-set and current-record
 * changes, and those notices are held back while controls are disabled.
 */
#include "platform/db/DataSet.h"

#include "platform/db/Crypto.h"
#include "platform/db/Database.h"
#include "platform/db/EngineCode.h"
#include "platform/db/KeyWording.h"
#include "platform/db/Relations.h"
#include "platform/db/ValueRules.h"
#include "platform/db/detail/ColumnCrypto.h"
#include "platform/db/detail/Connection.h"
#include "platform/db/detail/RelationRules.h"
#include "platform/db/detail/StatementCache.h"
#include "platform/errors/Exceptions.h"

#include <algorithm>
#include <optional>

namespace db {

namespace {

// Opening, seeking or narrowing a data set reads a short page, as often little more is looked
// at; each further page in the same direction is twice as long, up to the longest, so a long
// walk runs few statements.
constexpr int kFirstPage = 32;
// nextPageRows doubles the window size within these bounds.
constexpr int kLongestPage = 512;

[[noreturn]] void dataSetError(const QString &message)
{
    throw err::DataSetError(message);
}

// NULL or zero-length text; a number such as 0 is not empty. Both required checks and
// protected-field writes rely on this test.
bool isEmptyValue(const SqlValue &v)
{
    return v.isNull() || (v.kind == SqlValue::Text && v.bytes.isEmpty());
}

} // namespace

// Each data set owns its prepared-statement cache, which close empties.
DataSet::DataSet(Database &db) : m_db(db), m_statements(std::make_unique<detail::StatementCache>())
{
}

DataSet::~DataSet()
{
    m_db.detach(this);
}

// Opening an active set does nothing. The set is attached before the first read, and a failed read
// is undone through close, so an error never leaves a half-open set.
void DataSet::open()
{
    if (active())
        return;
    if (!m_db.isConnected())
        m_db.connect();
    doOpen();
    m_state = DataSetState::Browse;
    m_db.attach(this);
    try {
        reload();
    } catch (...) {
        close();
        throw;
    }
    changed();
}

// Prepared statements are dropped before doClose, and the window is emptied so that currentRow
// yields null.
void DataSet::close()
{
    if (!active())
        return;
    m_state = DataSetState::Inactive;
    m_window.clear();
    m_spare.clear();
    m_pos = -1;
    m_eof = m_bof = true;
    m_modified = false;
    m_statements->clear();
    doClose();
    m_db.detach(this);
    changed();
}

void DataSet::setActive(bool on)
{
    if (on)
        open();
    else
        close();
}

void DataSet::checkActive() const
{
    if (!active())
        dataSetError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// A pending edit or insert is posted when any field was set, and discarded otherwise; a failed
// post throws and leaves the set in its editing state.
void DataSet::checkBrowseMode()
{
    checkActive();
    if (m_state == DataSetState::Browse)
        return;
    if (m_modified)
        post();
    else
        cancel();
}

// After the swap, the old window becomes the spare for the next read. The position is clamped,
// e.g. position 15 on a 10-row page gives 9, and -1 gives 0.
void DataSet::showPage(int position)
{
    std::swap(m_window, m_spare);
    if (m_window.empty()) {
        m_pos = -1;
        m_eof = m_bof = true;
    } else {
        m_pos = std::clamp(position, 0, int(m_window.size()) - 1);
        m_eof = m_bof = false;
    }
}

void DataSet::reload()
{
    readPage(true, nullptr, kFirstPage, m_spare);
    showPage(0);
}

// E.g. a window of 1 row (after showRow) gives 32, 100 rows gives 200, and 300 rows gives 512.
int DataSet::nextPageRows() const
{
    return std::clamp(2 * int(m_window.size()), kFirstPage, kLongestPage);
}

// The rows around `row` are read only when the cursor moves off it.
void DataSet::showRow(Row &row)
{
    // The row arrives by swap, so afterwards the caller's Row holds the window's old first row.
    m_window.resize(1);
    std::swap(m_window.front(), row);
    m_pos = 0;
    m_eof = m_bof = false;
}

// When the row can no longer be read, the cursor falls back to the first page.
void DataSet::positionOn(qint64 rowid)
{
    Row row;
    if (readRow(rowid, row))
        showRow(row);
    else
        reload();
}

const DataSet::Row *DataSet::currentRow() const
{
    // Null on an empty window.
    return m_pos >= 0 && m_pos < int(m_window.size()) ? &m_window[m_pos] : nullptr;
}

void DataSet::refresh()
{
    checkBrowseMode();
    resync();
}

// Drops the editing state without posting, and re-reads the current row by rowid so that other
// writers' changes show.
void DataSet::resync()
{
    if (!active())
        return;
    m_state = DataSetState::Browse;
    m_modified = false;
    const Row *row = currentRow();
    if (row)
        positionOn(row->rowid);
    else
        reload();
    changed();
}

void DataSet::first()
{
    checkBrowseMode();
    reload();
    // Set after reload, which clears it, because the cursor now stands on the first row.
    m_bof = true;
    currentRecordChanged();
}

void DataSet::last()
{
    checkBrowseMode();
    // The backward read returns rows from the end in descending order; the reverse restores
    // ascending order, so the last row is at the end of the window.
    readPage(false, nullptr, kFirstPage, m_spare);
    std::reverse(m_spare.begin(), m_spare.end());
    showPage(int(m_spare.size()) - 1);
    m_eof = true;
    currentRecordChanged();
}

void DataSet::next()
{
    checkBrowseMode();
    if (m_window.empty()) {
        m_eof = true;
        return;
    }
    m_bof = false;
    // Inside the window, only the position moves; no statement runs.
    if (m_pos + 1 < int(m_window.size())) {
        ++m_pos;
        currentRecordChanged();
        return;
    }
    // At the window's edge, the next page is read after the current row; e.g. a 32-row window
    // reads 64 rows. When nothing follows, eof is set, the cursor stays on the last row and nobody
    // is told.
    readPage(true, &m_window[m_pos], nextPageRows(), m_spare);
    if (m_spare.empty()) {
        m_eof = true;
        return;
    }
    showPage(0);
    currentRecordChanged();
}

void DataSet::prior()
{
    checkBrowseMode();
    if (m_window.empty()) {
        m_bof = true;
        return;
    }
    m_eof = false;
    if (m_pos > 0) {
        --m_pos;
        currentRecordChanged();
        return;
    }
    // Mirrors next: the page before the current row arrives descending, is reversed, and the
    // cursor goes to its end.
    readPage(false, &m_window[m_pos], nextPageRows(), m_spare);
    if (m_spare.empty()) {
        m_bof = true;
        return;
    }
    std::reverse(m_spare.begin(), m_spare.end());
    showPage(int(m_spare.size()) - 1);
    currentRecordChanged();
}

bool DataSet::isEmpty() const
{
    return !active() || m_window.empty();
}

DataSet::Bookmark DataSet::bookmark() const
{
    const Row *row = currentRow();
    // A bookmark is the rowid, or -1 without a current row.
    return row ? row->rowid : -1;
}

bool DataSet::gotoBookmark(Bookmark bookmark)
{
    checkBrowseMode();
    Row row;
    // When the row is gone, the cursor and window stay as they were.
    if (!readRow(bookmark, row))
        return false;
    showRow(row);
    currentRecordChanged();
    return true;
}

bool DataSet::locate(const QString &fields, const QVariantList &values, LocateOptions options)
{
    checkBrowseMode();
    // Field names are separated by ';', e.g. "Name; City", and are trimmed. Values pair with them
    // by position, and a missing value becomes a null QVariant.
    const QStringList names = fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    std::vector<SqlValue> keys;
    for (int i = 0; i < names.size(); ++i) {
        const FieldDef &f = fieldDef(fieldByName(names[i].trimmed()).index());
        // Converted to storage form so that it compares directly with the stored values of each
        // row.
        keys.push_back(toStorage(f.type, f.size, values.value(i), f.name));
    }
    Row row;
    if (!locateRow(names, keys, options, row))
        return false;
    showRow(row);
    currentRecordChanged();
    return true;
}

// Does not move the cursor, and a pending edit is left as it is.
bool DataSet::findRow(const QString &field, const QVariant &value, Row &row)
{
    checkActive();
    const FieldDef &f = fieldDef(fieldByName(field).index());
    return locateRow({field}, {toStorage(f.type, f.size, value, f.name)}, {}, row);
}

bool DataSet::locateRow(const QStringList &fields, const std::vector<SqlValue> &values,
                        LocateOptions options, Row &found)
{
    std::vector<int> columns;
    for (const QString &name : fields)
        columns.push_back(fieldIndex(name.trimmed()));
    // Text is compared as decoded strings, honouring the case and partial-key options; an integer
    // and a real compare as numbers, so 3 matches 3.0; any other pair must be equal SqlValues.
    const auto matches = [&](const Row &row) {
        for (size_t k = 0; k < columns.size(); ++k) {
            const SqlValue &have = row.values[columns[k]];
            const SqlValue &want = values[k];
            if (want.kind == SqlValue::Text && have.kind == SqlValue::Text) {
                const QString a = QString::fromUtf8(have.bytes);
                const QString b = QString::fromUtf8(want.bytes);
                const Qt::CaseSensitivity cs
                    = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
                if (options.partialKey ? !a.startsWith(b, cs) : a.compare(b, cs) != 0)
                    return false;
            } else if (want.kind == SqlValue::Int && have.kind == SqlValue::Real) {
                if (have.d != double(want.i))
                    return false;
            } else if (want.kind == SqlValue::Real && have.kind == SqlValue::Int) {
                if (double(have.i) != want.d)
                    return false;
            } else if (!(have == want)) {
                return false;
            }
        }
        return true;
    };
    std::vector<Row> rows;
    // Every row from the start is read in one page and tested in memory; the first match in
    // reading order wins.
    readPage(true, nullptr, INT32_MAX, rows);
    for (const Row &row : rows) {
        if (matches(row)) {
            found = row;
            return true;
        }
    }
    return false;
}

void DataSet::setFilter(const QString &text)
{
    // The text is kept even when the filter is not applied. If applying it fails, the previous
    // text is restored and re-applied before the error goes on.
    const QString previous = m_filterText;
    m_filterText = text;
    if (!active() || !m_filtered)
        return;
    try {
        checkBrowseMode();
        filterChanged();
    } catch (...) {
        m_filterText = previous;
        filterChanged();
        throw;
    }
    reload();
    changed();
}

void DataSet::setFiltered(bool on)
{
    // As with setFilter, a failure restores and re-applies the previous flag.
    if (on == m_filtered)
        return;
    m_filtered = on;
    if (!active())
        return;
    try {
        checkBrowseMode();
        filterChanged();
    } catch (...) {
        m_filtered = !on;
        filterChanged();
        throw;
    }
    reload();
    changed();
}

void DataSet::checkCanAppend()
{
    checkBrowseMode();
    if (!m_canModify)
        dataSetError(QStringLiteral("Cannot modify a read-only dataset"));
}

void DataSet::fillDefaults(Row &row) const
{
    // A rowid of 0 marks a row that has not been written. A field without a default gets the
    // storage form of a null value.
    row.rowid = 0;
    row.values.clear();
    for (const FieldDef &f : m_fields)
        row.values.push_back(f.defaultValue.isEmpty()
                                 ? toStorage(f.type, f.size, QVariant(), f.name)
                                 : toStorage(f.type, f.size, f.defaultValue, f.name));
}

void DataSet::checkRequired(const Row &row) const
{
    // Throws at the first required field that is NULL or empty text.
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].required && isEmptyValue(row.values[i]))
            dataSetError(QStringLiteral("Field '%1' must have a value").arg(m_fields[i].name));
}

void DataSet::startNew(bool atEnd)
{
    checkCanAppend();
    m_appending = atEnd;
    fillDefaults(m_buffer);
    // Every field is flagged changed so that the whole buffer, defaults included, is written.
    // m_modified stays false, so moving away without setting a value cancels the new row instead
    // of inserting a row of defaults.
    m_changed.assign(m_fields.size(), true);
    m_modified = false;
    m_state = DataSetState::Insert;
    currentRecordChanged();
}

void DataSet::append()
{
    startNew(true);
}

void DataSet::insert()
{
    startNew(false);
}

void DataSet::edit()
{
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    // Editing an empty set starts an insert instead.
    if (m_window.empty()) {
        insert();
        return;
    }
    if (!m_canModify)
        dataSetError(QStringLiteral("Cannot modify a read-only dataset"));
    // The row is read again, so an edit starts from what other copies have posted meanwhile.
    Row fresh;
    if (!readRow(m_window[m_pos].rowid, fresh))
        throw err::EngineError(EngineCode::RecordChanged,
                               QStringLiteral("The record has been deleted by another user"));
    m_window[m_pos] = fresh;
    // m_original keeps the row as read; updateRow matches against it to detect changes made by
    // others.
    m_buffer = m_original = fresh;
    m_changed.assign(m_fields.size(), false);
    m_modified = false;
    m_state = DataSetState::Edit;
    currentRecordChanged();
}

void DataSet::post()
{
    checkActive();
    if (m_state == DataSetState::Browse)
        return;
    // A copy, as in currentRecordChanged. Observers run before the checks, so values they set in
    // the buffer are checked and written.
    const std::vector<DataSetObserver *> observers = m_observers;
    for (DataSetObserver *observer : observers)
        observer->beforePost(*this);
    checkRequired(m_buffer);
    checkRow(m_buffer);
    const bool inserting = m_state == DataSetState::Insert;
    Row written;
    // An edit with no value set writes nothing.
    if (inserting)
        written = writeInsert(m_buffer);
    else if (m_modified)
        writeUpdate(m_original, m_buffer, m_changed);
    m_state = DataSetState::Browse;
    m_modified = false;
    // When narrowed() holds, the written row is looked up again by rowid, and if it cannot be read
    // the first page is shown; otherwise the written row becomes the only row in the window.
    if (inserting && !narrowed())
        showRow(written);
    else
        positionOn(inserting ? written.rowid : m_buffer.rowid);
    changed();
}

void DataSet::cancel()
{
    checkActive();
    // Observers are told only when an edit or insert was really dropped.
    const bool editing = m_state != DataSetState::Browse;
    m_state = DataSetState::Browse;
    m_modified = false;
    if (editing)
        currentRecordChanged();
}

void DataSet::remove()
{
    checkActive();
    // Removing an unposted new row just discards it.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    cancel();
    if (m_window.empty())
        dataSetError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (!m_canModify)
        dataSetError(QStringLiteral("Cannot modify a read-only dataset"));
    // A copy, because readPage below positions itself relative to this row after its deletion.
    const Row row = m_window[m_pos];
    writeDelete(row);
    readPage(true, &row, kFirstPage, m_spare);
    if (!m_spare.empty()) {
        showPage(0);
    } else {
        // With nothing after the deleted row, the cursor moves to the last row before it and eof
        // is set.
        readPage(false, &row, kFirstPage, m_spare);
        std::reverse(m_spare.begin(), m_spare.end());
        showPage(int(m_spare.size()) - 1);
        m_eof = true;
    }
    changed();
}

void DataSet::removeAll()
{
    checkActive();
    cancel();
    if (!m_canModify)
        dataSetError(QStringLiteral("Cannot modify a read-only dataset"));
    {
        // All rows are deleted inside one transaction.
        Transaction transaction(m_db);
        writeDeleteAll();
        transaction.commit();
    }
    reload();
    changed();
}

void DataSet::writeDeleteAll()
{
    // Re-reads the first page and deletes its rows until a read comes back empty, so each pass
    // deletes at most kFirstPage rows.
    for (reload(); !m_window.empty(); reload())
        for (const Row &row : m_window)
            writeDelete(row);
}

void DataSet::appendTextRows(const std::vector<QStringList> &rows)
{
    checkCanAppend();
    if (rows.empty())
        return;
    // A text with no field to hold it is refused as field() refuses its index, before any row
    // is written.
    for (const QStringList &texts : rows)
        if (texts.size() > fieldCount())
            dataSetError(QStringLiteral("Field index %1 out of range").arg(fieldCount()));
    // Deferred, so that inserts into an in-memory table lock nothing of the database file.
    Transaction transaction(m_db, TransactionStart::Deferred);
    Row row;
    for (const QStringList &texts : rows) {
        fillDefaults(row);
        // Texts fill fields by position; fields beyond the given texts keep their defaults.
        for (int i = 0; i < texts.size(); ++i) {
            const FieldDef &f = m_fields[size_t(i)];
            row.values[size_t(i)] = toStorage(f.type, f.size, texts.at(i), f.name);
        }
        checkRequired(row);
        row = writeInsert(row);
    }
    transaction.commit();
    // The cursor ends on the last row written.
    if (narrowed())
        positionOn(row.rowid);
    else
        showRow(row);
    changed();
}

void DataSet::appendRecord(const QVariantList &values)
{
    append();
    // Null values are skipped, so those fields keep their defaults; values beyond the field count
    // are ignored.
    for (int i = 0; i < values.size() && i < fieldCount(); ++i)
        if (!values[i].isNull())
            setValue(i, values[i]);
    post();
}

void DataSet::insertRecord(const QVariantList &values)
{
    insert();
    for (int i = 0; i < values.size() && i < fieldCount(); ++i)
        if (!values[i].isNull())
            setValue(i, values[i]);
    post();
}

void DataSet::flushBuffers()
{
    checkActive();
}

void DataSet::addObserver(DataSetObserver *observer)
{
    m_observers.push_back(observer);
}

void DataSet::removeObserver(DataSetObserver *observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer),
                      m_observers.end());
}

void DataSet::disableControls()
{
    ++m_controlsDisabled;
}

void DataSet::enableControls()
{
    // Disables nest. An enable at zero is ignored, and only the last enable sends one notice: a
    // set change, which also covers the record, or else a record change.
    if (m_controlsDisabled == 0 || --m_controlsDisabled > 0)
        return;
    const bool setChanged = m_changedWhileDisabled;
    const bool recordChanged = m_recordChangedWhileDisabled;
    m_changedWhileDisabled = m_recordChangedWhileDisabled = false;
    if (setChanged)
        changed();
    else if (recordChanged)
        currentRecordChanged();
}

void DataSet::changed()
{
    if (m_controlsDisabled > 0) {
        m_changedWhileDisabled = true;
        return;
    }
    const std::vector<DataSetObserver *> observers = m_observers;
    for (DataSetObserver *o : observers)
        o->dataSetChanged(*this);
    // Every set change also counts as a change of the current record.
    currentRecordChanged();
}

void DataSet::currentRecordChanged(int field)
{
    if (m_controlsDisabled > 0) {
        m_recordChangedWhileDisabled = true;
        return;
    }
    if (m_observers.empty())
        return;
    // A copy, as an observer may remove itself while told.
    const std::vector<DataSetObserver *> observers = m_observers;
    for (DataSetObserver *o : observers)
        o->recordChanged(*this, field);
}

std::vector<DataSet::Row> DataSet::rowsAfter(const Row *after, int limit)
{
    // Reads rows after `after` without moving the cursor or touching the window.
    checkActive();
    std::vector<Row> rows;
    readPage(true, after, limit, rows);
    return rows;
}

QVariant DataSet::rowValue(const Row &row, int index) const
{
    // Decrypts encrypted fields, as for an unchanged value.
    return plainValue(index, row, false);
}

bool DataSet::readBookmark(Bookmark bookmark, Row &row)
{
    checkActive();
    return readRow(bookmark, row);
}

Field DataSet::field(int index)
{
    if (index < 0 || index >= fieldCount())
        dataSetError(QStringLiteral("Field index %1 out of range").arg(index));
    return Field(this, index);
}

int DataSet::fieldIndex(const QString &name) const
{
    // Folding the letter case keeps the length, so names of another length are passed over
    // without comparing them.
    for (int i = 0; i < fieldCount(); ++i)
        if (m_fields[i].name.size() == name.size()
            && m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Field DataSet::fieldByName(const QString &name)
{
    const int index = fieldIndex(name);
    if (index < 0)
        dataSetError(QStringLiteral("Field '%1' not found").arg(name));
    return Field(this, index);
}

QStringList DataSet::fieldNames() const
{
    QStringList names;
    for (const FieldDef &f : m_fields)
        names << f.name;
    return names;
}

const FieldDef &DataSet::fieldDef(int index) const
{
    return m_fields.at(size_t(index));
}

QVariant DataSet::plainValue(int index, const Row &row, bool changed) const
{
    const FieldDef &f = m_fields[index];
    const SqlValue &stored = row.values[index];
    // A changed value in the edit buffer is still plain text, since encryption happens only on
    // write, so only unchanged stored values are decrypted.
    if (f.protection == Protection::Encrypted && !changed)
        return detail::decryptColumn(m_db.connection(), m_cryptoTable, f.name, stored);
    return fromStorage(f.type, stored);
}

QString DataSet::text(int index) const
{
    checkActive();
    const FieldDef &f = m_fields.at(size_t(index));
    // In Edit and Insert the buffer is read instead of the current row.
    const Row *row = m_state == DataSetState::Browse ? currentRow() : &m_buffer;
    // Raw text is given only for unencrypted text-kind values of types other than Boolean,
    // Currency and Float; anything else gives an empty string.
    const bool plainText = f.protection != Protection::Encrypted && f.type != FieldType::Boolean
        && f.type != FieldType::Currency && f.type != FieldType::Float;
    if (row && plainText && row->values[size_t(index)].kind == SqlValue::Text)
        return QString::fromUtf8(row->values[size_t(index)].bytes);
    return {};
}

const SqlValue *DataSet::storedValue(int index) const
{
    checkActive();
    // Encrypted fields yield null, so their ciphertext is never handed out; null also means there
    // is no current row.
    if (m_fields.at(size_t(index)).protection == Protection::Encrypted)
        return nullptr;
    const Row *row = m_state == DataSetState::Browse ? currentRow() : &m_buffer;
    return row ? &row->values[size_t(index)] : nullptr;
}

QVariant DataSet::value(int index) const
{
    checkActive();
    if (index < 0 || index >= fieldCount())
        dataSetError(QStringLiteral("Field index %1 out of range").arg(index));
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return plainValue(index, m_buffer, m_changed[index]);
    const Row *row = currentRow();
    // Without a current row, a text field reads as an empty string and any other field as a null
    // value.
    if (!row)
        return isTextType(m_fields[index].type) ? QVariant(QString(QLatin1String(""))) : QVariant();
    return plainValue(index, *row, false);
}

void DataSet::setValue(int index, const QVariant &value)
{
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        dataSetError(QStringLiteral("Dataset not in edit or insert mode"));
    const FieldDef &f = m_fields.at(size_t(index));
    // The value is converted to storage form at once. The field is flagged so that post and
    // checkBrowseMode write it.
    m_buffer.values[index] = toStorage(f.type, f.size, value, f.name);
    m_changed[index] = true;
    m_modified = true;
    currentRecordChanged(index);
}

SqlValue DataSet::storedForWrite(int index, const Row &row, bool changed) const
{
    const FieldDef &f = m_fields[index];
    const SqlValue &v = row.values[index];
    // Unchanged values are written as read, already hashed or encrypted. An empty value stays
    // empty rather than being hashed or encrypted.
    if (!changed || f.protection == Protection::None || isEmptyValue(v))
        return v;
    const QString plain = QString::fromUtf8(v.bytes);
    if (f.protection == Protection::PasswordHash)
        return SqlValue::text(hashPassword(plain));
    return detail::encryptColumn(m_db.connection(), m_cryptoTable, f.name, plain);
}

DataSet::Row DataSet::insertRow(const QString &schema, const QString &table,
                                const QStringList &columns, const Row &row)
{
    // Columns are taken in field order: column i holds field i's value.
    checkRowValues(m_db, schema, table, columns, row.values, nullptr, 0);
    detail::Connection &conn = m_db.connection();
    // The target of an open data set's inserts does not change until it closes.
    detail::Stmt &stmt = statements().get(conn, "+insert", [&] {
        QStringList names, marks;
        for (const QString &c : columns) {
            names << detail::quoted(c);
            marks << QStringLiteral("?");
        }
        return QStringLiteral("INSERT INTO %1.%2 (%3) VALUES (%4)")
            .arg(detail::quoted(schema), detail::quoted(table), names.join(QLatin1Char(',')),
                 marks.join(QLatin1Char(',')));
    });
    if (schema == QLatin1String("main"))
        detail::checkReferences(m_db, table, columns, row.values, nullptr);
    const detail::ResetOnExit reset(stmt);
    Row stored;
    stored.values.reserve(size_t(columns.size()));
    for (int i = 0; i < columns.size(); ++i) {
        // The returned row holds the values as written, hashed or encrypted, together with the new
        // rowid.
        stored.values.push_back(storedForWrite(i, row, true));
        stmt.bind(i + 1, stored.values.back());
    }
    stepWrite(stmt, table, columns, row);
    stored.rowid = conn.lastRowid();
    return stored;
}

void DataSet::updateRow(const QString &schema, const QString &table, const QStringList &columns,
                        const Row &original, const Row &row, const std::vector<bool> &modified)
{
    checkRowValues(m_db, schema, table, columns, row.values, &modified, original.rowid);
    if (schema == QLatin1String("main")) {
        detail::checkKeysInUse(m_db, table, columns, original.values, row.values);
        detail::checkReferences(m_db, table, columns, row.values, &original.values);
    }
    detail::Connection &conn = m_db.connection();
    QStringList sets, same;
    std::vector<SqlValue> params;
    // E.g. columns A and B with only B set give: SET "B" = ? WHERE rowid = ? AND "A" IS ? AND "B"
    // IS ?, with parameters new B, rowid, old A, old B. IS also matches NULLs.
    for (int i = 0; i < columns.size(); ++i) {
        if (modified[i]) {
            sets << detail::quoted(columns[i]) + QStringLiteral(" = ?");
            params.push_back(storedForWrite(i, row, true));
        }
    }
    params.push_back(SqlValue::integer(original.rowid));
    for (int i = 0; i < columns.size(); ++i) {
        same << detail::quoted(columns[i]) + QStringLiteral(" IS ?");
        params.push_back(original.values[i]);
    }
    // Not cached, because the SET list depends on which fields changed.
    detail::Stmt stmt
        = conn.prepare(QStringLiteral("UPDATE %1.%2 SET %3 WHERE rowid = ? AND %4")
                           .arg(detail::quoted(schema), detail::quoted(table),
                                sets.join(QLatin1Char(',')), same.join(QStringLiteral(" AND "))));
    for (size_t i = 0; i < params.size(); ++i)
        stmt.bind(int(i) + 1, params[i]);
    stepWrite(stmt, table, columns, row);
    // No row changed means some column no longer holds the value read when the edit began.
    if (conn.changes() == 0)
        throw err::EngineError(EngineCode::RecordChanged,
                               QStringLiteral("The record has been changed by another user"));
}

void DataSet::stepWrite(detail::Stmt &stmt, const QString &table, const QStringList &columns,
                        const Row &row) const
{
    try {
        stmt.step();
    } catch (const err::EngineError &e) {
        // Only key violations are reworded; any other error passes through unchanged.
        if (e.code() != KeyViolation)
            throw;
        const QStringList fields = violatedFields(e.message());
        QStringList values;
        // Each violated field is matched to the written value; a field that is not among the
        // columns gets an empty text.
        for (const QString &field : fields) {
            const qsizetype column = columns.indexOf(field, Qt::CaseInsensitive);
            if (column < 0 || size_t(column) >= row.values.size()) {
                values << QString();
                continue;
            }
            const SqlValue &value = row.values[size_t(column)];
            values << (value.kind == SqlValue::Text
                           ? QString::fromUtf8(value.bytes)
                           : fromStorage(m_fields[size_t(column)].type, value).toString());
        }
        throw KeyViolationError(duplicateKeyPhrase(table, fields, values));
    }
}

void DataSet::deleteRow(const QString &schema, const QString &table, qint64 rowid)
{
    // A main-schema table that owns relations is deleted through its relation rules, in one
    // transaction so that the related changes apply together.
    if (schema == QLatin1String("main") && !relationsOwnedBy(table).empty()) {
        Transaction transaction(m_db);
        detail::deleteWithRules(m_db, table, QStringLiteral("rowid = ?1"),
                                SqlValue::integer(rowid));
        transaction.commit();
        return;
    }
    // Prepared once under the "-delete" key and reused until close.
    detail::Stmt &stmt = statements().get(m_db.connection(), "-delete", [&] {
        return QStringLiteral("DELETE FROM %1.%2 WHERE rowid = ?")
            .arg(detail::quoted(schema), detail::quoted(table));
    });
    const detail::ResetOnExit reset(stmt);
    stmt.bindInt(1, rowid);
    stmt.step();
}

void DataSet::deleteAllRows(const QString &schema, const QString &table)
{
    // Main-schema tables always go through the relation rules; other schemas get a plain DELETE.
    if (schema == QLatin1String("main")) {
        detail::deleteWithRules(m_db, table, QStringLiteral("1"), std::nullopt);
        return;
    }
    m_db.connection().exec(
        QStringLiteral("DELETE FROM %1.%2").arg(detail::quoted(schema), detail::quoted(table)));
}

// Moves `observer` from `current` to `next`, either of which may be null. It returns false and
// changes nothing when they are the same.
bool switchObserved(DataSetObserver &observer, DataSet *&current, DataSet *next)
{
    if (next == current)
        return false;
    if (current)
        current->removeObserver(&observer);
    current = next;
    if (current)
        current->addObserver(&observer);
    return true;
}

} // namespace db
