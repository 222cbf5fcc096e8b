/*
 * Measures text in millimetres on a fixed 300-dpi image instead of a screen, so line breaks and
 * heights do not depend on the display. layoutLines lays text out with QTextLayout on that device
 * and converts each line's pixel measures back to millimetres.
 */
#include "platform/report/TextMeasure.h"

#include <QImage>
#include <QTextLayout>
#include <QTextOption>

namespace report {
namespace {

// At kMeasureDpi of 300, 300 pixels are 25.4 mm.
double toMm(double pixels)
{
    return pixels * 25.4 / kMeasureDpi;
}

} // namespace

QPaintDevice &measureDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        // 300 dpi is 11811 dots per metre after rounding.
        const int dotsPerMeter = int(kMeasureDpi / 0.0254 + 0.5);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

QFont fontOf(const FontSpec &spec)
{
    QFont font(spec.family);
    font.setPointSizeF(spec.size);
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    return font;
}

std::vector<TextLine> layoutLines(const TextStyle &style, double width, const QString &text)
{
    QString laidOut = text;
    // Turning each newline into a line separator makes it force a break inside the one layout.
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, fontOf(style.font), &measureDevice());
    QTextOption option;
    option.setWrapMode(style.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                      : QTextOption::NoWrap);
    layout.setTextOption(option);
    // E.g. 50 mm becomes about 590.6 pixels.
    const double widthPx = width * kMeasureDpi / 25.4;
    std::vector<TextLine> lines;
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(widthPx);
        line.setPosition(QPointF(0, y));
        lines.push_back({line.textStart(), line.textLength(), toMm(y), toMm(line.height()),
                         toMm(line.naturalTextWidth())});
        y += line.height();
    }
    layout.endLayout();
    return lines;
}

} // namespace report
