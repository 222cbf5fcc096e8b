// Group assignment: the students of each grade dealt out over the groups of that grade.
#include "engine/DataMod.h"

#include "engine/DataModRows.h"
#include "foundation/Include.h"
#include "foundation/VelDBISAM.h"
#include "platform/ui/DialogService.h"

namespace {

// Goes to the next row of the table's range, from the last back to the first.
void nextInTurn(db::Table &table)
{
    table.next();
    if (table.eof())
        table.first();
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

    OpenTable(tblGroups);
    OpenTable(tblStudents);
    const engine::RestoreAfter groupsAfter = engine::primaryIndexAfter(tblGroups);
    const engine::RestoreAfter studentsAfter = engine::primaryIndexAfter(tblStudents);
    tblStudents.refresh();
    bool allFull = false;
    for (const QVariant &grade : grades) {
        const QString gradeText = grade.isNull() ? QString() : grade.toString();
        tblGroups.setIndexName(QStringLiteral("Grade"));
        tblGroups.setRange({grade}, {grade});
        tblGroups.first();
        tblStudents.setIndexName(QStringLiteral("Grade"));
        tblStudents.setRange({grade}, {grade});
        tblStudents.first();
        while (!tblStudents.eof()) {
            const QString group = tblGroups.fieldByName(QStringLiteral("Group")).asString();
            bool currentFull = false;
            FindGroupWithRoom(group, gradeText, currentFull, allFull);
            if (allFull)
                break;
            if (!currentFull) {
                tblStudents.edit();
                tblStudents.fieldByName(QStringLiteral("Group")).setAsString(group);
                tblStudents.post();
                tblStudents.next();
            }
            nextInTurn(tblGroups);
        }
        if (allFull)
            break;
    }
    transaction.commit();
    if (allFull)
        ui::dialogs().showMessage(
            QStringLiteral("There are more students than the current groups allow."));
}
