/*
 * Tests ScheduleGridModel, a table model holding cell text, row and cell colours, column widths
 * and fixed-header alignment, and StringGridWidget, the view that edits it. Colours resolve cell
 * first, then row, then white. Resizing, inserting and removing rows move or drop that state
 * together with the cells. Reads outside the grid fall back to defaults, while writes outside
 * throw. The last test drives the view with real key presses, so it needs a window that can be
 * shown.
 */
#include "platform/widgets/ScheduleGridModel.h"
#include "platform/errors/Exceptions.h"
#include "platform/widgets/StringGridWidget.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using widgets::ColorNumber;
using widgets::ScheduleGridModel;

namespace {

// One case of the colour table; an empty optional leaves that level unset, and expected is what
// cell (3,2) must report.
struct ColorCase
{
    const char *name;
    std::optional<ColorNumber> rowColor;
    std::optional<ColorNumber> cellColor;
    ColorNumber expected;
};

void PrintTo(const ColorCase &colorCase, std::ostream *out)
{
    *out << colorCase.name;
}

class EffectiveColor : public testing::TestWithParam<ColorCase>
{
};

// Arguments run column then row, as the row tests below show, so (3,2) is the last cell of the
// last row in this 4-by-3 grid.
TEST_P(EffectiveColor, CellThenRowThenWhite)
{
    ScheduleGridModel grid;
    grid.setRowCount(3);
    grid.setColumnCount(4);
    if (GetParam().rowColor)
        grid.setRowColor(2, *GetParam().rowColor);
    if (GetParam().cellColor)
        grid.setCellColor(3, 2, *GetParam().cellColor);
    EXPECT_EQ(grid.effectiveColor(3, 2), GetParam().expected);
    // Neighbours in the row take the row colour, never the cell's.
    EXPECT_EQ(grid.effectiveColor(2, 2), GetParam().rowColor.value_or(widgets::colorWhite));
}

// The last argument names each case after its label, so a failure reports "CellOverRow" rather
// than an index.
INSTANTIATE_TEST_SUITE_P(
    ScheduleGridModel, EffectiveColor,
    testing::Values(ColorCase {"Nothing", std::nullopt, std::nullopt, widgets::colorWhite},
                    ColorCase {"RowOnly", widgets::colorSilver, std::nullopt, widgets::colorSilver},
                    ColorCase {"CellOnly", std::nullopt, 0x00FF00, 0x00FF00},
                    // A cleared cell painted white still shows white on a silver row.
                    ColorCase {"CellOverRow", widgets::colorSilver, widgets::colorWhite,
                               widgets::colorWhite}),
    [](const auto &info) { return std::string(info.param.name); });

// Shrinking to two rows drops row 2 along with its text and cell colour; growing back to three
// rows gives an empty, uncoloured row, not the old one.
TEST(ScheduleGridModel, ResizingKeepsCellsInsideAndDropsTheRest)
{
    ScheduleGridModel grid;
    grid.setRowCount(3);
    grid.setColumnCount(3);
    grid.setCell(1, 1, "Math");
    grid.setCell(2, 2, "Art");
    grid.setCellColor(2, 2, 0x123456);
    grid.setColumnCount(5);
    grid.setRowCount(2);
    EXPECT_EQ(grid.cell(1, 1), "Math");
    EXPECT_EQ(grid.cell(2, 2), "");
    grid.setRowCount(3);
    EXPECT_EQ(grid.cell(2, 2), "");
    EXPECT_FALSE(grid.cellColor(2, 2).has_value());
}

// insertRow(1) pushes rows 1 and 2 down by one, carrying the silver colour from row 2 to row 3 and
// leaving row 1 blank. removeRow(2) then drops "a" and pulls "b" and the silver colour up to row
// 2, back to three rows.
TEST(ScheduleGridModel, RowsInsertedAndRemovedCarryTheirColours)
{
    ScheduleGridModel grid;
    grid.setRowCount(3);
    grid.setColumnCount(2);
    grid.setCell(0, 1, "a");
    grid.setCell(0, 2, "b");
    grid.setRowColor(2, widgets::colorSilver);
    grid.insertRow(1);
    EXPECT_EQ(grid.cell(0, 2), "a");
    EXPECT_EQ(grid.cell(0, 3), "b");
    EXPECT_EQ(grid.rowColor(3), widgets::colorSilver);
    EXPECT_EQ(grid.cell(0, 1), "");
    grid.removeRow(2);
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.cell(0, 2), "b");
    EXPECT_EQ(grid.effectiveColor(1, 2), widgets::colorSilver);
}

// With two rows and two columns, only 0 and 1 are valid. Reads at 5, -1, 9 or 7 give empty text,
// no colour, white or the default width, while writes at 2 or -1 throw err::GeneralError.
TEST(ScheduleGridModel, ReadsOutsideAreEmptyWritesOutsideThrow)
{
    ScheduleGridModel grid;
    grid.setRowCount(2);
    grid.setColumnCount(2);
    EXPECT_EQ(grid.cell(5, 0), "");
    EXPECT_FALSE(grid.rowColor(-1).has_value());
    EXPECT_EQ(grid.effectiveColor(9, 9), widgets::colorWhite);
    EXPECT_EQ(grid.colWidth(7), grid.defaultColWidth());
    EXPECT_THROW(grid.setCell(2, 0, "x"), err::GeneralError);
    EXPECT_THROW(grid.setRowColor(2, 0), err::GeneralError);
    EXPECT_THROW(grid.setColWidth(-1, 10), err::GeneralError);
}

// 0x0080FF keeps red in the low byte and blue in the high byte: FF red, 80 green, 00 blue gives
// QColor(255,128,0). The model's default size must already cover cell (2,2), since no size is set
// here.
TEST(ScheduleGridModel, ColourNumbersAreBlueGreenRed)
{
    EXPECT_EQ(widgets::toQColor(0x0080FF), QColor(255, 128, 0));
    EXPECT_EQ(widgets::toColorNumber(QColor(255, 128, 0)), 0x0080FF);
    ScheduleGridModel grid;
    grid.setCellColor(2, 2, 0x0000FF);
    EXPECT_EQ(grid.data(grid.index(2, 2), Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
}

// Fixed column 0 gets its own horizontal alignment plus vertical centring, fixed row 0 its own
// alignment, and other cells are left-aligned and vertically centred. data and flags take
// index(row, col), so with two fixed columns, column 1 is read-only and column 2 is editable.
TEST(ScheduleGridModel, FixedCellsAreAlignedAndReadOnly)
{
    ScheduleGridModel grid;
    grid.setFixedCols(2);
    grid.setFixedAlignCol(0, widgets::CellAlignment::Right);
    grid.setFixedAlignRow(0, widgets::CellAlignment::Center);
    const auto alignment = [&](int col, int row) {
        return grid.data(grid.index(row, col), Qt::TextAlignmentRole).value<Qt::Alignment>();
    };
    EXPECT_EQ(alignment(0, 1), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(alignment(3, 0), Qt::Alignment(Qt::AlignCenter));
    EXPECT_EQ(alignment(3, 3), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_FALSE(grid.flags(grid.index(2, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(grid.flags(grid.index(2, 2)) & Qt::ItemIsEditable);
}

// The cell typed into, (1,1), is the last cell of a 2-by-2 grid. Tab commits the text and emits
// one cellEdited carrying column and row. Because setTabAddsRow is on, it also appends row 2 and
// moves to that row's first column.
TEST(StringGridWidget, EditsReportTheCellAndTabAfterTheLastCellAddsARow)
{
    widgets::StringGridWidget view;
    view.grid().setFixedCols(0);
    view.grid().setColumnCount(2);
    view.grid().setRowCount(2);
    view.grid().setColWidth(1, 142);
    view.setTabAddsRow(true);
    view.resize(400, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(view.columnWidth(1), 142);
    // The model's width follows the view's 400 pixels.
    EXPECT_EQ(view.grid().width(), 400);

    // The spy is made before the edit, so it counts only this commit.
    QSignalSpy edited(&view, &widgets::StringGridWidget::cellEdited);
    view.setCurrentCell(1, 1);
    QTest::keyClicks(view.focusWidget(), "Rome");
    QTest::keyClick(view.focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(view.grid().cell(1, 1), "Rome");
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited[0][0].toInt(), 1);
    EXPECT_EQ(edited[0][1].toInt(), 1);
    EXPECT_EQ(view.grid().rowCount(), 3);
    EXPECT_EQ(view.currentRow(), 2);
    EXPECT_EQ(view.currentCol(), 0);
}

} // namespace
