#pragma once

#include "platform/widgets/ColorNumber.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace db {
class Table;
}
namespace widgets {
class ScheduleGridModel;
}

// The week as a text grid: row 0 holds the day abbreviations over the day columns, rows 1..N
// the class-time periods of every day (column 0 the start "hh:nn -", column 1 the whole end
// time), columns 2.. one per day. The main window's hidden grid, the reports window and the
// candidate-schedule preview lay their grids out and fill them with these routines.
namespace engine {

// A class-time period that applies to every day.
struct ClassPeriod
{
    int startMs = 0;
    int endMs = 0;
    QString description;
    bool isBreak = false;
};

// The row colour that marks a break period.
inline constexpr widgets::ColorNumber kBreakRowColor = widgets::colorSilver;

// The every-day periods (empty Day) of the ClassTimes table in order of their start, read through
// its index "Day"; the table's index and range are reset afterwards, also after an error.
std::vector<ClassPeriod> ReadEveryDayPeriods(db::Table &classTimes);

// A time of day in the configured time format: "hh:nn" (24-hour clock) or "hh:nn AMPM" (12-hour
// clock with " AM" or " PM").
QString FormatPeriodTime(int ms, const QString &timeFormat);

// One row per period after the header row: start and end time cells, the break rows silver with
// their description in column 2. Every other row is given the plain white colour, so a break of
// an earlier layout leaves nothing behind.
void LayOutTimeRows(widgets::ScheduleGridModel &grid, const std::vector<ClassPeriod> &periods,
                    const QString &timeFormat, bool halfHourSched);

// One column per day of the comma list `daysOfWeek`, headed by its abbreviation; the day columns
// share the grid's width left of the time columns, each at least `minColWidth` wide. An empty
// list leaves the grid as it is.
void LayOutDayColumns(widgets::ScheduleGridModel &grid, const QString &daysOfWeek,
                      int timeColumnsWidth, int minColWidth);

// The row of a class's start (isEnd false) or end (isEnd true) time, read from the time cells of a
// grid laid out by LayOutTimeRows. Times compare whole, with the AM/PM part a 12-hour row's end
// cell gives its start. A class starts in the last period starting at or before its start time
// and ends in the last period starting before its end time, so one that runs to the end of the
// day's last period ends in that period's row. Row 1 when no period fits.
int TimeToGridRow(const widgets::ScheduleGridModel &grid, bool isEnd, int ms);

// The start of each row as TimeToGridRow reads it from the time cells (index = row; -1 where a
// row shows no time), for fills that place many classes into the same layout.
std::vector<int> GridRowStarts(const widgets::ScheduleGridModel &grid);
// TimeToGridRow on the row starts of GridRowStarts.
int TimeToGridRow(const std::vector<int> &rowStarts, bool isEnd, int ms);

// Empties a day column for a new fill: class texts and colours go, break rows included, and a
// break row gets its description back (column 2) and its silver colour.
void ClearDayColumn(widgets::ScheduleGridModel &grid, int column,
                    const std::vector<ClassPeriod> &periods);

// Writes a class into `column` from `startRow` to `endRow` (an end before the start counts as the
// start): each cell gets `color` when there is one, line i goes into row startRow + i, and lines
// beyond the end row are appended to the end row's cell after a blank.
void PlaceClassInColumn(widgets::ScheduleGridModel &grid, int column, int startRow, int endRow,
                        std::optional<widgets::ColorNumber> color, const QStringList &lines);

} // namespace engine
