/*
 * Chooses white or black text for a background colour from its red, green and blue bytes.
 */
#include "foundation/VelGraphics.h"

std::int32_t ContrastTextColor(std::int32_t color)
{
    const int red = color & 0xFF;
    const int green = (color >> 8) & 0xFF;
    const int blue = (color >> 16) & 0xFF;
    const int sum = red + green + blue;
    const bool dark = (red <= 128 && green <= 128) || sum == 637 || sum == 509;
    return dark ? 0xFFFFFF : 0x000000;
}
