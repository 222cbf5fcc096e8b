#pragma once

#include <QStringList>

namespace db {
class Database;
}

namespace engine {

// What makes a school's tables unsound, one line per fault, empty when there is none: a key that
// names no row of its table (any reference of the declared relations; an item of a
// prerequisite or qualification list), a class
// whose room is of another type, an instructor who does not teach the class's type, a room,
// instructor or student with two classes that clash, and an enrolment that breaks the class's
// capacity, grade or prerequisites.
QStringList SchoolFaults(db::Database &database);

} // namespace engine
