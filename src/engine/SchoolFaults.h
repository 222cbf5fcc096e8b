#pragma once

#include <QStringList>

namespace db {
class Database;
}

namespace engine {

// What makes a school's tables unsound, one line per fault, empty when there is none: a key that
// names no row of its table (a class's type, room, instructor, term or building; a student's
// group; an enrolment's student or class; a met prerequisite's type; a grade-book or attendance
// row's student, class or instructor; an item of a prerequisite or qualification list), a class
// whose room is of another type, an instructor who does not teach the class's type, a room,
// instructor or student with two classes that clash, and an enrolment that breaks the class's
// capacity, grade or prerequisites.
QStringList SchoolFaults(db::Database &database);

} // namespace engine
