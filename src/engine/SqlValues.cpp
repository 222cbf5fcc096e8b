/*
 * Helpers for the program's SQL. They build a quoted string literal, read a time field as
 * milliseconds since midnight, and run an IN-list statement over many keys in batches of bound
 * parameters.
 */
#include "engine/SqlValues.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Value.h"

#include <QTime>

#include <algorithm>

namespace engine {

namespace {

// Keys bound to one statement of ForEachRowOfKeys.
constexpr qsizetype kKeysPerStatement = 500;

} // namespace

QString QuotedSql(QString value)
{
    // Example: O'Brien becomes 'O''Brien'.
    value.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

int FieldTimeMs(const db::Field &field)
{
    // A time field's stored text read as it stands, without making a QTime of it first.
    if (field.type() == db::FieldType::Time) {
        const int ms = db::timeFromStorage(field.asString());
        // A negative result from the stored-text reader is read as 0. Fields of other types go
        // through QTime, and an invalid time also gives 0.
        return ms < 0 ? 0 : ms;
    }
    const QTime time = field.asTime();
    return time.isValid() ? time.msecsSinceStartOfDay() : 0;
}

void ForEachRowOfKeys(db::Query &query, const QString &before, const QStringList &keys,
                      const QString &after, const std::function<void()> &each)
{
    // Example: 1200 keys run three statements, of 500, 500 and 200 keys. Empty keys run no
    // statement, though the query is still closed.
    for (qsizetype from = 0; from < keys.size(); from += kKeysPerStatement) {
        const qsizetype to = std::min(keys.size(), from + kKeysPerStatement);
        QStringList names;
        for (qsizetype i = from; i < to; ++i)
            names << QStringLiteral(":K%1").arg(i - from);
        // The previous batch's statement and parameters are dropped before the new statement is
        // set.
        query.close();
        query.clearParams();
        query.setSql(before + QStringLiteral("IN (") + names.join(QLatin1Char(','))
                     + QLatin1Char(')') + after);
        for (qsizetype i = from; i < to; ++i)
            query.setParam(names.at(i - from).mid(1), keys.at(i));
        query.open();
        for (query.first(); !query.eof(); query.next())
            each();
    }
    query.close();
    query.clearParams();
}

} // namespace engine
