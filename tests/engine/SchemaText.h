#pragma once

#include "platform/db/Schema.h"

#include <QString>

// A table structure as one line of text per part, so a test states a whole table in a few lines
// and a mismatch shows as a readable difference.
//   fields:  "Class S15, Capacity I, Paid B=False, LoginID S30 req, Password S128 req hash"
//   indexes: "primary(Class), ClassType(ClassType) full, Day(Day;StartTime) full"
namespace schema_text {

QString fieldsOf(const db::TableDef &def);
QString indexesOf(const db::TableDef &def);
QString versionOf(const db::TableDef &def);

} // namespace schema_text
