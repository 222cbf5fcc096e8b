/*
 * Draws a horizontal bar whose background is a picture tiled across the whole widget. Each pixel
 * of the picture's key colour, read from its bottom-left pixel, is repainted in the bar's palette
 * window colour on every paint. Child widgets are packed from the left by a horizontal layout.
 * MainCoolBarPicture builds the default weave picture in code.
 */
#include "platform/widgets/RealCoolBar.h"

#include <QHBoxLayout>
#include <QPainter>

TRealCoolBar::TRealCoolBar(QWidget *parent) : QWidget(parent), m_bands(new QHBoxLayout(this))
{
    m_bands->setContentsMargins(2, 2, 2, 2);
    m_bands->setSpacing(4);
    // The trailing stretch keeps the bands packed to the left, and addBand always inserts in front
    // of it.
    m_bands->addStretch(1);
}

void TRealCoolBar::setBitmap(const QImage &picture)
{
    m_bitmap = picture.copy();
    update();
}

QColor TRealCoolBar::Color() const
{
    return palette().color(QPalette::Window);
}

void TRealCoolBar::addBand(QWidget *control)
{
    // count() - 1 is the stretch's position, so with two bands already present (count 3) the new
    // band goes to index 2, just before the stretch.
    m_bands->insertWidget(m_bands->count() - 1, control);
}

QColor TRealCoolBar::transparentColorOf(const QImage &picture)
{
    // A null picture gives an invalid QColor.
    if (picture.isNull())
        return {};
    return picture.pixelColor(0, picture.height() - 1);
}

QImage TRealCoolBar::replaceTransparent(const QImage &picture, const QColor &color)
{
    QImage result(picture.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(color);
    if (picture.isNull())
        return result;
    // Converted to non-premultiplied 32-bit pixels so that each pixel compares as one QRgb. A key
    // pixel becomes fully transparent, letting the filled colour show through when the image is
    // drawn over result.
    QImage visible = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb transparent = transparentColorOf(picture).rgba();
    for (int y = 0; y < visible.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(visible.scanLine(y));
        for (int x = 0; x < visible.width(); ++x)
            if (line[x] == transparent)
                line[x] = qRgba(0, 0, 0, 0);
    }
    QPainter painter(&result);
    painter.drawImage(0, 0, visible);
    return result;
}

void TRealCoolBar::paintEvent(QPaintEvent *event)
{
    // Rebuilt at every paint so that a change of the bar's colour shows at once.
    if (!m_bitmap.isNull()) {
        QPainter painter(this);
        painter.drawTiledPixmap(rect(), QPixmap::fromImage(replaceTransparent(m_bitmap, Color())));
    }
    QWidget::paintEvent(event);
}

QImage MainCoolBarPicture()
{
    constexpr int size = 32;
    const QColor background(Qt::magenta);
    QImage picture(size, size, QImage::Format_RGB32);
    picture.fill(background);
    QPainter painter(&picture);
    const QColor light(235, 240, 248);
    const QColor shade(200, 210, 226);
    // Offsets run from -32 to 24 in steps of 8, so the strokes also start left of the image and
    // the diagonals fill its bottom-left corner too.
    for (int offset = -size; offset < size; offset += 8) {
        painter.setPen(QPen(light, 2));
        painter.drawLine(offset, size, offset + size, 0);
        painter.setPen(QPen(shade, 1));
        painter.drawLine(offset + 4, 0, offset + 4 + size, size);
    }
    // Ends painting before the image is written to directly below.
    painter.end();
    // The bottom-left pixel names the transparent colour; keep it the background.
    picture.setPixelColor(0, size - 1, background);
    return picture;
}
