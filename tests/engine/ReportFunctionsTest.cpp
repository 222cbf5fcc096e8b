/*
 * Tests the report helpers: CellColor and CellValue split a cell written as a colour, a tab, then
 * text, and DIV divides integers.
 */
#include "engine/ReportFunctions.h"
#include "platform/errors/Exceptions.h"

#include <climits>

#include <gtest/gtest.h>

namespace {

TEST(ReportFunctions, CellsGiveTheirColourAndTrimmedText)
{
    EXPECT_EQ(CellColor(QStringLiteral("255\tMath 1")), 255);
    EXPECT_EQ(CellValue(QStringLiteral("255\t Math 1 ")), QStringLiteral("Math 1"));
    EXPECT_EQ(CellValue(QStringLiteral("16777215\t")), QString());
    EXPECT_EQ(CellValue(QStringLiteral("16777215")), QString());
    EXPECT_THROW(CellColor(QStringLiteral("red\tMath")), err::ConversionError);
    EXPECT_THROW(CellColor(QString()), err::ConversionError);
}

TEST(ReportFunctions, DivTruncatesTowardZeroAndRefusesZero)
{
    EXPECT_EQ(DIV(7, 2), 3);
    EXPECT_EQ(DIV(-7, 2), -3);
    EXPECT_EQ(DIV(7, -2), -3);
    // The one overflowing quotient is expected to yield INT_MIN; only a zero divisor throws.
    EXPECT_EQ(DIV(INT_MIN, -1), INT_MIN);
    EXPECT_THROW(DIV(1, 0), err::ConversionError);
}

} // namespace
