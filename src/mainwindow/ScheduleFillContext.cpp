#include "mainwindow/ScheduleFillContext.h"

#include "engine/DataMod.h"
#include "engine/SqlValues.h"
#include "platform/db/Query.h"

TScheduleFillContext::TScheduleFillContext(TDM &dm, const widgets::ScheduleGridModel &grid,
                                           const QString &extraCondition)
    : periods(engine::ReadEveryDayPeriods(dm.tblClassTimes)),
      rowStarts(engine::GridRowStarts(grid)), colors(dm), passing(dm, extraCondition)
{
}

void TScheduleFillContext::readStudentClasses(TDM &dm, const QStringList &students)
{
    // In the order of the table's primary index, StudentID then Class, as its filter reads them.
    db::Query query(dm.DB);
    query.setSql(QStringLiteral("SELECT StudentID, Class FROM StudentClasses ORDER BY StudentID, "
                                "Class"));
    query.open();
    QHash<QString, QStringList> byStudent;
    for (query.first(); !query.eof(); query.next())
        byStudent[query.field(0).asString()] << query.field(1).asString();
    QStringList enrolled;
    for (const QString &student : students) {
        const QStringList classes = byStudent.value(student);
        enrolled << classes;
        studentClasses.insert(QStringLiteral("StudentID=") + engine::QuotedSql(student), classes);
    }
    // Whether each of them passes the extra condition, asked once for all the weeks.
    enrolled.removeDuplicates();
    passing.of(enrolled);
}
