#include "platform/ui/DataSetModel.h"

#include "platform/db/Table.h"
#include "platform/errors/Exceptions.h"
#include "platform/errors/Guard.h"

namespace ui {

DataSetModel::DataSetModel(db::DataSet *set, QObject *parent) : QAbstractTableModel(parent)
{
    setDataSet(set);
}

DataSetModel::~DataSetModel()
{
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
    m_atEnd = !m_set || !m_set->active();
    if (!m_atEnd) {
        m_rows = m_set->rowsAfter(nullptr, kPageRows);
        m_atEnd = int(m_rows.size()) < kPageRows;
    }
    endResetModel();
}

void DataSetModel::dataSetChanged(db::DataSet &)
{
    if (!m_writing)
        reload();
}

db::DataSet::Bookmark DataSetModel::bookmark(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].rowid : -1;
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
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
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + more.size()) - 1);
    std::move(more.begin(), more.end(), std::back_inserter(m_rows));
    endInsertRows();
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()) || !m_set || !m_set->active())
        return {};
    const db::FieldDef &def = m_set->fieldDef(index.column());
    QVariant value;
    if (!err::guarded(
            [&] { value = m_set->rowValue(m_rows[size_t(index.row())], index.column()); }))
        return {};
    if (def.type == db::FieldType::Boolean) {
        if (role == Qt::CheckStateRole)
            return value.toBool() ? Qt::Checked : Qt::Unchecked;
        return role == Qt::EditRole ? value : QVariant();
    }
    if (role == Qt::EditRole)
        return value;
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
    if (!index.isValid() || index.row() >= int(m_rows.size()) || !m_set)
        return false;
    const bool check = role == Qt::CheckStateRole;
    if (role != Qt::EditRole && !check)
        return false;
    const qint64 rowid = m_rows[size_t(index.row())].rowid;
    m_writing = true;
    const bool ok = err::guarded([&] {
        try {
            if (!m_set->gotoBookmark(rowid))
                throw err::DataSetError(QStringLiteral("The record is no longer there"));
            m_set->edit();
            m_set->field(index.column())
                .setValue(check ? QVariant(value.toInt() == Qt::Checked) : value);
            m_set->post();
        } catch (...) {
            if (m_set->state() != db::DataSetState::Browse)
                m_set->cancel();
            throw;
        }
        db::DataSet::Row fresh;
        if (m_set->readBookmark(rowid, fresh))
            m_rows[size_t(index.row())] = std::move(fresh);
    });
    m_writing = false;
    if (ok)
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return ok;
}

void DataSetModel::sort(int column, Qt::SortOrder)
{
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
