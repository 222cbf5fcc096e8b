/*
 * Converts between 0x00BBGGRR numbers and QColor; e.g. 0x0000FF gives red 255, green 0, blue 0.
 */
#include "platform/widgets/ColorNumber.h"

namespace widgets {

QColor toQColor(ColorNumber color)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

ColorNumber toColorNumber(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16);
}

} // namespace widgets
