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
