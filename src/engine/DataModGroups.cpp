// Group assignment: the students of each grade dealt out over the groups of that grade.
#include "engine/DataMod.h"

#include "engine/DataModRows.h"
#include "foundation/Include.h"
#include "foundation/VelDBISAM.h"
#include "platform/ui/DialogService.h"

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

void TDM::FindGroupWithRoom(const QString &Group, const QString &Grade, bool &CurrentFull,
                            bool &AllFull)
{
    CurrentFull = false;
    AllFull = true;
    // Groups without a grade are the groups of the students without one.
    const QString gradeTerm
        = Grade.isEmpty() ? QStringLiteral("G.Grade IS NULL") : QStringLiteral("G.Grade = :Grade");
    qry2.close();
    qry2.clearParams();
    qry2.setSql(QStringLiteral("SELECT G.\"Group\", G.Capacity, (SELECT Count(StudentID) FROM "
                               "Students S WHERE S.\"Group\" = G.\"Group\") AS StudentsInGroup "
                               "FROM Groups G WHERE ")
                + gradeTerm);
    if (!Grade.isEmpty())
        qry2.setParam(QStringLiteral("Grade"), Grade);
    qry2.open();
    for (qry2.first(); !qry2.eof(); qry2.next()) {
        const qint64 students = qry2.fieldByName(QStringLiteral("StudentsInGroup")).asInteger();
        if (students < qry2.fieldByName(QStringLiteral("Capacity")).asInteger())
            AllFull = false;
        else if (qry2.fieldByName(QStringLiteral("Group")).asString() == Group)
            CurrentFull = true;
    }
    qry2.close();
    qry2.clearParams();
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

    bool allFull = false;
    for (const QVariant &grade : grades) {
        // The grade's groups and students, in the order of the index "Grade", are read before
        // the dealing starts, so that no walk is moved by the writes.
        const QStringList groups = keysInGrade(tblGroups, QStringLiteral("Group"), grade);
        const QStringList students = keysInGrade(tblStudents, QStringLiteral("StudentID"), grade);
        if (groups.isEmpty())
            continue;
        const QString gradeText = grade.isNull() ? QString() : grade.toString();
        qsizetype current = 0;
        for (qsizetype s = 0; s < students.size();) {
            bool currentFull = false;
            FindGroupWithRoom(groups[current], gradeText, currentFull, allFull);
            if (allFull)
                break;
            if (!currentFull) {
                engine::execWith(
                    qry, QStringLiteral("UPDATE Students SET \"Group\" = :G WHERE StudentID = :S"),
                    {{QStringLiteral("G"), groups[current]}, {QStringLiteral("S"), students[s++]}});
            }
            current = (current + 1) % groups.size();
        }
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
