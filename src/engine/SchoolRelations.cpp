/*
 * Declares every reference between the school's tables as one static list and derives everything
 * else from it. CountedRows turns a row kind and a count into a phrase such as "8 grades". InForce
 * decides from the scheduling setting whether a relation applies. RelationsOwnedBy filters the
 * list by owner table. InstallRelations hands the list to the db layer with a predicate per
 * relation. The list is a function-local static, so the pointers RelationsOwnedBy returns and the
 * references the predicates capture stay valid for the rest of the run.
 */
#include "engine/SchoolRelations.h"

#include "foundation/Config.h"
#include "foundation/Include.h"

namespace engine {

namespace {

using db::OnOwnerDelete;

// The words of the rows that are not entity words, singular and plural, by Rows.
constexpr const char *kWords[][2] = {
    {"enrolment", "enrolments"},
    {"prerequisite", "prerequisites"},
    {"met prerequisite", "met prerequisites"},
    {"grade", "grades"},
    {"attendance record", "attendance records"},
    {"discipline note", "discipline notes"},
    {"health note", "health notes"},
    {"invoice", "invoices"},
    {"requirement", "requirements"},
};

// Usage templates; %1 is filled with the counted rows, for example "is used by 8 classes".
constexpr const char *kUsedBy = "is used by %1";
constexpr const char *kHas = "has %1";
// Short aliases so each entry of the list reads as one line of a table.
constexpr auto Cascade = OnOwnerDelete::Cascade;
constexpr auto SetEmpty = OnOwnerDelete::SetEmpty;
constexpr auto Keep = OnOwnerDelete::Keep;
// Names for the emptyAllowed column of the list, so each entry says whether its reference may be
// left empty.
constexpr bool kMayBeEmpty = true;
constexpr bool kNeverEmpty = false;

using enum Rows;

} // namespace

// Classes and Students take the school's configured terms. Every other kind indexes kWords by its
// distance from Enrolments, which relies on the Rows entries after Students being in the same
// order as kWords. Example: Grades is 5 and Enrolments is 2, which gives index 3, "grade" and
// "grades". A count of 8 gives "8 grades", and a count of 0 also takes the plural: "0 grades".
QString CountedRows(Rows rows, qint64 count)
{
    QString one, many;
    if (rows == Classes || rows == Students) {
        one = rows == Classes ? AppConfig->ClassTerm : AppConfig->StudentTerm;
        many = PluralOf(one);
    } else {
        const auto &words = kWords[int(rows) - int(Enrolments)];
        one = TranslateText(QLatin1String(words[0]));
        many = TranslateText(QLatin1String(words[1]));
    }
    // Only a count of exactly one takes the singular word.
    return QString::number(count) + QLatin1Char(' ') + InSentence(count == 1 ? one : many);
}

// A record's own rows (enrolments, grades, attendance, notes, met prerequisites, a type's
// requirements) go with it; a place, person, term, type or group that a class, student,
// requirement or attendance record merely uses leaves the reference empty, as the scheduling
// runs fill empty rooms and instructors again; invoices are the school's accounts and stay.
const std::vector<SchoolRelation> &SchoolRelations()
{
    // Built once, on the first call. Entries may share a child and field, as
    // StudentClasses.StudentID does; their `when` values make InForce keep only one of them.
    static const std::vector<SchoolRelation> list = {
        {"StudentClasses", "StudentID", "Students", "StudentID", Cascade, kNeverEmpty,
         Scheduling::ByStudents, "is enrolled in %1", Classes, Enrolments},
        {"StudentPreReqs", "StudentID", "Students", "StudentID", Cascade, kNeverEmpty,
         Scheduling::Always, kHas, Prerequisites, MetPrerequisites},
        {"GradeBook", "StudentID", "Students", "StudentID", Cascade, kNeverEmpty,
         Scheduling::Always, kHas, Grades, Grades},
        {"Attendance", "StudentID", "Students", "StudentID", Cascade, kNeverEmpty,
         Scheduling::Always, kHas, Attendance, Attendance},
        {"StudentDiscipline", "StudentID", "Students", "StudentID", Cascade, kNeverEmpty,
         Scheduling::Always, kHas, Discipline, Discipline},
        {"StudentHealth", "StudentID", "Students", "StudentID", Cascade, kNeverEmpty,
         Scheduling::Always, kHas, Health, Health},
        {"AccountsReceivable", "StudentID", "Students", "StudentID", Keep, kMayBeEmpty,
         Scheduling::Always, kHas, Invoices, Invoices},
        {"StudentClasses", "StudentID", "Groups", "Group", Cascade, kNeverEmpty,
         Scheduling::ByGroups, "is enrolled in %1", Classes, Enrolments},
        {"Students", "Group", "Groups", "Group", SetEmpty, kMayBeEmpty, Scheduling::Always, kUsedBy,
         Students, Students},
        {"StudentClasses", "Class", "Classes", "Class", Cascade, kNeverEmpty, Scheduling::Always,
         "has %1 enrolled", Students, Enrolments},
        {"GradeBook", "ClassID", "Classes", "Class", Cascade, kNeverEmpty, Scheduling::Always, kHas,
         Grades, Grades},
        {"Attendance", "ClassID", "Classes", "Class", Cascade, kMayBeEmpty, Scheduling::Always,
         kHas, Attendance, Attendance},
        {"Classes", "Room", "Rooms", "RoomID", SetEmpty, kMayBeEmpty, Scheduling::Always, kUsedBy,
         Classes, Classes},
        {"Classes", "Instructor", "Instructors", "InstructorID", SetEmpty, kMayBeEmpty,
         Scheduling::Always, kUsedBy, Classes, Classes},
        {"Requirements", "InstructorID", "Instructors", "InstructorID", SetEmpty, kMayBeEmpty,
         Scheduling::Always, kUsedBy, Requirements, Requirements},
        {"Attendance", "InstructorID", "Instructors", "InstructorID", SetEmpty, kMayBeEmpty,
         Scheduling::Always, kUsedBy, Attendance, Attendance},
        {"Classes", "Term", "Terms", "TermID", SetEmpty, kMayBeEmpty, Scheduling::Always, kUsedBy,
         Classes, Classes},
        {"AccountsReceivable", "Term", "Terms", "TermID", Keep, kMayBeEmpty, Scheduling::Always,
         kUsedBy, Invoices, Invoices},
        {"Classes", "Building", "Buildings", "Building", SetEmpty, kMayBeEmpty, Scheduling::Always,
         kUsedBy, Classes, Classes},
        {"Classes", "ClassType", "ClassTypes", "ClassType", SetEmpty, kMayBeEmpty,
         Scheduling::Always, kUsedBy, Classes, Classes},
        {"Requirements", "ClassType", "ClassTypes", "ClassType", Cascade, kMayBeEmpty,
         Scheduling::Always, kUsedBy, Requirements, Requirements},
        {"StudentPreReqs", "Class", "ClassTypes", "ClassType", Cascade, kNeverEmpty,
         Scheduling::Always, kUsedBy, Prerequisites, MetPrerequisites},
    };
    return list;
}

bool InForce(const SchoolRelation &relation)
{
    // Without a configuration this is false, so ByStudents relations hold and ByGroups relations
    // do not.
    const bool byGroups = AppConfig && AppConfig->SchedulingType == 1;
    switch (relation.when) {
    case Scheduling::ByStudents:
        return !byGroups;
    case Scheduling::ByGroups:
        return byGroups;
    case Scheduling::Always:
        // Relations marked Always hold under every setting.
        break;
    }
    return true;
}

// The owner is matched ignoring letter case. The result points into the static list and keeps its
// declared order.
std::vector<const SchoolRelation *> RelationsOwnedBy(const QString &table)
{
    std::vector<const SchoolRelation *> owned;
    for (const SchoolRelation &relation : SchoolRelations())
        if (table.compare(QLatin1String(relation.owner), Qt::CaseInsensitive) == 0
            && InForce(relation))
            owned.push_back(&relation);
    return owned;
}

// Each predicate captures a reference to its static entry and calls InForce each time the db layer
// calls it, so a later change of the scheduling setting changes which relations are enforced.
void InstallRelations()
{
    std::vector<db::Relation> relations;
    for (const SchoolRelation &relation : SchoolRelations())
        relations.push_back({QLatin1String(relation.child), QLatin1String(relation.field),
                             QLatin1String(relation.owner), QLatin1String(relation.key),
                             relation.onDelete, relation.emptyAllowed,
                             [&relation] { return InForce(relation); }});
    db::setRelations(std::move(relations));
}

// Examples: "Student" becomes "student", "ID" stays "ID" because its second letter is upper case,
// a single "A" becomes "a", and an empty word is returned as it is.
QString InSentence(const QString &word)
{
    if (word.size() > 1 && word[1].isUpper())
        return word;
    return word.isEmpty() ? word : word.front().toLower() + word.mid(1);
}

} // namespace engine
