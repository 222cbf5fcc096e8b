#pragma once

#include "platform/db/Relations.h"

#include <QString>

#include <vector>

// Every reference between the school's tables, declared once: which field names which table's
// key, what deleting the named record does to the rows naming it, whether the reference may be
// empty, and how those rows read in the questions. The table engine holds the rules on every
// write once InstallRelations() has run; the questions and the school check read the same list.
namespace engine {

// When a relation holds: StudentClasses.StudentID names a student, or a group when the school
// schedules by groups.
enum class Scheduling { Always, ByStudents, ByGroups };

// The rows that a question counts, by their word.
enum class Rows {
    Classes,
    Students,
    Enrolments,
    Prerequisites,
    MetPrerequisites,
    Grades,
    Attendance,
    Discipline,
    Health,
    Invoices,
    Requirements,
};

// "1 class", "8 enrolments": the count and the rows' word, singular for one.
QString CountedRows(Rows rows, qint64 count);

struct SchoolRelation
{
    const char *child;
    const char *field;
    const char *owner;
    const char *key;
    db::OnOwnerDelete onDelete;
    bool emptyAllowed;
    Scheduling when;
    // What the named record does with the rows, counted by `uses`: "is used by %1" reads
    // "is used by 8 classes".
    const char *usage;
    Rows uses;
    // The rows themselves, counted: "8 enrolments".
    Rows rows;
};

const std::vector<SchoolRelation> &SchoolRelations();
// Whether the relation holds under the current settings (by students without them).
bool InForce(const SchoolRelation &relation);
// The relations in force whose owner is `table` (letter case ignored), in declared order.
std::vector<const SchoolRelation *> RelationsOwnedBy(const QString &table);
// Makes the table engine hold the relations on every write, from now on.
void InstallRelations();

// An entity word as it stands inside a sentence: "Student" reads "student"; a word written in
// capitals ("ID") keeps them.
QString InSentence(const QString &word);

} // namespace engine
