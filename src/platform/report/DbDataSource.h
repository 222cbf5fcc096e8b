#pragma once

#include "platform/report/DataSource.h"

namespace db {
class DataSet;
}

// A report data source over a table or query of the table engine. The data set is borrowed: the
// host keeps it, and may point the source at another data set between runs.
namespace report {

class DbDataSource : public DataSource
{
public:
    explicit DbDataSource(db::DataSet *set = nullptr) : m_set(set) { }

    void setDataSet(db::DataSet *set) { m_set = set; }
    db::DataSet *dataSet() const { return m_set; }

    QStringList fieldNames() override;
    void first() override;
    void next() override;
    bool eof() override;
    QVariant value(int field) override;
    void hold() override;
    void release() override;

private:
    db::DataSet *m_set;
    db::DataSet *m_held = nullptr;
};

} // namespace report
