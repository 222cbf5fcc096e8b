#pragma once

#include "platform/db/Schema.h"

#include <vector>

// Table structures at the earliest versions that the upgrade accepts, as data folders of older
// releases hold them (Classes from 1.1, Users from 1.2, Students at 0.0, the others at 1.0);
// the tables that no upgrade step touches are at their current structures.
namespace old_tables {

std::vector<db::TableDef> Earliest();
// One table of Earliest() by name.
db::TableDef EarliestOf(const char *table);
// Instructors at 1.1: the qualification list still names class sections.
db::TableDef Instructors11();

} // namespace old_tables
