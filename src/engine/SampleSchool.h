#pragma once

#include <QString>

namespace db {
class Database;
}

// The sample school that the build puts into the program folder's first data folder, so that a
// first start shows a school at work. It is made from a readable description (the program's
// resource ":/kestrova/SampleSchool.txt"); folders that a site unpacks from the starter archive
// stay empty.
namespace engine {

// The description kept in the program's resources.
QString SampleSchoolDescription();

// Fills the tables of the connected, still empty data folder with the school of `description`
// and writes its settings into the folder's shared settings file. Table rows go in as the CSV
// import takes them (a value that cannot be stored or a repeated key is refused, naming the
// section and line); then the school must be sound (SchoolFaults). A description that breaks a
// rule leaves the tables as they were and raises the error, its message naming every fault.
void MakeSampleSchool(db::Database &database, const QString &description);

} // namespace engine
