#pragma once

#include "platform/report/PreparedReport.h"

#include <QImage>
#include <QRectF>

#include <memory>

class QPainter;

// Paints a prepared page on any device: screen, printer, PDF or image. Millimetres become
// device pixels by the device's resolution, so fonts keep their point sizes everywhere.
namespace report {

// The text alignment of a template's horizontal and vertical alignment.
Qt::Alignment qtAlignment(HAlign h, VAlign v);

// The fonts of a report's styles on one device, made as the pages first use them. Painting the
// pages of a report on one device with the same fonts measures each character once, not once
// per page.
class PageFonts
{
public:
    PageFonts();
    ~PageFonts();
    PageFonts(const PageFonts &) = delete;
    PageFonts &operator=(const PageFonts &) = delete;

private:
    struct Fonts;
    friend void paintPage(QPainter &painter, const PreparedReport &report, int index, double dpi,
                          PageFonts &fonts);
    std::unique_ptr<Fonts> m_fonts;
};

// Paints page `index` with its top left corner at the painter's origin; `dpi` is the device's
// resolution (the painter's logical one). `fonts` must have been used on this device only.
void paintPage(QPainter &painter, const PreparedReport &report, int index, double dpi,
               PageFonts &fonts);

// Paints a text object's `text` in its box `box` (in the painter's coordinates, `dpi` of them to
// the inch) as pages paint it: inside the same padding, wrapped, aligned and clipped alike, so
// what shows is what prints.
void paintTextBox(QPainter &painter, const QRectF &box, const TextStyle &style, const QString &text,
                  double dpi);

// Whether `text` in a text box of `size` (millimetres) prints whole as pages paint it, measured
// at the PDF's resolution: no line cut off by the box's edges. A text that is not clipped (one
// that grows with its value) always prints whole.
bool printsWhole(const TextStyle &style, const QSizeF &size, const QString &text);

// The largest picture of a page that is ever drawn: a sheet of A3 at 300 dpi needs a quarter of
// it.
inline constexpr double kMaxPictureBytes = 256.0 * 1024 * 1024;
// The bytes of a page's picture at `dpi`.
double pictureBytes(const PageSetup &page, double dpi);
// `dpi`, or less where the page's picture would need more than kMaxPictureBytes at `dpi`.
double boundedPictureDpi(const PageSetup &page, double dpi);

// Page `index` as a picture at `dpi` on white paper; `mark` (millimetres), when valid, is
// highlighted.
QImage pageImage(const PreparedReport &report, int index, double dpi, const QRectF &mark = {});

} // namespace report
