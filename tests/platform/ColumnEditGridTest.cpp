/*
 * Tests the column-editing grid: inserting, deleting and moving a column carries its cells and its
 * width, dragging a title cell moves its column and selects it, and commaLines renders the data
 * rows as comma-separated text. Each test starts from the fixture's three-by-three model, in which
 * row 0 is the title row.
 */
#include "platform/widgets/ColumnEditGrid.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// A grid of the title row and two data rows whose cells name their column: a1 b1 c1 / a2 b2 c2.
class ColumnEditGridTest : public ::testing::Test
{
protected:
    ColumnEditGridTest()
    {
        // setCell takes the column first and the row second, and only rows 1 and 2 are filled;
        // commaLines gives one entry per row from row 1 on, which is why three rows yield two
        // lines.
        widgets::ScheduleGridModel &g = grid.grid();
        g.setRowCount(3);
        g.setColumnCount(3);
        for (int col = 0; col < 3; ++col) {
            // The widths 50, 51 and 52 tell the columns apart after a move, so column "a" is the
            // one of width 50 wherever it goes.
            g.setColWidth(col, 50 + col);
            for (int row = 1; row < 3; ++row)
                g.setCell(col, row, QString(QChar('a' + col)) + QString::number(row));
        }
        // Gives the view a size so the title cells have on-screen rectangles for the drag test.
        grid.resize(400, 200);
    }

    QStringList rows() const { return grid.commaLines(); }

    widgets::ColumnEditGrid grid;
};

TEST_F(ColumnEditGridTest, InsertDeleteAndMoveCarryCellsAndWidths)
{
    // Inserting at 1 puts an empty column before "b", and inserting at 4, one past the last of the
    // four columns, appends one.
    grid.insertColumn(1);
    EXPECT_EQ(rows(), QStringList({"a1,,b1,c1", "a2,,b2,c2"}));
    grid.insertColumn(4);
    EXPECT_EQ(rows(), QStringList({"a1,,b1,c1,", "a2,,b2,c2,"}));
    // Deleting 4 before 1 removes the appended column first; deleting 1 first would shift it to
    // index 3.
    grid.deleteColumn(4);
    grid.deleteColumn(1);
    EXPECT_EQ(rows(), QStringList({"a1,b1,c1", "a2,b2,c2"}));
    grid.moveColumn(0, 2);
    EXPECT_EQ(rows(), QStringList({"b1,c1,a1", "b2,c2,a2"}));
    EXPECT_EQ(grid.grid().colWidth(2), 50);
    grid.moveColumn(2, 0);
    EXPECT_EQ(rows(), QStringList({"a1,b1,c1", "a2,b2,c2"}));
    EXPECT_EQ(grid.grid().colWidth(0), 50);
}

TEST_F(ColumnEditGridTest, DraggingATitleCellMovesItsColumnAndSelectsIt)
{
    // index takes the row first, unlike setCell, so these are the title cells of the first and
    // last columns.
    const QRect from = grid.visualRect(grid.grid().index(0, 0));
    const QRect to = grid.visualRect(grid.grid().index(0, 2));
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, from.center());
    QTest::mouseMove(grid.viewport(), to.center());
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, to.center());
    EXPECT_EQ(rows(), QStringList({"b1,c1,a1", "b2,c2,a2"}));
    // The selection is the two data cells of column 2, where column "a" landed.
    const QModelIndexList selected = grid.selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 2);
    EXPECT_EQ(selected[0].column(), 2);
    EXPECT_EQ(selected[1].column(), 2);
}

TEST_F(ColumnEditGridTest, CellsWithCommasOrQuotesAreQuotedAndBlankRowsStayEmpty)
{
    widgets::ScheduleGridModel &g = grid.grid();
    // The new row 3 has no cells set and row 2 is blanked cell by cell; both render as an empty
    // line, not as ",,". Quotes inside a quoted cell are doubled: say "hi" becomes "say ""hi""".
    g.setRowCount(4);
    g.setCell(0, 1, "Smith, Ann");
    g.setCell(1, 1, "say \"hi\"");
    for (int col = 0; col < 3; ++col)
        g.setCell(col, 2, "");
    EXPECT_EQ(rows(), QStringList({"\"Smith, Ann\",\"say \"\"hi\"\"\",c1", "", ""}));
}

} // namespace
