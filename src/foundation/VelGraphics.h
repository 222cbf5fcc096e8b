#pragma once

#include <cstdint>

// The text colour that reads well on `color` (a colour number 0x00BBGGRR): white (0xFFFFFF) when
// red and green are both 128 or less, or when red + green + blue is exactly 637 or 509; else
// black (0). Blue is not weighed in the first test.
std::int32_t ContrastTextColor(std::int32_t color);
