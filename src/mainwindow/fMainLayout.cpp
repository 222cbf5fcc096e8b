// The layout shared by the planner and the schedule grids: time rows from the every-day class-time
// periods, one column per configured day.
#include "mainwindow/fMain.h"

#include "engine/DataMod.h"
#include "engine/ScheduleGrid.h"
#include "foundation/Config.h"
#include "foundation/Include.h"
#include "foundation/VelStrings.h"
#include "platform/ui/DialogService.h"
#include "platform/widgets/PlannerWidget.h"
#include "platform/widgets/ScheduleGridModel.h"

namespace {

// Where the planner's time list ends when the last period has no end.
constexpr int kEndOfDayMs = 24 * 60 * 60 * 1000 - 1;

} // namespace

void TForm1::FillTimeGrid(widgets::ScheduleGridModel &Grid)
{
    engine::LayOutTimeRows(Grid, engine::ReadEveryDayPeriods(DM->tblClassTimes),
                           AppConfig->TimeFormat, AppConfig->HalfHourSched);
}

void TForm1::SetupDayColumns(widgets::ScheduleGridModel &Grid)
{
    engine::LayOutDayColumns(Grid, AppConfig->DaysOfWeek, TimeColumnsWidth, AppConfig->MinColWidth);
}

void TForm1::RefreshGrid()
{
    const QString &days = AppConfig->DaysOfWeek;
    const int n = CountFields(days, QLatin1Char(','));
    if (n == 0)
        return;
    Planner1->setPositions(n);
    QStringList captions {QString()};
    for (int k = 0; k < n; ++k)
        captions << GetCsvField(days, QLatin1Char(','), k);
    Planner1->setHeaderCaptions(captions);
}

void TForm1::UpdateTimes()
{
    Planner1->setHourType(AppConfig->Is24Hour ? widgets::PlannerHourType::Hours24
                                              : widgets::PlannerHourType::AmPm);
    Planner1->setSidebarWidth(60);
    const std::vector<engine::ClassPeriod> periods = engine::ReadEveryDayPeriods(DM->tblClassTimes);
    std::vector<int> times;
    if (periods.empty()) {
        // The classes shown belong to the previous time rows (or the previous site): none stays
        // in a column or row it does not belong to while the message is read.
        Planner1->items().clear();
        ui::dialogs().showMessage(TranslateText(QStringLiteral("No class times have been setup.")));
    } else {
        for (const engine::ClassPeriod &p : periods)
            times.push_back(p.startMs);
        const int last = periods.back().endMs;
        times.push_back(last == 0 ? kEndOfDayMs : last);
    }
    Planner1->setTimeList(times);
    if (!times.empty())
        Planner1->setDisplayRange(Planner1->timeToCell(times.front()),
                                  Planner1->timeToCell(times.back()));
    Planner1->setActiveRange(0, Planner1->displayEnd());
}
