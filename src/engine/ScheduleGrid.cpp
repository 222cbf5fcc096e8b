/*
 * Reads the every-day periods from ClassTimes, writes them into a ScheduleGridModel as time rows
 * and day columns, and maps class times back to rows. GridRowStarts and TimeToGridRow work from
 * the cell texts that LayOutTimeRows wrote, not from the period list, so a row lookup depends only
 * on what the grid shows. ClearDayColumn and PlaceClassInColumn then refill one day column at a
 * time on that layout.
 */
#include "engine/ScheduleGrid.h"

#include "engine/SqlValues.h"
#include "foundation/VelDBISAM.h"
#include "foundation/VelStrings.h"
#include "foundation/VelTime.h"
#include "platform/db/Table.h"
#include "platform/widgets/ScheduleGridModel.h"

#include <QTime>

#include <algorithm>

namespace engine {

namespace {

struct CellTime
{
    // Milliseconds since midnight. twelveHour tells rowStart whether an end cell carried AM or PM.
    int ms = -1; // on the 24-hour clock; -1 when the text holds no time
    bool twelveHour = false;
};

// Reads "hh:nn", optionally followed by " AM" or " PM", from the start of a time cell.
CellTime readCellTime(const QString &text)
{
    const QString t = text.trimmed();
    // The text needs at least "hh:nn" with the colon at index 2, so a one-digit hour such as
    // "9:05" reads as no time.
    if (t.size() < 5 || t.at(2) != QLatin1Char(':'))
        return {};
    bool hoursOk = false;
    bool minutesOk = false;
    const int h = t.left(2).toInt(&hoursOk);
    const int m = t.mid(3, 2).toInt(&minutesOk);
    if (!hoursOk || !minutesOk || h > 23 || m > 59)
        return {};
    const QString rest = t.mid(5).trimmed().toUpper();
    if (rest.startsWith(QLatin1String("AM")) || rest.startsWith(QLatin1String("PM"))) {
        // With AM or PM the hour must be 1 to 12. h % 12 turns "12:30 AM" into 00:30, "12:30 PM"
        // into 12:30 and "01:15 PM" into 13:15.
        if (h < 1 || h > 12)
            return {};
        const int hour24 = h % 12 + (rest.startsWith(QLatin1String("PM")) ? 12 : 0);
        return {hour24 * kMsPerHour + m * kMsPerMinute, true};
    }
    return {h * kMsPerHour + m * kMsPerMinute, false};
}

// The start of row r. A half-hour row shows no start; it starts where the row above ends. A
// 12-hour start cell shows no AM/PM part: the period starts at the latest time with that clock
// reading that is not after its end.
int rowStart(const widgets::ScheduleGridModel &grid, int r)
{
    const QString startCell = grid.cell(0, r);
    // An empty start cell takes the full end time, AM/PM included, of the row above. Row 1 has no
    // row above and gives -1.
    if (startCell.trimmed().isEmpty())
        return r > 1 ? readCellTime(grid.cell(1, r - 1)).ms : -1;
    // left(5) drops the " -" that LayOutTimeRows appends, so only "hh:nn" is read.
    const CellTime start = readCellTime(startCell.left(5));
    if (start.ms < 0)
        return -1;
    const CellTime end = readCellTime(grid.cell(1, r));
    if (!end.twelveHour || end.ms < 0)
        return start.ms;
    // Example: start "01:00" with end "02:00 PM" (14:00) gives afternoon 13:00 ≤ 14:00, so 13:00.
    // Start "11:00" with end "12:00 PM" (12:00) gives afternoon 23:00 > 12:00, so 11:00.
    const int morning = start.ms % (12 * kMsPerHour);
    const int afternoon = morning + 12 * kMsPerHour;
    return afternoon <= end.ms ? afternoon : morning;
}

} // namespace

std::vector<ClassPeriod> ReadEveryDayPeriods(db::Table &classTimes)
{
    std::vector<ClassPeriod> periods;
    OpenTable(classTimes);
    try {
        classTimes.setIndexName(QStringLiteral("Day"));
        // Both bounds hold an empty Day and together span the whole clock, so only every-day rows
        // are visited, in the index's order.
        classTimes.setRange({QString(), QTime(0, 0)}, {QString(), QTime(23, 59, 59, 999)});
        for (classTimes.first(); !classTimes.eof(); classTimes.next()) {
            periods.push_back({FieldTimeMs(classTimes.fieldByName(QStringLiteral("StartTime"))),
                               FieldTimeMs(classTimes.fieldByName(QStringLiteral("EndTime"))),
                               classTimes.fieldByName(QStringLiteral("Description")).asString(),
                               classTimes.fieldByName(QStringLiteral("Break")).asBoolean()});
        }
    } catch (...) {
        // The index name is cleared before the error is passed on, as on the normal path at the
        // end.
        classTimes.setIndexName(QString());
        throw;
    }
    classTimes.setIndexName(QString());
    return periods;
}

QString FormatPeriodTime(int ms, const QString &timeFormat)
{
    // Example: 13:05 gives hour 13 and minute 5; a 12-hour format shows "01:05 PM", and hour 0
    // shows "12:00 AM".
    const int hour = ms / kMsPerHour;
    const int minute = ms % kMsPerHour / kMsPerMinute;
    const bool twelveHour = timeFormat.contains(QLatin1String("AMPM"), Qt::CaseInsensitive);
    const int shownHour = twelveHour ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
    QString text = QStringLiteral("%1:%2")
                       .arg(shownHour, 2, 10, QLatin1Char('0'))
                       .arg(minute, 2, 10, QLatin1Char('0'));
    if (twelveHour)
        text += hour < 12 ? QLatin1String(" AM") : QLatin1String(" PM");
    return text;
}

void LayOutTimeRows(widgets::ScheduleGridModel &grid, const std::vector<ClassPeriod> &periods,
                    const QString &timeFormat, bool halfHourSched)
{
    // Row 0 is the header, so period i lands in row i + 1.
    grid.setRowCount(int(periods.size()) + 1);
    for (int r = 1; r <= int(periods.size()); ++r) {
        const ClassPeriod &p = periods[std::size_t(r - 1)];
        // In a half-hour schedule each even row leaves its start cell empty, and rowStart reads
        // its start from the end of the row above.
        const bool halfHourRow = r % 2 == 0 && halfHourSched;
        // left(5) keeps "hh:nn" without AM/PM. rowStart recovers the period from the end cell.
        grid.setCell(0, r,
                     halfHourRow
                         ? QString()
                         : FormatPeriodTime(p.startMs, timeFormat).left(5) + QLatin1String(" -"));
        grid.setCell(1, r, FormatPeriodTime(p.endMs, timeFormat));
        grid.setRowColor(r, p.isBreak ? kBreakRowColor : widgets::colorWhite);
        // The description is written only once LayOutDayColumns has added a first day column
        // (column 2).
        if (p.isBreak && grid.columnCount() > 2)
            grid.setCell(2, r, p.description);
    }
}

void LayOutDayColumns(widgets::ScheduleGridModel &grid, const QString &daysOfWeek,
                      int timeColumnsWidth, int minColWidth)
{
    const int n = CountFields(daysOfWeek, QLatin1Char(','));
    if (n == 0)
        return;
    grid.setColumnCount(n + 2);
    // Example: width 700, time columns 100 and 5 days give 600 / 5 - 1 = 119. A minColWidth of 130
    // raises that to 130, and each column is then set to 127.
    int w = (grid.width() - timeColumnsWidth) / n - 1;
    if (minColWidth > w)
        w = minColWidth;
    for (int k = 0; k < n; ++k) {
        grid.setCell(k + 2, 0, GetCsvField(daysOfWeek, QLatin1Char(','), k));
        grid.setColWidth(k + 2, w - 3);
    }
}

int TimeToGridRow(const widgets::ScheduleGridModel &grid, bool isEnd, int ms)
{
    return TimeToGridRow(GridRowStarts(grid), isEnd, ms);
}

std::vector<int> GridRowStarts(const widgets::ScheduleGridModel &grid)
{
    // The vector has at least one entry, so index 0 exists even for an empty grid. Index 0, the
    // header row, stays -1.
    std::vector<int> starts(std::size_t(std::max(grid.rowCount(), 1)), -1);
    for (int r = 1; r < grid.rowCount(); ++r)
        starts[std::size_t(r)] = rowStart(grid, r);
    return starts;
}

int TimeToGridRow(const std::vector<int> &rowStarts, bool isEnd, int ms)
{
    // Seconds and milliseconds are dropped, because the cells hold whole minutes.
    const int t = ms - ms % kMsPerMinute;
    int found = 0;
    // The last matching row wins. Example: with rows starting 08:00, 09:00 and 10:00, a class from
    // 09:00 to 10:00 starts in row 2 (09:00 ≤ 09:00) and ends in row 2 (10:00 is not < 10:00).
    for (std::size_t r = 1; r < rowStarts.size(); ++r) {
        const int start = rowStarts[r];
        if (start >= 0 && (isEnd ? start < t : start <= t))
            found = int(r);
    }
    // Row 1 is returned when nothing matches, for example for a time before the first period.
    return found > 0 ? found : 1;
}

void ClearDayColumn(widgets::ScheduleGridModel &grid, int column,
                    const std::vector<ClassPeriod> &periods)
{
    for (int r = 1; r < grid.rowCount(); ++r) {
        const std::size_t p = std::size_t(r - 1);
        // Rows covered by the period list take their break flag from it. Rows beyond it fall back
        // to the grid's row colour.
        const bool isBreak
            = p < periods.size() ? periods[p].isBreak : grid.rowColor(r) == kBreakRowColor;
        grid.setCell(column, r,
                     isBreak && column == 2 && p < periods.size() ? periods[p].description
                                                                  : QString());
        // Columns 0 and 1 are the time columns, and their colours are left alone.
        if (column > 1)
            grid.setCellColor(column, r, isBreak ? kBreakRowColor : widgets::colorWhite);
    }
}

void PlaceClassInColumn(widgets::ScheduleGridModel &grid, int column, int startRow, int endRow,
                        std::optional<widgets::ColorNumber> color, const QStringList &lines)
{
    endRow = std::max(endRow, startRow);
    if (color)
        for (int r = startRow; r <= endRow; ++r)
            grid.setCellColor(column, r, *color);
    // Example: start row 3, end row 4 and lines A, B, C put A in row 3 and B in row 4, then turn
    // row 4 into "B C".
    for (int i = 0; i < lines.size(); ++i) {
        if (startRow + i <= endRow)
            grid.setCell(column, startRow + i, lines.at(i));
        else
            grid.setCell(column, endRow,
                         grid.cell(column, endRow) + QLatin1Char(' ') + lines.at(i));
    }
}

} // namespace engine
