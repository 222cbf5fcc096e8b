#pragma once

#include "platform/db/DataSet.h"

#include <QAbstractTableModel>

#include <vector>

// A Qt item model over a table or query for the data-aware grids: one column per field, rows
// loaded page by page as a view scrolls (fetchMore), editable where the data set is, sortable by
// a column of a table that has an index on it. It follows the data set's changes and keeps its
// own rows, so scrolling never moves the data set's current row. While the data set makes a new
// record, the model shows it as a row of its own (before the current row, or last when it is
// appended) whose cells are the record's fields, edited without posting.
namespace ui {

class DataSetModel : public QAbstractTableModel, private db::DataSetObserver
{
public:
    static constexpr int kPageRows = 256;

    explicit DataSetModel(db::DataSet *set = nullptr, QObject *parent = nullptr);
    ~DataSetModel() override;

    void setDataSet(db::DataSet *set);
    db::DataSet *dataSet() const { return m_set; }
    // The data set's bookmark of a model row; -1 for the new record's row.
    db::DataSet::Bookmark bookmark(int row) const;
    // The row of the record being made; -1 while there is none.
    int newRow() const { return m_newRow; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Posts the value to the row at once; an error of the engine is reported through the
    // program's error handling and leaves the row as it was. A record being made is posted first
    // (dropped when nothing was typed into it), as leaving it does. In the new record's row the
    // value goes into the record, which the navigator or leaving the row posts.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    // Orders a table by the column's field when an index starts with it; otherwise nothing
    // changes.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void dataSetChanged(db::DataSet &set) override;
    void recordChanged(db::DataSet &set, int field) override;
    void reload();
    // The index into m_rows of a model row; -1 for the new record's row or past the end.
    int storedRow(int row) const;
    // The row a new record takes: before the current row, loading pages until it is there,
    // or last when it is appended.
    int newRowPosition();
    bool setNewRowData(int column, const QVariant &value);
    bool setStoredRowData(qint64 rowid, int column, const QVariant &value);

    db::DataSet *m_set = nullptr;
    std::vector<db::DataSet::Row> m_rows;
    int m_newRow = -1;
    bool m_atEnd = true;
    bool m_writing = false;
};

} // namespace ui
