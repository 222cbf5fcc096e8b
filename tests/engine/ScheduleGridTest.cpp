/*
 * Tests the engine's schedule grid functions on a ScheduleGridModel. layOut gives a 400-wide grid
 * two time columns, Mo and Tu day columns, and a header row followed by one row per period of a
 * sample day. The tests check start and end texts in 24- and 12-hour formats and with half-hour
 * rows, break-row colours, day column widths, the time-to-row mapping, and placing and clearing
 * class lines in a day column. Rows and columns count from zero: row 0 is the day header and
 * columns 0 and 1 hold the start and end times.
 */
#include "engine/ScheduleGrid.h"

#include "CaseName.h"
#include "foundation/VelTime.h"
#include "platform/widgets/ScheduleGridModel.h"

#include <gtest/gtest.h>

namespace {

using engine::ClassPeriod;
using widgets::ScheduleGridModel;

// Milliseconds since midnight, the same scale as ClassPeriod times and planner start times.
constexpr int hm(int h, int m)
{
    return h * kMsPerHour + m * kMsPerMinute;
}

// "nn" stands for minutes in these formats. The AMPM form adds AM or PM to end times, as in "08:50
// AM".
const QString k24 = QStringLiteral("hh:nn");
const QString k12 = QStringLiteral("hh:nn AMPM");

// 08:00-08:50, 08:50-09:40, break 09:40-10:00, 10:00-10:40, 10:40-11:30, 11:30-12:20, 12:20-13:10
std::vector<ClassPeriod> dayPeriods()
{
    // Fields are start, end, name and break flag. The third period, Recess, is the only break.
    return {{hm(8, 0), hm(8, 50), {}, false},       {hm(8, 50), hm(9, 40), {}, false},
            {hm(9, 40), hm(10, 0), "Recess", true}, {hm(10, 0), hm(10, 40), {}, false},
            {hm(10, 40), hm(11, 30), {}, false},    {hm(11, 30), hm(12, 20), {}, false},
            {hm(12, 20), hm(13, 10), {}, false}};
}

// Reads column `col` of every row, header included.
QStringList column(const ScheduleGridModel &grid, int col)
{
    QStringList cells;
    for (int r = 0; r < grid.rowCount(); ++r)
        cells << grid.cell(col, r);
    return cells;
}

// LayOutDayColumns grows the grid past the two columns set here, to the time columns plus one per
// day (four here). Passing 40 as the minimum day column width.
void layOut(ScheduleGridModel &grid, const QString &format, bool halfHour = false)
{
    grid.setColumnCount(2);
    grid.setWidth(400);
    engine::LayOutDayColumns(grid, QStringLiteral("Mo,Tu"), 102, 40);
    engine::LayOutTimeRows(grid, dayPeriods(), format, halfHour);
}

TEST(ScheduleGridLayout, TimeColumnsAndBreakRows)
{
    ScheduleGridModel grid;
    layOut(grid, k12);
    // The header row plus the seven periods, the break included.
    EXPECT_EQ(grid.rowCount(), 8);
    // Column 0 shows each start followed by " -". Column 1 shows each end, where the 12-hour
    // format adds AM or PM and 13:10 becomes "01:10 PM".
    EXPECT_EQ(column(grid, 0),
              QStringList({"", "08:00 -", "08:50 -", "09:40 -", "10:00 -", "10:40 -", "11:30 -",
                           "12:20 -"}));
    EXPECT_EQ(column(grid, 1),
              QStringList({"", "08:50 AM", "09:40 AM", "10:00 AM", "10:40 AM", "11:30 AM",
                           "12:20 PM", "01:10 PM"}));
    // Row 3 is Recess (header plus two periods). Its name appears only in the first day column.
    EXPECT_EQ(column(grid, 2), QStringList({"Mo", "", "", "Recess", "", "", "", ""}));
    EXPECT_EQ(grid.rowColor(3), engine::kBreakRowColor);
    // The break colour spans the whole row, reaching the Tu column (3) as well.
    EXPECT_EQ(grid.effectiveColor(3, 3), engine::kBreakRowColor);

    ScheduleGridModel halfHour;
    layOut(halfHour, k24, true);
    // With half-hour rows the 08:50 start is blank, while 08:00, 09:40 and every end still show.
    EXPECT_EQ(column(halfHour, 0).mid(1, 3), QStringList({"08:00 -", "", "09:40 -"}));
    EXPECT_EQ(column(halfHour, 1).mid(1, 3), QStringList({"08:50", "09:40", "10:00"}));
}

// Laying out rows again replaces the earlier break colouring: once Recess is no longer a break,
// its row in column 2 is white.
TEST(ScheduleGridLayout, ALaterLayoutDropsAnEarlierBreak)
{
    ScheduleGridModel grid;
    layOut(grid, k24);
    std::vector<ClassPeriod> periods = dayPeriods();
    periods[2].isBreak = false;
    engine::LayOutTimeRows(grid, periods, k24, false);
    EXPECT_EQ(grid.effectiveColor(2, 3), widgets::colorWhite);
}

// Seven days after the two time columns give nine columns, with Sa in column 8. The expected day
// column widths are 38 and 57 for a 400 width with minimums 40 and 60, and 124 for a 1000 width
// with no minimum.
TEST(ScheduleGridLayout, DayColumnWidths)
{
    struct Case
    {
        int gridWidth;
        int minColWidth;
        int expected;
    };
    for (const Case &c : {Case {400, 40, 38}, Case {400, 60, 57}, Case {1000, 0, 124}}) {
        ScheduleGridModel grid;
        grid.setWidth(c.gridWidth);
        engine::LayOutDayColumns(grid, QStringLiteral("Su,Mo,Tu,We,Th,Fr,Sa"), 102, c.minColWidth);
        EXPECT_EQ(grid.columnCount(), 9);
        EXPECT_EQ(grid.cell(8, 0), QStringLiteral("Sa"));
        EXPECT_EQ(grid.colWidth(2), c.expected) << c.gridWidth << " " << c.minColWidth;
    }
    ScheduleGridModel grid;
    grid.setColumnCount(5);
    engine::LayOutDayColumns(grid, QString(), 102, 40);
    // An empty day list leaves the column count as it was.
    EXPECT_EQ(grid.columnCount(), 5);
}

struct RowCase
{
    const char *name;
    // A pointer to one of the global format strings, so the case list stays a list of plain
    // aggregates.
    const QString *format;
    bool halfHour;
    bool isEnd;
    int ms;
    int row;
};

// gtest uses this overload to print a parameter, so a failing case shows its name.
void PrintTo(const RowCase &c, std::ostream *out)
{
    *out << c.name;
}

class TimeToGridRow : public testing::TestWithParam<RowCase>
{
};

TEST_P(TimeToGridRow, FindsThePeriodRow)
{
    const RowCase &c = GetParam();
    ScheduleGridModel grid;
    layOut(grid, *c.format, c.halfHour);
    EXPECT_EQ(engine::TimeToGridRow(grid, c.isEnd, c.ms), c.row);
}

// Rows count the header, so period k counted from zero is row k+1. A start at 08:50 lands in row
// 2, and an end at 09:40 also gives row 2, the period it closes. Times before the first start or
// past the last end clamp to rows 1 and 7. 10:00:30 maps like 10:00 to row 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeToGridRow,
    testing::Values(RowCase {"start on a period start", &k24, false, false, hm(8, 50), 2},
                    RowCase {"end on the next period's start", &k24, false, true, hm(9, 40), 2},
                    RowCase {"end of the day's last period", &k24, false, true, hm(13, 10), 7},
                    RowCase {"end after the last period", &k24, false, true, hm(15, 0), 7},
                    RowCase {"start inside a period", &k24, false, false, hm(8, 55), 2},
                    RowCase {"start before every period", &k24, false, false, hm(7, 0), 1},
                    RowCase {"seconds do not count", &k24, false, false, hm(10, 0) + 30000, 4},
                    RowCase {"12-hour start just before noon", &k12, false, false, hm(11, 30), 6},
                    RowCase {"12-hour start in the morning", &k12, false, false, hm(10, 40), 5},
                    RowCase {"12-hour start after noon", &k12, false, false, hm(12, 20), 7},
                    RowCase {"12-hour end of the last period", &k12, false, true, hm(13, 10), 7},
                    RowCase {"12-hour end at noon", &k12, false, true, hm(12, 0), 6},
                    RowCase {"half-hour row start", &k24, true, false, hm(8, 50), 2},
                    RowCase {"half-hour row end", &k12, true, true, hm(10, 40), 4}),
    testing_support::CaseName());

// A class from 08:00 to 09:40 covers rows 1 and 2. The first line goes into row 1, and the lines
// left over join the last row separated by a blank, giving "Room 1 Smith".
TEST(ScheduleGridFill, PlacesLinesAndAppendsTheOverflowAfterABlank)
{
    ScheduleGridModel grid;
    layOut(grid, k24);
    const int start = engine::TimeToGridRow(grid, false, hm(8, 0));
    const int end = engine::TimeToGridRow(grid, true, hm(9, 40));
    engine::PlaceClassInColumn(grid, 2, start, end, 0x00FF00, {"Math", "Room 1", "Smith"});
    EXPECT_EQ(column(grid, 2),
              QStringList({"Mo", "Math", "Room 1 Smith", "Recess", "", "", "", ""}));
    EXPECT_EQ(grid.effectiveColor(2, 1), 0x00FF00);
    EXPECT_EQ(grid.effectiveColor(2, 2), 0x00FF00);
    // Row 4 lies past the class, so it keeps the layout's white.
    EXPECT_EQ(grid.effectiveColor(2, 4), widgets::colorWhite);

    // No colour: the cells keep theirs.
    engine::PlaceClassInColumn(grid, 3, 4, 4, std::nullopt, {"Art"});
    EXPECT_EQ(grid.cell(3, 4), QStringLiteral("Art"));
    EXPECT_EQ(grid.effectiveColor(3, 4), widgets::colorWhite);
}

// Clearing empties each day cell below the header and recolours rows from the periods. Recess
// returns to column 2 only, but both columns get the break colour again, even where Lab and Choir
// had covered row 3.
TEST(ScheduleGridFill, ClearingResetsBreakRowsToo)
{
    ScheduleGridModel grid;
    layOut(grid, k24);
    engine::PlaceClassInColumn(grid, 2, 2, 3, 0x0000FF, {"Lab", "Lab"});
    engine::PlaceClassInColumn(grid, 3, 3, 3, 0x0000FF, {"Choir"});
    engine::ClearDayColumn(grid, 2, dayPeriods());
    engine::ClearDayColumn(grid, 3, dayPeriods());
    EXPECT_EQ(column(grid, 2), QStringList({"Mo", "", "", "Recess", "", "", "", ""}));
    EXPECT_EQ(column(grid, 3), QStringList({"Tu", "", "", "", "", "", "", ""}));
    EXPECT_EQ(grid.effectiveColor(2, 2), widgets::colorWhite);
    EXPECT_EQ(grid.effectiveColor(2, 3), engine::kBreakRowColor);
    EXPECT_EQ(grid.effectiveColor(3, 3), engine::kBreakRowColor);
}

} // namespace
