// The data module's conflict tests and enrolment rules that the planner and its commands use.
#include "engine/DataMod.h"

#include "engine/ClassClash.h"
#include "engine/SqlValues.h"
#include "foundation/Config.h"
#include "foundation/VelDBISAM.h"

namespace {

// Goes to the row of `key` on the table's primary index; false when there is none.
bool findOnPrimary(db::Table &table, const QVariantList &key)
{
    OpenTable(table);
    table.setIndexName(QString());
    return table.findKey(key);
}

struct ClassTimes
{
    QString term;
    QString days;
    int start = 0;
    int end = 0;
};

// The current Classes row's term, days and times.
ClassTimes timesOf(db::Table &classes)
{
    return {classes.fieldByName(QStringLiteral("Term")).asString(),
            classes.fieldByName(QStringLiteral("Days")).asString(),
            engine::FieldTimeMs(classes.fieldByName(QStringLiteral("StartTime"))),
            engine::FieldTimeMs(classes.fieldByName(QStringLiteral("EndTime")))};
}

bool clash(const ClassTimes &a, const ClassTimes &b)
{
    return a.term == b.term && engine::listsIntersect(a.days, b.days)
        && engine::timesOverlap(a.start, a.end, b.start, b.end);
}

// Puts a walk back on its row after lookups on the same table moved it.
class PositionAfter
{
public:
    explicit PositionAfter(db::DataSet &set) : m_set(set), m_bookmark(set.bookmark()) { }
    ~PositionAfter() { m_set.gotoBookmark(m_bookmark); }
    PositionAfter(const PositionAfter &) = delete;
    PositionAfter &operator=(const PositionAfter &) = delete;

private:
    db::DataSet &m_set;
    db::DataSet::Bookmark m_bookmark;
};

} // namespace

bool TDM::ListsIntersect(const QString &ListA, const QString &ListB)
{
    return engine::listsIntersect(ListA, ListB);
}

bool TDM::ClassesConflict(const QString &ClassA, const QString &ClassB)
{
    if (!findOnPrimary(tblClasses, {ClassA}))
        return false;
    const ClassTimes a = timesOf(tblClasses);
    if (!findOnPrimary(tblClasses, {ClassB}))
        return false;
    return clash(a, timesOf(tblClasses));
}

bool TDM::FindClassConflict(const QString &Class, const QString &Room)
{
    if (!findOnPrimary(tblClasses, {Class}))
        return false;
    const ClassTimes times = timesOf(tblClasses);
    const QString room
        = Room.isEmpty() ? tblClasses.fieldByName(QStringLiteral("Room")).asString() : Room;
    qry.close();
    qry.clearParams();
    qry.setSql(QStringLiteral("SELECT * FROM Classes WHERE Class <> :Class"));
    qry.setParam(QStringLiteral("Class"), Class);
    qry.open();
    bool found = false;
    for (qry.first(); !found && !qry.eof(); qry.next()) {
        found = qry.fieldByName(QStringLiteral("Room")).asString() == room
            && clash(times,
                     {qry.fieldByName(QStringLiteral("Term")).asString(),
                      qry.fieldByName(QStringLiteral("Days")).asString(),
                      engine::FieldTimeMs(qry.fieldByName(QStringLiteral("StartTime"))),
                      engine::FieldTimeMs(qry.fieldByName(QStringLiteral("EndTime")))});
    }
    qry.close();
    qry.clearParams();
    return found;
}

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

bool TDM::GradeMatches(const QString &ID, const QString &Grade)
{
    if (Grade.isEmpty())
        return true;
    db::Table &table = AppConfig->SchedulingType == 0 ? tblStudents : tblGroups;
    return findOnPrimary(table, {ID})
        && table.fieldByName(QStringLiteral("Grade")).asString() == Grade;
}

bool TDM::CanEditClass(const QString &Class)
{
    if (AppConfig->IsAdmin)
        return true;
    return !findOnPrimary(tblClasses, {Class})
        || tblClasses.fieldByName(QStringLiteral("Security")).asString() != QLatin1String("A");
}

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
    qry.close();
    qry.clearParams();
    qry.setSql(QStringLiteral(
        "SELECT Class FROM StudentClasses WHERE Class = :Class AND StudentID = :StudentID"));
    qry.setParam(QStringLiteral("Class"), Class);
    qry.setParam(QStringLiteral("StudentID"), StudentID);
    qry.open();
    const bool enrolled = !qry.isEmpty();
    qry.close();
    qry.clearParams();
    return enrolled;
}

void TDM::FillAvailableClasses(QStringList &List, const QStringList &Enrolled,
                               const QString &StudentID, bool IgnorePreReqs)
{
    List.clear();
    OpenTable(tblClasses);
    tblClasses.setIndexName(QString());
    for (tblClasses.first(); !tblClasses.eof(); tblClasses.next()) {
        const QString cls = tblClasses.fieldByName(QStringLiteral("Class")).asString();
        if (Enrolled.contains(cls))
            continue;
        const QString classType = tblClasses.fieldByName(QStringLiteral("ClassType")).asString();
        PositionAfter keep(tblClasses);
        if (ClassIsFull(cls) || !GradeMatches(StudentID, GetClassTypeGrade(classType)))
            continue;
        bool conflict = false;
        for (const QString &taken : Enrolled)
            conflict = conflict || ClassesConflict(taken, cls);
        if (conflict || !CanEditClass(cls))
            continue;
        if (!IgnorePreReqs && !CheckPreReqs(StudentID, cls, false))
            continue;
        List << cls;
    }
}

bool TDM::InstructorAvailable(const QString &InstructorID, int StartTime, int EndTime)
{
    if (!findOnPrimary(tblInstructors, {InstructorID}))
        return false;
    const int from
        = engine::FieldTimeMs(tblInstructors.fieldByName(QStringLiteral("AvailableFrom")));
    const int to = engine::FieldTimeMs(tblInstructors.fieldByName(QStringLiteral("AvailableTo")));
    if (from + to == 0)
        return true;
    return from <= StartTime && EndTime <= to;
}
