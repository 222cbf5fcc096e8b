#pragma once

#include <QColor>

#include <cstdint>

namespace widgets {

// A colour as the tables and grids store it: 0x00BBGGRR, red in the lowest byte. Widgets turn it
// into a QColor only when they paint.
using ColorNumber = std::int32_t;

inline constexpr ColorNumber colorWhite = 0xFFFFFF;
inline constexpr ColorNumber colorSilver = 0xC0C0C0;
inline constexpr ColorNumber colorBlack = 0x000000;
inline constexpr ColorNumber colorRed = 0x0000FF;
inline constexpr ColorNumber colorBlue = 0xFF0000;

// Only the low three bytes count; a higher byte (such as the -1 of "no colour") is ignored.
QColor toQColor(ColorNumber color);
ColorNumber toColorNumber(const QColor &color);

} // namespace widgets
