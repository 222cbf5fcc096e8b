#pragma once

#include "support/ReferenceSchool.h"

#include <QString>
#include <QStringList>

namespace db {
class Database;
}

// A reference school written into a new data folder as the program stores it: every class type
// (grade, prerequisites, colour), group, student, room, instructor and section of both terms,
// the sections placed round-robin in the rooms and with the instructors, half-hour periods from
// 08:00 to 16:00 with a break at 10:00, and enrolments: each tenth section filled to its
// capacity, the others to a third, by students who are not in the Students table.
namespace bench {

void fillSchoolFolder(const QString &folder, const ReferenceSchool &school);

// Puts every section of the folder in a room of the capacity the generator placed it in, in
// place of the round-robin rooms. The instructor run reads a class's room for the instructors'
// largest rooms (MaxClassSize), and with the round-robin rooms the large school has no
// instructor assignment: two Thursday sections of one class type share a room of 40 while only
// two instructors teach the type and one of them takes rooms up to 38, so the other would teach
// the type twice that day. With these rooms the generator's own assignment holds.
void placeInGeneratedRooms(const QString &folder, const ReferenceSchool &school);

// Every-day half-hour periods from 08:00 to 16:00, the one at 10:00 a break, as ClassTimes rows.
void writeHalfHourPeriods(db::Database &database);

// The first sections of the student's grade (else of any grade) in `term` that clash with none
// taken before them, at most `count`.
QStringList pickEnrolments(const ReferenceSchool &school, const QString &term, int grade,
                           int count);

// Enrols the student in `classes` and gives the student the first prerequisite of every class
// type.
void enrolStudent(const QString &folder, const ReferenceSchool &school, const QString &student,
                  const QStringList &classes);

} // namespace bench
