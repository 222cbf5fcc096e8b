#include "engine/SqlValues.h"

#include "platform/db/Field.h"

#include <QTime>

namespace engine {

QString QuotedSql(QString value)
{
    value.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

int FieldTimeMs(const db::Field &field)
{
    const QTime time = field.asTime();
    return time.isValid() ? time.msecsSinceStartOfDay() : 0;
}

} // namespace engine
