// The data module's conflict tests and enrolment rules that the planner and its commands use.
#include "engine/DataMod.h"

#include "engine/ClassClash.h"
#include "engine/DataModRows.h"
#include "engine/SqlValues.h"
#include "engine/StudentRules.h"
#include "foundation/Config.h"
#include "foundation/VelDBISAM.h"

#include <QHash>

#include <algorithm>

using engine::findOnPrimary;
using engine::PositionAfter;

namespace {

// TDM::GetClassEnrolmentCount for each of `classes`, read with one statement per 500 sections;
// a section without enrolments is absent.
QHash<QString, qint64> enrolmentCounts(db::Database &db, const QStringList &classes)
{
    QHash<QString, qint64> counts;
    db::Query query(db);
    engine::ForEachRowOfKeys(
        query, QStringLiteral("SELECT Class, Count(*) FROM StudentClasses WHERE Class "), classes,
        QStringLiteral(" GROUP BY Class"),
        [&] { counts.insert(query.field(0).asString(), query.field(1).asInteger()); });
    return counts;
}

} // namespace

bool TDM::ListsIntersect(const QString &ListA, const QString &ListB)
{
    return engine::listsIntersect(ListA, ListB);
}

// If either key is missing from Classes, the two sections do not conflict.
bool TDM::ClassesConflict(const QString &ClassA, const QString &ClassB)
{
    if (!findOnPrimary(tblClasses, {ClassA}))
        return false;
    // A's fields are copied out before the cursor seeks ClassB, because the seek moves tblClasses
    // off A.
    const engine::SectionFields a = engine::sectionFieldsOf(tblClasses);
    if (!findOnPrimary(tblClasses, {ClassB}))
        return false;
    return engine::sectionsClash(a, engine::sectionFieldsOf(tblClasses));
}

bool TDM::ClassTypesConflict(const QString &ClassA, const QString &ClassB)
{
    if (!findOnPrimary(tblClasses, {ClassA}))
        return false;
    const engine::SectionFields a = engine::sectionFieldsOf(tblClasses);
    if (!findOnPrimary(tblClasses, {ClassB}))
        return false;
    const engine::SectionFields b = engine::sectionFieldsOf(tblClasses);
    return a.classType == b.classType && a.term == b.term && engine::listsIntersect(a.days, b.days);
}

// An empty Room means the section's own room. Only other sections in that same room are tested
// with sectionsClash, and the search stops at the first clash.
bool TDM::FindClassConflict(const QString &Class, const QString &Room)
{
    if (!findOnPrimary(tblClasses, {Class}))
        return false;
    const engine::SectionFields section = engine::sectionFieldsOf(tblClasses);
    const QString room
        = Room.isEmpty() ? tblClasses.fieldByName(QStringLiteral("Room")).asString() : Room;
    // qry is shared by other methods, so it is closed and cleared before and after use so that no
    // SQL or parameter carries over.
    qry.close();
    qry.clearParams();
    qry.setSql(QStringLiteral("SELECT * FROM Classes WHERE Class <> :Class"));
    qry.setParam(QStringLiteral("Class"), Class);
    qry.open();
    bool found = false;
    for (qry.first(); !found && !qry.eof(); qry.next())
        found = qry.fieldByName(QStringLiteral("Room")).asString() == room
            && engine::sectionsClash(section, engine::sectionFieldsOf(qry));
    qry.close();
    qry.clearParams();
    return found;
}

// With SchedulingType 1 a section counts as full as soon as any enrolment names it. Otherwise an
// unknown section counts as full, and capacity <= count decides: capacity 30 with 30 enrolled is
// full, and capacity 0 is always full.
bool TDM::ClassIsFull(const QString &Class)
{
    if (AppConfig->SchedulingType == 1) {
        OpenTable(tblStudentClasses);
        tblStudentClasses.setIndexName(QStringLiteral("Class"));
        bool enrolled = false;
        try {
            enrolled = tblStudentClasses.findKey({Class});
        } catch (...) {
            tblStudentClasses.setIndexName(QString());
            throw;
        }
        tblStudentClasses.setIndexName(QString());
        return enrolled;
    }
    if (!findOnPrimary(tblClasses, {Class}))
        return true;
    const qint64 capacity = tblClasses.fieldByName(QStringLiteral("Capacity")).asInteger();
    return capacity <= GetClassEnrolmentCount(Class);
}

// An empty Grade matches anyone, and an unknown ID matches nothing. The ID is looked up in
// Students for SchedulingType 0 and in Groups otherwise.
bool TDM::GradeMatches(const QString &ID, const QString &Grade)
{
    if (Grade.isEmpty())
        return true;
    db::Table &table = AppConfig->SchedulingType == 0 ? tblStudents : tblGroups;
    return findOnPrimary(table, {ID})
        && table.fieldByName(QStringLiteral("Grade")).asString() == Grade;
}

// Admins may edit anything, and so may anyone when the section is unknown. Only sections whose
// Security is "A" are closed to non-admins.
bool TDM::CanEditClass(const QString &Class)
{
    if (AppConfig->IsAdmin)
        return true;
    return !findOnPrimary(tblClasses, {Class})
        || tblClasses.fieldByName(QStringLiteral("Security")).asString() != QLatin1String("A");
}

// Returns true when SchedulingType is 1, or when the section or its class type is unknown.
// Otherwise each comma-separated item of the type's PreReqs needs a StudentPreReqs row for the
// student, and one missing item gives false.
bool TDM::CheckPreReqs(const QString &StudentID, const QString &ClassOrType, bool IsClassType)
{
    if (AppConfig->SchedulingType == 1)
        return true;
    QString classType = ClassOrType;
    if (!IsClassType) {
        if (!findOnPrimary(tblClasses, {ClassOrType}))
            return true;
        classType = tblClasses.fieldByName(QStringLiteral("ClassType")).asString();
    }
    QString preReqs;
    {
        OpenTable(tblClassTypes);
        PositionAfter keep(tblClassTypes);
        if (!findOnPrimary(tblClassTypes, {classType}))
            return true;
        preReqs = tblClassTypes.fieldByName(QStringLiteral("PreReqs")).asString();
    }
    for (const QString &item : engine::splitCommaText(preReqs))
        if (!findOnPrimary(tblStudentPreReqs, {StudentID, item}))
            return false;
    return true;
}

bool TDM::IsEnrolled(const QString &StudentID, const QString &Class)
{
    return engine::queryHasRow(
        qry,
        QStringLiteral(
            "SELECT Class FROM StudentClasses WHERE Class = :Class AND StudentID = :StudentID"),
        {{QStringLiteral("Class"), Class}, {QStringLiteral("StudentID"), StudentID}});
}

bool TDM::IsEnrolledInClassType(const QString &StudentID, const QString &ClassType)
{
    return engine::queryHasRow(
        qry,
        QStringLiteral("SELECT T1.Class FROM StudentClasses T1, Classes T2 WHERE T1.Class = "
                       "T2.Class AND ClassType = :ClassType AND StudentID = :StudentID"),
        {{QStringLiteral("ClassType"), ClassType}, {QStringLiteral("StudentID"), StudentID}});
}

void TDM::FillAvailableClasses(QStringList &List, const QStringList &Enrolled,
                               const QString &StudentID, bool IgnorePreReqs)
{
    List.clear();
    // The enrolled sections are read once rather than twice per section. A key that is not in
    // Classes clashes with nothing, as in ClassesConflict.
    std::vector<engine::SectionFields> taken;
    // Enrolled keys are read up front so that each candidate is compared in memory, with no
    // further seeks.
    for (const QString &key : Enrolled)
        if (findOnPrimary(tblClasses, {key}))
            taken.push_back(engine::sectionFieldsOf(tblClasses));
    const engine::StudentRules rules(*this, StudentID);
    // Every section in one statement; the rules that ClassIsFull, GradeMatches, CanEditClass and
    // CheckPreReqs apply to one section are applied here to each, the enrolments counted last,
    // in one read, and only for the sections that pass the others.
    db::Query sections(DB);
    sections.setSql(QStringLiteral("SELECT Class, ClassType, Term, Days, StartTime, EndTime, "
                                   "Capacity, Security FROM Classes ORDER BY Class"));
    sections.open();
    const db::Field classField = sections.fieldByName(QStringLiteral("Class"));
    const db::Field typeField = sections.fieldByName(QStringLiteral("ClassType"));
    const db::Field capacityField = sections.fieldByName(QStringLiteral("Capacity"));
    const db::Field securityField = sections.fieldByName(QStringLiteral("Security"));
    QStringList candidates;
    std::vector<qint64> capacities;
    for (sections.first(); !sections.eof(); sections.next()) {
        const QString key = classField.asString();
        const QString classType = typeField.asString();
        // Already enrolled sections, and those whose class type's grade does not fit the student,
        // are dropped first as the cheapest tests.
        if (Enrolled.contains(key) || !rules.gradeMatches(rules.typeGrade(classType)))
            continue;
        const engine::SectionFields section = engine::sectionFieldsOf(sections);
        const bool conflict
            = std::any_of(taken.begin(), taken.end(), [&](const engine::SectionFields &other) {
                  return engine::sectionsClash(other, section);
              });
        // A clash with any enrolled section drops the candidate, and so does a Security of "A"
        // when the user is not an admin.
        if (conflict || (!AppConfig->IsAdmin && securityField.asString() == QLatin1String("A")))
            continue;
        if (!IgnorePreReqs && !rules.preReqsMet(classType))
            continue;
        candidates << key;
        capacities.push_back(capacityField.asInteger());
    }
    // Under SchedulingType 1, fullness means having any enrolment, so ClassIsFull is asked per
    // candidate instead of comparing counts.
    if (AppConfig->SchedulingType == 1) {
        for (const QString &key : std::as_const(candidates))
            if (!ClassIsFull(key))
                List << key;
        return;
    }
    // A candidate with no enrolments has no entry and reads as 0, so capacity 25 with 24 enrolled
    // is listed, while with 25 enrolled it is not.
    const QHash<QString, qint64> counts = enrolmentCounts(DB, candidates);
    for (qsizetype i = 0; i < candidates.size(); ++i)
        if (capacities[size_t(i)] > counts.value(candidates.at(i)))
            List << candidates.at(i);
}

bool TDM::InstructorAvailable(const QString &InstructorID, int StartTime, int EndTime)
{
    // An instructor missing from the table is never available.
    return findOnPrimary(tblInstructors, {InstructorID})
        && engine::instructorAvailable(engine::instructorOfferOf(tblInstructors), StartTime,
                                       EndTime);
}
