/*
 * Adapts a db::DataSet to Qt's table model and registers as the data set's observer. Data set
 * changes reload the model, and record changes add, drop or repaint the row of a record being
 * inserted. Rows are copied into m_rows one page of kPageRows at a time, first by reload and then
 * by fetchMore. m_newRow marks an extra model row that is not in m_rows, and storedRow maps model
 * rows around it. Edits to stored rows go to the row's bookmark, then edit, post and reread the
 * copy, while m_writing holds back reloads.
 */
#include "platform/ui/DataSetModel.h"

#include "platform/db/Table.h"
#include "platform/errors/Exceptions.h"
#include "platform/errors/Guard.h"

namespace ui {

DataSetModel::DataSetModel(db::DataSet *set, QObject *parent) : QAbstractTableModel(parent)
{
    // m_set is still null here, so setDataSet only attaches the observer and loads the first page.
    setDataSet(set);
}

DataSetModel::~DataSetModel()
{
    // Detaching stops the data set from notifying a model that no longer exists.
    if (m_set)
        m_set->removeObserver(this);
}

void DataSetModel::setDataSet(db::DataSet *set)
{
    if (m_set)
        m_set->removeObserver(this);
    m_set = set;
    if (m_set)
        m_set->addObserver(this);
    reload();
}

void DataSetModel::reload()
{
    beginResetModel();
    m_rows.clear();
    m_newRow = -1;
    // An absent or inactive data set leaves the model empty and marked as fully loaded, so views
    // never ask for more.
    m_atEnd = !m_set || !m_set->active();
    if (!m_atEnd) {
        m_rows = m_set->rowsAfter(nullptr, kPageRows);
        // A short first page means everything is loaded. For example, 100 rows sets m_atEnd, while
        // exactly 256 leaves it false, and the next fetchMore may then return nothing.
        m_atEnd = int(m_rows.size()) < kPageRows;
    }
    endResetModel();
}

void DataSetModel::dataSetChanged(db::DataSet &)
{
    if (!m_writing)
        reload();
}

void DataSetModel::recordChanged(db::DataSet &set, int field)
{
    const bool making = set.state() == db::DataSetState::Insert;
    // There are three cases: insert mode just began, so the row is added; insert mode ended, so it
    // is removed; or a field of the record changed, so the whole row is repainted.
    if (making && m_newRow < 0) {
        const int at = newRowPosition();
        beginInsertRows({}, at, at);
        m_newRow = at;
        endInsertRows();
    } else if (!making && m_newRow >= 0) {
        beginRemoveRows({}, m_newRow, m_newRow);
        m_newRow = -1;
        endRemoveRows();
    } else if (making && field >= 0) {
        emit dataChanged(index(m_newRow, 0), index(m_newRow, columnCount() - 1));
    }
}

int DataSetModel::newRowPosition()
{
    if (m_set->appending())
        return int(m_rows.size());
    const db::DataSet::Bookmark current = m_set->bookmark();
    // A negative bookmark skips the search and puts the row first. Otherwise pages load until the
    // current row's bookmark is found; if the data set runs out first, the row also falls back to
    // 0.
    for (int row = 0; current >= 0; ++row) {
        if (row == int(m_rows.size())) {
            if (m_atEnd)
                break;
            fetchMore({});
            if (row == int(m_rows.size()))
                break;
        }
        if (m_rows[size_t(row)].rowid == current)
            return row;
    }
    return 0;
}

int DataSetModel::storedRow(int row) const
{
    if (row < 0 || row == m_newRow)
        return -1;
    // Model rows after the new row sit one past their stored index. With m_newRow at 3, row 5
    // reads m_rows[4] and row 2 reads m_rows[2].
    const int stored = m_newRow >= 0 && row > m_newRow ? row - 1 : row;
    return stored < int(m_rows.size()) ? stored : -1;
}

db::DataSet::Bookmark DataSetModel::bookmark(int row) const
{
    const int stored = storedRow(row);
    return stored >= 0 ? m_rows[size_t(stored)].rowid : -1;
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size()) + (m_newRow >= 0 ? 1 : 0);
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_set || !m_set->active() ? 0 : m_set->fieldCount();
}

bool DataSetModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_atEnd;
}

void DataSetModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || m_atEnd)
        return;
    std::vector<db::DataSet::Row> more;
    err::guarded(
        [&] { more = m_set->rowsAfter(m_rows.empty() ? nullptr : &m_rows.back(), kPageRows); });
    m_atEnd = int(more.size()) < kPageRows;
    if (more.empty())
        return;
    // Loaded rows go after the stored ones; a new record's row shown last stays last.
    const int first = int(m_rows.size()) + (m_newRow >= 0 && m_newRow < int(m_rows.size()) ? 1 : 0);
    // Suppose there are 256 stored rows and the new row is last at 256. Then 256 loaded rows go in
    // at 256 to 511 and the new row moves to 512. With the new row at 10 instead, they go in at
    // 257.
    if (m_newRow == int(m_rows.size()))
        m_newRow += int(more.size());
    beginInsertRows({}, first, first + int(more.size()) - 1);
    std::move(more.begin(), more.end(), std::back_inserter(m_rows));
    endInsertRows();
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_set || !m_set->active())
        return {};
    const int stored = storedRow(index.row());
    if (stored < 0 && index.row() != m_newRow)
        return {};
    const db::FieldDef &def = m_set->fieldDef(index.column());
    QVariant value;
    if (!err::guarded([&] {
            value = stored >= 0 ? m_set->rowValue(m_rows[size_t(stored)], index.column())
                                : m_set->value(index.column());
        }))
        return {};
    // Boolean fields act as check boxes only: they give a check state, the raw value for editing,
    // and no display text.
    if (def.type == db::FieldType::Boolean) {
        if (role == Qt::CheckStateRole)
            return value.toBool() ? Qt::Checked : Qt::Unchecked;
        return role == Qt::EditRole ? value : QVariant();
    }
    if (role == Qt::EditRole)
        return value;
    // Null values and other roles give nothing, so empty fields show blank. Currency shows two
    // decimals, so 3.5 reads as 3.50.
    if (role != Qt::DisplayRole || value.isNull())
        return {};
    switch (def.type) {
    case db::FieldType::Currency:
        return QString::number(value.toDouble(), 'f', 2);
    case db::FieldType::Date:
        return db::dateToStorage(value.toDate());
    case db::FieldType::Time:
        return db::timeToStorage(value.toTime());
    case db::FieldType::DateTime:
        return db::dateTimeToStorage(value.toDateTime());
    default:
        return value;
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_set || !m_set->active())
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section < m_set->fieldCount() ? m_set->fieldDef(section).name : QVariant();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid() || !m_set || !m_set->canModify())
        return f;
    if (m_set->fieldDef(index.column()).type == db::FieldType::Boolean)
        return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !m_set)
        return false;
    const bool check = role == Qt::CheckStateRole;
    if (role != Qt::EditRole && !check)
        return false;
    // A check-state edit arrives as Qt::Checked or Qt::Unchecked and is stored as true or false.
    const QVariant stored = check ? QVariant(value.toInt() == Qt::Checked) : value;
    if (index.row() == m_newRow)
        return setNewRowData(index.column(), stored);
    const qint64 rowid = bookmark(index.row());
    if (rowid < 0)
        return false;
    // An unfinished new record is posted, or cancelled when untouched, before another row is
    // written. If that fails, the edit is refused.
    if (m_set->state() == db::DataSetState::Insert
        && !err::guarded([this] { m_set->isModified() ? m_set->post() : m_set->cancel(); }))
        return false;
    return setStoredRowData(rowid, index.column(), stored);
}

bool DataSetModel::setNewRowData(int column, const QVariant &value)
{
    if (m_set->state() != db::DataSetState::Insert)
        return false;
    return err::guarded([&] { m_set->field(column).setValue(value); });
}

bool DataSetModel::setStoredRowData(qint64 rowid, int column, const QVariant &value)
{
    // This flag is set before the data set moves and posts, so dataSetChanged does not reset the
    // model midway. It is cleared whether the write succeeded or failed.
    m_writing = true;
    const bool ok = err::guarded([&] {
        try {
            if (!m_set->gotoBookmark(rowid))
                throw err::DataSetError(QStringLiteral("The record is no longer there"));
            m_set->edit();
            m_set->field(column).setValue(value);
            m_set->post();
        } catch (...) {
            if (m_set->state() != db::DataSetState::Browse)
                m_set->cancel();
            throw;
        }
        for (size_t i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i].rowid != rowid)
                continue;
            db::DataSet::Row fresh;
            // Only the copies of the edited record are reread and repainted, not every loaded
            // page.
            if (m_set->readBookmark(rowid, fresh))
                m_rows[i] = std::move(fresh);
            // Stored index i sits one model row lower when the new record's row is at or above it.
            const int row = int(i) + (m_newRow >= 0 && int(i) >= m_newRow ? 1 : 0);
            emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
        }
    });
    m_writing = false;
    return ok;
}

void DataSetModel::sort(int column, Qt::SortOrder)
{
    // Only tables can be ordered, by switching to an index on the column's field. The sort order
    // argument is not used.
    auto *table = dynamic_cast<db::Table *>(m_set);
    if (!table || !table->active() || column < 0 || column >= table->fieldCount())
        return;
    try {
        table->setIndexFieldNames(table->fieldDef(column).name);
    } catch (const err::KesError &) {
        // A column without an index keeps the order it has.
    }
}

} // namespace ui
