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

// The keys of the table's rows of `grade` (NULL for an empty one) in the order of its index
// "Grade"; the table is left on its primary index without a range.
QStringList keysInGrade(db::Table &table, const QString &keyField, const QVariant &grade)
{
    OpenTable(table);
    const engine::RestoreAfter restore = engine::primaryIndexAfter(table);
    table.setIndexName(QStringLiteral("Grade"));
    table.setRange({grade}, {grade});
    QStringList keys;
    for (table.first(); !table.eof(); table.next())
        keys << table.fieldByName(keyField).asString();
    return keys;
}

} // namespace

namespace {

// Students dealt between two steps of the progress window.
constexpr qsizetype kStudentsPerStep = 256;

struct GroupRoom
{
    QString group;
    qint64 capacity = 0;
    qint64 students = 0;
};

// The groups of a grade (groups without a grade are the groups of the students without one)
// with their capacities and the number of students in each, in one statement.
std::vector<GroupRoom> readGroupRooms(db::Query &query, const QString &grade)
{
    const QString gradeTerm
        = grade.isEmpty() ? QStringLiteral("G.Grade IS NULL") : QStringLiteral("G.Grade = :Grade");
    query.close();
    query.clearParams();
    query.setSql(QStringLiteral("SELECT G.\"Group\", G.Capacity, (SELECT Count(StudentID) FROM "
                                "Students S WHERE S.\"Group\" = G.\"Group\") AS StudentsInGroup "
                                "FROM Groups G WHERE ")
                 + gradeTerm);
    if (!grade.isEmpty())
        query.setParam(QStringLiteral("Grade"), grade);
    query.open();
    std::vector<GroupRoom> rooms;
    for (query.first(); !query.eof(); query.next())
        rooms.push_back({query.fieldByName(QStringLiteral("Group")).asString(),
                         query.fieldByName(QStringLiteral("Capacity")).asInteger(),
                         query.fieldByName(QStringLiteral("StudentsInGroup")).asInteger()});
    query.close();
    query.clearParams();
    return rooms;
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

// Counts a student who leaves group `from` for group `to`.
void moveStudent(std::vector<GroupRoom> &rooms, const QString &from, const QString &to)
{
    for (GroupRoom &room : rooms) {
        if (room.group == from)
            --room.students;
        if (room.group == to)
            ++room.students;
    }
}

// Writes the placements, one statement per group, the keys as quoted literals.
void writeGroups(db::Query &query, const QMap<QString, QStringList> &studentsOfGroup)
{
    for (auto it = studentsOfGroup.begin(); it != studentsOfGroup.end(); ++it) {
        QStringList keys;
        for (const QString &student : it.value())
            keys << engine::QuotedSql(student);
        engine::execWith(query,
                         QStringLiteral("UPDATE Students SET \"Group\" = :G WHERE StudentID IN (")
                             + keys.join(QLatin1Char(',')) + QLatin1Char(')'),
                         {{QStringLiteral("G"), it.key()}});
    }
}

} // namespace

void TDM::FindGroupWithRoom(const QString &Group, const QString &Grade, bool &CurrentFull,
                            bool &AllFull)
{
    findRoom(readGroupRooms(qry2, Grade), Group, CurrentFull, AllFull);
}

void TDM::AssignGroups()
{
    if (ui::dialogs().question(
            TranslateText(QStringLiteral("Running this function will cause all students to be "
                                         "reassigned different groups. Continue?")),
            ui::Buttons::YesNo, TranslateText(QStringLiteral("Confirmation")))
        != ui::Answer::Yes)
        return;

    // One transaction: an error anywhere gives every student back the group they had.
    db::Transaction transaction(DB);
    engine::execWith(qry, QStringLiteral("UPDATE Students SET \"Group\" = ''"));
    qry.close();
    qry.setSql(QStringLiteral("SELECT DISTINCT Grade FROM Groups ORDER BY Grade"));
    qry.open();
    QVariantList grades;
    for (qry.first(); !qry.eof(); qry.next())
        grades << qry.fieldByName(QStringLiteral("Grade")).value();
    qry.close();

    TStatusDialogRun run(TranslateText(QStringLiteral("Assigning students to groups")));
    TfrmStatusDialog &status = run.dialog();
    bool allFull = false;
    for (const QVariant &grade : grades) {
        // The grade's groups and students, in the order of the index "Grade", and the groups'
        // counts are read before the dealing starts; the dealing counts in memory what each
        // placement adds (every student starts without a group) and the placements are
        // written per group at the end of the grade.
        const QStringList groups = keysInGrade(tblGroups, QStringLiteral("Group"), grade);
        const QStringList students = keysInGrade(tblStudents, QStringLiteral("StudentID"), grade);
        if (groups.isEmpty())
            continue;
        const QString gradeText = grade.isNull() ? QString() : grade.toString();
        std::vector<GroupRoom> rooms = readGroupRooms(qry2, gradeText);
        QMap<QString, QStringList> studentsOfGroup;
        status.ProgressBar1->setRange(0, int(students.size()));
        qsizetype current = 0;
        for (qsizetype s = 0; s < students.size();) {
            // Cancel leaves the transaction uncommitted: every student keeps the group they had.
            if (s % kStudentsPerStep == 0 && !status.ShowProgress(int(s)))
                return;
            bool currentFull = false;
            findRoom(rooms, groups[current], currentFull, allFull);
            if (allFull)
                break;
            if (!currentFull) {
                studentsOfGroup[groups[current]] << students[s++];
                moveStudent(rooms, QString(), groups[current]);
            }
            current = (current + 1) % groups.size();
        }
        writeGroups(qry, studentsOfGroup);
        if (allFull)
            break;
    }
    transaction.commit();
    if (tblStudents.active())
        tblStudents.refresh();
    if (allFull)
        ui::dialogs().showMessage(
            QStringLiteral("There are more students than the current groups allow."));
}
