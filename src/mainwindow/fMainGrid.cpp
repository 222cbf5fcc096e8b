// The week as a text grid: the hidden grid behind the schedule CSV export, and the grids that the
// reports window and the candidate-schedule preview fill through the same routine.
#include "mainwindow/fMain.h"

#include "engine/DataMod.h"
#include "engine/PlannerContents.h"
#include "engine/ScheduleGrid.h"
#include "engine/SqlValues.h"
#include "foundation/Config.h"
#include "foundation/Schedule.h"
#include "foundation/VelDBISAM.h"
#include "foundation/VelStrings.h"
#include "platform/ui/WaitCursor.h"
#include "platform/widgets/ScheduleGridModel.h"
#include "platform/widgets/StringGridWidget.h"

#include <QRegularExpression>

namespace {

bool namesStudent(const QString &condition)
{
    const QString lower = condition.toLower();
    return condition.contains(QLatin1String("[StudentID] = "))
        || lower.contains(QLatin1String("studentid=")) || lower.contains(QLatin1String("name="));
}

// Writes the current Classes row into `column` of `grid` when it meets on the column's day and is
// one of `passing`.
void placeCurrentClass(widgets::ScheduleGridModel &grid, int column, const QSet<QString> &passing)
{
    db::Table &tbl = DM->tblClasses;
    const QString day = grid.cell(column, 0).left(2);
    if (!tbl.fieldByName(QStringLiteral("Days")).asString().contains(day))
        return;
    const QString cls = tbl.fieldByName(QStringLiteral("Class")).asString();
    if (!passing.contains(cls))
        return;
    const int start = engine::TimeToGridRow(
        grid, false, engine::FieldTimeMs(tbl.fieldByName(QStringLiteral("StartTime"))));
    const int end = engine::TimeToGridRow(
        grid, true, engine::FieldTimeMs(tbl.fieldByName(QStringLiteral("EndTime"))));
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    engine::PlaceClassInColumn(grid, column, start, end, engine::ClassColor(*DM),
                               DM->ExpandScheduleScript().split(lineBreak));
}

} // namespace

void TForm1::FillScheduleGrid(widgets::ScheduleGridModel &Grid, int Column,
                              const QString &Condition, const QString &ExtraCondition,
                              const QString &ClassList)
{
    db::Table &tbl = DM->tblClasses;
    OpenTable(tbl);
    engine::ClearDayColumn(Grid, Column, engine::ReadEveryDayPeriods(DM->tblClassTimes));
    ui::WaitCursor wait;
    const QSet<QString> passing = engine::ClassesPassing(*DM, ExtraCondition);
    if (namesStudent(Condition)) {
        QString condition = Condition;
        const qsizetype name = condition.toLower().indexOf(QLatin1String("name="));
        if (name >= 0) {
            const QString studentName = condition.mid(name + 5).remove(QLatin1Char('\''));
            condition = QStringLiteral("StudentID=")
                + engine::QuotedSql(DM->GetStudentIDByName(studentName));
        }
        QStringList classes;
        if (!ClassList.isEmpty())
            classes = ClassList.split(QLatin1Char(','));
        else if (!engine::StudentClassesBy(*DM, condition, *ScheduleFilter, classes))
            ReportRefusedCondition(condition);
        tbl.setIndexName(QString());
        for (const QString &cls : classes)
            if (tbl.findKey({cls}))
                placeCurrentClass(Grid, Column, passing);
        return;
    }
    if (!engine::ForEachClassPassing(
            tbl, Condition, *ScheduleFilter, true,
            [&] { placeCurrentClass(Grid, Column, passing); },
            [&] {
                engine::ClearDayColumn(Grid, Column,
                                       engine::ReadEveryDayPeriods(DM->tblClassTimes));
            }))
        ReportRefusedCondition(Condition);
}

int TForm1::TimeToGridRow(bool IsEnd, int Time)
{
    return engine::TimeToGridRow(StringAlignGrid1->grid(), IsEnd, Time);
}

void TForm1::RefreshScheduleGrid()
{
    ui::WaitCursor wait;
    const QString termCondition = engine::TermCondition(*ScheduleFilter);
    const int days = CountFields(AppConfig->DaysOfWeek, QLatin1Char(','));
    for (int k = 1; k <= days; ++k)
        FillScheduleGrid(StringAlignGrid1->grid(), k + 1, ScheduleFilter->Filter, termCondition,
                         QString());
    ShowFilterStatus();
}
