#pragma once

#include <QString>

namespace db {
class Field;
}

// Values as the program's SQL text and its time fields hold them.
namespace engine {

// A single-quoted SQL string literal with each embedded single quote doubled.
QString QuotedSql(QString value);

// A time field's time of day in milliseconds; 0 when empty.
int FieldTimeMs(const db::Field &field);

} // namespace engine
