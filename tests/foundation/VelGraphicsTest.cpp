/*
 * Pins whether ContrastTextColor returns black or white for eight background colours built by rgb,
 * including near pairs such as blue 128 against red 129.
 */
#include "foundation/VelGraphics.h"

#include <gtest/gtest.h>

namespace {

// Red goes in the lowest byte and blue in the third, so rgb(0, 0, 128) is 0x800000.
std::int32_t rgb(int r, int g, int b)
{
    return r | (g << 8) | (b << 16);
}

TEST(ContrastTextColor, WhiteOnDarkRedGreenAndOnTheTwoPaleSums)
{
    const std::int32_t white = 0xFFFFFF;
    const std::int32_t black = 0;
    EXPECT_EQ(ContrastTextColor(rgb(255, 0, 0)), black);
    EXPECT_EQ(ContrastTextColor(rgb(0, 0, 128)), white);
    EXPECT_EQ(ContrastTextColor(rgb(0, 0, 255)), white);
    EXPECT_EQ(ContrastTextColor(rgb(128, 128, 255)), white);
    EXPECT_EQ(ContrastTextColor(rgb(129, 0, 0)), black);
    EXPECT_EQ(ContrastTextColor(rgb(255, 255, 127)), white);
    EXPECT_EQ(ContrastTextColor(rgb(255, 127, 127)), white);
    EXPECT_EQ(ContrastTextColor(rgb(255, 255, 0)), black);
}

} // namespace
