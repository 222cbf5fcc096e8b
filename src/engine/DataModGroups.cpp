// Group assignment: the students of each grade dealt out over the groups of that grade.
#include "engine/DataMod.h"

#include "engine/DataModRows.h"
#include "engine/SqlValues.h"
#include "engine/fStatusDialog.h"
#include "foundation/Include.h"
#include "foundation/VelDBISAM.h"
#include "platform/ui/DialogService.h"

#include <QProgressBar>

namespace {

struct GroupRoom
{
    QString group;
    qint64 capacity = 0;
    qint64 students = 0;
};

// The condition on a table's Grade for `grade`: an empty grade stands for the rows without one.
QString gradeTerm(const QString &column, const QString &grade)
{
    return column + (grade.isEmpty() ? QStringLiteral(" IS NULL") : QStringLiteral(" = :Grade"));
}

// Opens `query` on `sql` with the grade bound where the condition of gradeTerm() needs it.
void openForGrade(db::Query &query, const QString &sql, const QString &grade)
{
    query.close();
    query.clearParams();
    query.setSql(sql);
    if (!grade.isEmpty())
        query.setParam(QStringLiteral("Grade"), grade);
    query.open();
}

// The groups of a grade with their capacities, in the order of the index "Grade" of Groups (the
// rows of one grade in the order they were stored). With `counted` each carries the number of
// students in it, counted in the same statement; else none.
std::vector<GroupRoom> readGroupRooms(db::Query &query, const QString &grade, bool counted)
{
    openForGrade(query,
                 QStringLiteral("SELECT G.\"Group\", G.Capacity, ")
                     + (counted ? QStringLiteral("(SELECT Count(StudentID) FROM Students S WHERE "
                                                 "S.\"Group\" = G.\"Group\")")
                                : QStringLiteral("0"))
                     + QStringLiteral(" FROM Groups G WHERE ")
                     + gradeTerm(QStringLiteral("G.Grade"), grade)
                     + QStringLiteral(" ORDER BY G.rowid"),
                 grade);
    std::vector<GroupRoom> rooms;
    for (query.first(); !query.eof(); query.next())
        rooms.push_back(
            {query.field(0).asString(), query.field(1).asInteger(), query.field(2).asInteger()});
    query.close();
    query.clearParams();
    return rooms;
}

// The students of a grade in the order of the index "Grade" of Students, reading their keys
// only.
QStringList readStudentsOfGrade(db::Query &query, const QString &grade)
{
    openForGrade(query,
                 QStringLiteral("SELECT StudentID FROM Students WHERE ")
                     + gradeTerm(QStringLiteral("Grade"), grade)
                     + QStringLiteral(" ORDER BY rowid"),
                 grade);
    QStringList students;
    students.reserve(query.recordCount());
    for (query.first(); !query.eof(); query.next())
        students << query.field(0).asString();
    query.close();
    query.clearParams();
    return students;
}

// TDM::FindGroupWithRoom's answer from the counted groups.
void findRoom(const std::vector<GroupRoom> &rooms, const QString &group, bool &currentFull,
              bool &allFull)
{
    currentFull = false;
    allFull = true;
    for (const GroupRoom &room : rooms) {
        if (room.students < room.capacity)
            allFull = false;
        else if (room.group == group)
            currentFull = true;
    }
}

// The counted groups of one grade while its students are dealt out: the same answers as
// findRoom() for a group by its position, kept up to date per placement instead of recounted.
class GradeRooms
{
public:
    explicit GradeRooms(std::vector<GroupRoom> rooms) : m_rooms(std::move(rooms))
    {
        for (qsizetype i = 0; i < qsizetype(m_rooms.size()); ++i) {
            m_withRoom += hasRoom(i);
            if (m_rooms[size_t(i)].group.isEmpty())
                m_unnamed = i;
        }
    }

    qsizetype size() const { return qsizetype(m_rooms.size()); }
    const QString &group(qsizetype i) const { return m_rooms[size_t(i)].group; }
    bool full(qsizetype i) const { return !hasRoom(i); }
    bool allFull() const { return m_withRoom == 0; }

    // A student without a group joins group `i`, so leaves the group without a name.
    void place(qsizetype i)
    {
        if (m_unnamed >= 0)
            count(m_unnamed, -1);
        count(i, 1);
    }

private:
    bool hasRoom(qsizetype i) const
    {
        return m_rooms[size_t(i)].students < m_rooms[size_t(i)].capacity;
    }
    void count(qsizetype i, int change)
    {
        const bool had = hasRoom(i);
        m_rooms[size_t(i)].students += change;
        m_withRoom += int(hasRoom(i)) - int(had);
    }

    std::vector<GroupRoom> m_rooms;
    qsizetype m_withRoom = 0;
    qsizetype m_unnamed = -1;
};

// The students a run deals into one group, as quoted literals.
struct Placement
{
    QString group;
    QStringList students;
};

// Writes the run's result, each student's row once: the students of `placements` take their
// groups, one statement per group, and every other student loses its group.
void writeGroups(db::Query &query, const std::vector<Placement> &placements)
{
    QStringList placed;
    for (const Placement &placement : placements)
        placed << placement.students.join(QLatin1Char(','));
    QString others = QStringLiteral("UPDATE Students SET \"Group\" = '' WHERE \"Group\" IS NOT ''");
    if (!placed.isEmpty())
        others += QStringLiteral(" AND StudentID NOT IN (") + placed.join(QLatin1Char(','))
            + QLatin1Char(')');
    engine::execWith(query, others);
    for (std::size_t i = 0; i < placements.size(); ++i)
        engine::execWith(query,
                         QStringLiteral("UPDATE Students SET \"Group\" = :G WHERE StudentID IN (")
                             + placed[qsizetype(i)] + QLatin1Char(')'),
                         {{QStringLiteral("G"), placements[i].group}});
}

} // namespace

void TDM::FindGroupWithRoom(const QString &Group, const QString &Grade, bool &CurrentFull,
                            bool &AllFull)
{
    findRoom(readGroupRooms(qry2, Grade, true), Group, CurrentFull, AllFull);
}

void TDM::AssignGroups()
{
    if (ui::dialogs().confirmDestructive(
            TranslateText(QStringLiteral("Running this function will cause all students to be "
                                         "reassigned different groups. Continue?")),
            ui::Buttons::YesNo, TranslateText(QStringLiteral("Confirmation")))
        != ui::Answer::Yes)
        return;

    // One transaction: an error anywhere gives every student back the group they had.
    db::Transaction transaction(DB);
    qry.close();
    qry.setSql(QStringLiteral("SELECT DISTINCT Grade FROM Groups ORDER BY Grade"));
    qry.open();
    QVariantList grades;
    for (qry.first(); !qry.eof(); qry.next())
        grades << qry.fieldByName(QStringLiteral("Grade")).value();
    qry.close();
    // Every student starts without a group, so in the group without a name, should there be one.
    qry.setSql(QStringLiteral("SELECT Count(StudentID) FROM Students"));
    qry.open();
    qint64 withoutGroup = qry.field(0).asInteger();
    qry.close();

    OpenTable(tblGroups);
    OpenTable(tblStudents);
    TStatusDialogRun run(TranslateText(QStringLiteral("Assigning students to groups")));
    TfrmStatusDialog &status = run.dialog();
    ProgressPace pace;
    std::vector<Placement> placements;
    bool allFull = false;
    for (const QVariant &grade : grades) {
        // The grade's groups and its students are read before the dealing starts; the dealing
        // counts in memory what each placement adds, and the placements are written at the end.
        const QString gradeText = grade.isNull() ? QString() : grade.toString();
        std::vector<GroupRoom> read = readGroupRooms(qry2, gradeText, false);
        for (GroupRoom &room : read)
            if (room.group.isEmpty())
                room.students = withoutGroup;
        GradeRooms rooms(std::move(read));
        if (rooms.size() == 0)
            continue;
        const QStringList students = readStudentsOfGrade(qry2, gradeText);
        std::vector<QStringList> studentsOfGroup(size_t(rooms.size()));
        status.ProgressBar1->setRange(0, int(students.size()));
        qsizetype current = 0;
        for (qsizetype s = 0; s < students.size();) {
            // Cancel leaves the transaction uncommitted: every student keeps the group they had.
            if (pace.due() && !status.ShowProgress(int(s)))
                return;
            allFull = rooms.allFull();
            if (allFull)
                break;
            if (!rooms.full(current)) {
                studentsOfGroup[size_t(current)] << engine::QuotedSql(students[s++]);
                rooms.place(current);
                if (!rooms.group(current).isEmpty())
                    --withoutGroup;
            }
            current = (current + 1) % rooms.size();
        }
        for (qsizetype i = 0; i < rooms.size(); ++i)
            if (!studentsOfGroup[size_t(i)].isEmpty())
                placements.push_back({rooms.group(i), std::move(studentsOfGroup[size_t(i)])});
        if (allFull)
            break;
    }
    writeGroups(qry, placements);
    transaction.commit();
    if (tblStudents.active())
        tblStudents.refresh();
    if (allFull)
        ui::dialogs().showMessage(
            QStringLiteral("There are more students than the current groups allow."));
}
