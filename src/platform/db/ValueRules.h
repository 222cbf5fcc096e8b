#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Rules on the values a row of the data folder's tables is written with. Every writer keeps them
// (the grid, the edit tabs, a paste, an import and a live query all write through a data set).
// The layers above know the tables and set the rules once; until then nothing is checked.
namespace db {

class Database;
struct SqlValue;

struct ValueRules
{
    // The fields of `table`'s key. A row whose key differs from another row's only in the letter
    // case of its texts ("r101" beside "R101") is refused as a second row with that key.
    std::function<QStringList(const QString &table)> keyFields;
    // The number fields of `table` that hold no value below zero.
    std::function<QStringList(const QString &table)> notNegative;
    // The refusal of a value below zero in `field` of `table`: "Capacity must not be negative."
    std::function<QString(const QString &table, const QString &field)> negativeMessage;
};

void setValueRules(ValueRules rules);

// Refuses, before it is written, a row of table `table` of `schema` whose fields `columns` take
// `values` (by position): a number below zero where the rules forbid one raises the conversion
// error, a key that another row holds in other letter case raises the key violation naming that
// row's key. `modified` marks the fields an update changes (null for an insert: all of them);
// `rowid` is the updated row's own.
void checkRowValues(Database &db, const QString &schema, const QString &table,
                    const QStringList &columns, const std::vector<SqlValue> &values,
                    const std::vector<bool> *modified, qint64 rowid);

} // namespace db
