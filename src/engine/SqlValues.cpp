#include "engine/SqlValues.h"

#include "platform/db/Field.h"
#include "platform/db/Value.h"

#include <QTime>

namespace engine {

QString QuotedSql(QString value)
{
    value.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

int FieldTimeMs(const db::Field &field)
{
    // A time field's stored text read as it stands, without making a QTime of it first.
    if (field.type() == db::FieldType::Time) {
        const int ms = db::timeFromStorage(field.asString());
        return ms < 0 ? 0 : ms;
    }
    const QTime time = field.asTime();
    return time.isValid() ? time.msecsSinceStartOfDay() : 0;
}

} // namespace engine
