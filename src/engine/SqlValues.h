#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace db {
class Field;
class Query;
} // namespace db

// Values as the program's SQL text and its time fields hold them.
namespace engine {

// A single-quoted SQL string literal with each embedded single quote doubled.
QString QuotedSql(QString value);

// A time field's time of day in milliseconds; 0 when empty.
int FieldTimeMs(const db::Field &field);

// Runs `before` + "IN (<keys>)" + `after` on `query` with the keys bound as parameters, one
// statement per 500 keys, and calls `each` on every row; the query is closed afterwards.
void ForEachRowOfKeys(db::Query &query, const QString &before, const QStringList &keys,
                      const QString &after, const std::function<void()> &each);

} // namespace engine
