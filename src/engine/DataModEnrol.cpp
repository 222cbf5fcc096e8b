// Enrolment of a student in class sections, and the lists automatic enrolment starts from.
#include "engine/DataMod.h"

#include "engine/CombinationSearch.h"
#include "engine/DataModRows.h"
#include "engine/StudentRules.h"
#include "foundation/Config.h"
#include "foundation/VelDBISAM.h"
#include "foundation/VelStrings.h"

#include <QSet>

// Lists, in the rules' table order, each class type the student is not yet enrolled in whose grade
// fits them. Types with unmet prerequisites are left out unless IgnorePreReqs is set.
void TDM::FillEligibleClassTypes(const QString &StudentID, QStringList &List, bool IgnorePreReqs)
{
    List.clear();
    const engine::StudentRules rules(*this, StudentID);
    // The class types the student is enrolled in, in one statement rather than one per type.
    QSet<QString> enrolledTypes;
    // qry is shared, so it starts closed and cleared and is left the same way afterwards.
    qry.close();
    qry.clearParams();
    qry.setSql(QStringLiteral("SELECT DISTINCT T2.ClassType FROM StudentClasses T1, Classes T2 "
                              "WHERE T1.Class = T2.Class AND StudentID = :StudentID"));
    qry.setParam(QStringLiteral("StudentID"), StudentID);
    qry.open();
    for (qry.first(); !qry.eof(); qry.next())
        enrolledTypes.insert(qry.field(0).asString());
    qry.close();
    qry.clearParams();

    // The rules have read every class type in the table's order already.
    for (const engine::StudentRules::TypeRow &type : rules.types()) {
        if (!IgnorePreReqs && !rules.preReqsMet(type))
            continue;
        if (enrolledTypes.contains(type.classType) || !rules.gradeMatches(type.grade))
            continue;
        List << type.classType;
    }
}

// ClassList holds tab-separated section keys. Every row is posted inside one transaction, so
// either all of them are added or, on any exception, none are and false comes back. An empty list
// commits nothing and returns true.
bool TDM::EnrolStudentInClasses(const QString &ClassList, const QString &StudentID)
{
    const QChar tab(u'\t');
    const int count = CountFields(ClassList, tab);
    OpenTable(tblStudentClasses);
    try {
        db::Transaction transaction(DB);
        for (int i = 0; i < count; ++i) {
            tblStudentClasses.append();
            tblStudentClasses.fieldByName(QStringLiteral("Class"))
                .setAsString(GetCsvField(ClassList, tab, i));
            tblStudentClasses.fieldByName(QStringLiteral("StudentID")).setAsString(StudentID);
            tblStudentClasses.post();
        }
        transaction.commit();
        return true;
    } catch (const std::exception &) {
        // The rollback has re-read every open table; a row left in the edit buffer goes too.
        if (tblStudentClasses.active()) {
            tblStudentClasses.cancel();
            tblStudentClasses.refresh();
        }
        return false;
    }
}

bool TDM::EnrolleeExists(const QString &ID)
{
    // Any SchedulingType other than 0 enrols groups, so the ID is then looked up in Groups instead
    // of Students.
    const bool byGroups = AppConfig->SchedulingType != 0;
    return engine::queryHasRow(
        qry,
        byGroups ? QStringLiteral("SELECT 1 FROM \"Groups\" WHERE \"Group\" = :ID")
                 : QStringLiteral("SELECT 1 FROM Students WHERE StudentID = :ID"),
        {{QStringLiteral("ID"), ID}});
}

// The student's current sections go in as kept classes. Each wanted type's sections are read once,
// even if the type repeats in ClassTypes, and keys missing from Classes are skipped. It always
// returns true.
bool TDM::BuildClassCombinations(const QStringList &ClassTypes, QStringList &Combinations,
                                 const QString &StudentID)
{
    engine::CombinationRequest request;
    request.wantedTypes = ClassTypes;
    request.userIsAdmin = AppConfig->IsAdmin;
    db::Query kept(DB);
    kept.setSql(QStringLiteral("SELECT C.Class, C.ClassType, C.Term, C.Days, C.StartTime, "
                               "C.EndTime FROM StudentClasses SC JOIN Classes C "
                               "ON C.Class = SC.Class WHERE SC.StudentID = :StudentID"));
    kept.setParam(QStringLiteral("StudentID"), StudentID);
    kept.open();
    for (kept.first(); !kept.eof(); kept.next())
        request.keptClasses.push_back(engine::sectionFieldsOf(kept));
    kept.close();
    QSet<QString> typesRead;
    for (const QString &classType : request.wantedTypes) {
        if (typesRead.contains(classType))
            continue;
        typesRead.insert(classType);
        const QString keys = GetClassesOfType(classType);
        const int count = CountFields(keys, u'\t');
        for (int i = 0; i < count; ++i) {
            if (!engine::findOnPrimary(tblClasses, {GetCsvField(keys, u'\t', i)}))
                continue;
            engine::CombinationSection section;
            // Assigning through the base reference fills the SectionFields part, leaving adminOnly
            // and full to be set below.
            static_cast<engine::SectionFields &>(section) = engine::sectionFieldsOf(tblClasses);
            section.adminOnly = tblClasses.fieldByName(QStringLiteral("Security")).asString()
                == QLatin1String("A");
            // ClassIsFull seeks tblClasses again, which is why every field from the current row
            // was taken before this call.
            section.full = ClassIsFull(section.key);
            request.sections.push_back(std::move(section));
        }
    }
    Combinations = engine::buildClassCombinationLines(request);
    return true;
}

// Line holds tab-separated section keys. Section is skipped where it appears in the list, and keys
// missing from Classes never conflict, as in ClassesConflict.
bool TDM::SectionConflicts(const QString &Section, const QString &Line)
{
    const QChar tab(u'\t');
    const int count = CountFields(Line, tab);
    for (int i = 0; i < count; ++i) {
        const QString other = GetCsvField(Line, tab, i);
        if (other != Section && ClassesConflict(Section, other))
            return true;
    }
    return false;
}
