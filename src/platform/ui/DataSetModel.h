#pragma once

#include "platform/db/DataSet.h"

#include <QAbstractTableModel>

#include <vector>

// A Qt item model over a table or query for the data-aware grids: one column per field, rows
// loaded page by page as a view scrolls (fetchMore), editable where the data set is, sortable by
// a column of a table that has an index on it. It follows the data set's changes and keeps its
// own rows, so scrolling never moves the data set's current row.
namespace ui {

class DataSetModel : public QAbstractTableModel, private db::DataSetObserver
{
public:
    static constexpr int kPageRows = 256;

    explicit DataSetModel(db::DataSet *set = nullptr, QObject *parent = nullptr);
    ~DataSetModel() override;

    void setDataSet(db::DataSet *set);
    db::DataSet *dataSet() const { return m_set; }
    // The data set's bookmark of a model row.
    db::DataSet::Bookmark bookmark(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Posts the value to the row at once; an error of the engine is reported through the
    // program's error handling and leaves the row as it was.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    // Orders a table by the column's field when an index starts with it; otherwise nothing
    // changes.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void dataSetChanged(db::DataSet &set) override;
    void reload();

    db::DataSet *m_set = nullptr;
    std::vector<db::DataSet::Row> m_rows;
    bool m_atEnd = true;
    bool m_writing = false;
};

} // namespace ui
