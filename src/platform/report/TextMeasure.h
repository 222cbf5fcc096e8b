#pragma once

#include "platform/report/PreparedReport.h"

#include <QFont>
#include <QString>

#include <vector>

class QPaintDevice;

// Text sizes in millimetres, measured the same way whatever paints the page later.
namespace report {

// The inset between an object's box and its text.
inline constexpr double kTextPadding = 0.5;

// The resolution texts are measured at, that of the PDF export.
inline constexpr double kMeasureDpi = 300;

// A device of kMeasureDpi, so measures do not depend on the screen.
QPaintDevice &measureDevice();

QFont fontOf(const FontSpec &spec);

struct TextLine
{
    qsizetype start = 0;
    qsizetype length = 0;
    double top = 0; // from the first line's top
    double height = 0;
    double width = 0; // of the line's own text, which may pass the width asked for when it cannot
                      // wrap
};

// The lines `text` breaks into at `width` (the text's own width, padding excluded): at word
// boundaries, and inside a word too long for a line.
std::vector<TextLine> layoutLines(const TextStyle &style, double width, const QString &text);

} // namespace report
