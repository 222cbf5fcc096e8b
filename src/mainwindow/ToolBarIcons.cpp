/*
 * Draws each tool bar picture with QPainter onto a transparent 32-pixel square and returns it as a
 * QIcon. ToolBarIcon makes the canvas, turns on antialiasing and picks one drawing routine by
 * kind. The routines share a small palette and two helpers, a magnifying lens and an outlined
 * paper sheet. The painter's pen and brush carry over from one call to the next, so each routine
 * sets both before it draws a shape. All coordinates are pixels inside the 32 by 32 square.
 */
#include "mainwindow/ToolBarIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace {

// Side of every pixmap. The drawing routines use fixed coordinates that assume this size, so
// changing it does not scale the pictures.
constexpr int kSize = 32;

const QColor kInk(40, 52, 74);
const QColor kBlue(52, 110, 190);
const QColor kGreen(58, 150, 90);
const QColor kAmber(226, 160, 40);
const QColor kPaper(250, 250, 246);

// Circle of radius 8 around centre, with a handle from centre+(6,6) to centre+(13,13). For Find's
// centre (13,13), the handle ends at (26,26), which is still inside the square.
void drawLens(QPainter &p, QPointF centre)
{
    p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(QColor(200, 225, 250));
    p.drawEllipse(centre, 8, 8);
    p.drawLine(centre + QPointF(6, 6), centre + QPointF(13, 13));
}

void drawSheet(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kPaper);
    p.drawRect(r);
}

void drawFilter(QPainter &p)
{
    // Wide top edge from x 4 to x 28 at y 5, narrowing to a stem between x 14 and x 18 that runs
    // down to y 27–29.
    QPainterPath funnel;
    funnel.moveTo(4, 5);
    funnel.lineTo(28, 5);
    funnel.lineTo(18, 17);
    funnel.lineTo(18, 27);
    funnel.lineTo(14, 29);
    funnel.lineTo(14, 17);
    funnel.closeSubpath();
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kBlue);
    p.drawPath(funnel);
}

void drawAddClass(QPainter &p)
{
    drawSheet(p, QRectF(3, 6, 22, 22));
    // fillRect ignores the pen, so this 5-pixel band covers the sheet's top without an outline.
    p.fillRect(QRectF(3, 6, 22, 5), kBlue);
    p.setPen(QPen(kInk, 1));
    // A 3 by 4 grid of cells: columns at x 6, 11, 16 and 21, and rows at y 14, 18.5 and 23.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            p.drawRect(QRectF(6 + col * 5, 14 + row * 4.5, 3, 2.5));
    // Plus sign centred at (25,24) with arms 12 long. It is drawn last so that it overlaps the
    // sheet's corner.
    p.setPen(QPen(kGreen, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(25, 18), QPointF(25, 30));
    p.drawLine(QPointF(19, 24), QPointF(31, 24));
}

void drawFindNext(QPainter &p)
{
    drawLens(p, QPointF(12, 12));
    // Right-pointing triangle below the lens; its lowest point at y 32 lies on the pixmap's edge.
    QPainterPath arrow;
    arrow.moveTo(20, 22);
    arrow.lineTo(30, 27);
    arrow.lineTo(20, 32);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawPath(arrow);
}

void drawAutoSchedule(QPainter &p)
{
    // The wand is drawn with a pen; the pen is then dropped so the stars are filled without an
    // outline.
    p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6, 27), QPointF(21, 12));
    p.setPen(Qt::NoPen);
    p.setBrush(kAmber);
    const QPointF stars[] = {{24, 8}, {14, 6}, {26, 18}};
    for (const QPointF &c : stars) {
        QPainterPath star;
        // Eight points at 45-degree steps alternate between radius 5 (even i) and radius 2 (odd
        // i), giving a four-pointed star. For example, i=0 gives c+(5,0) and i=1 gives a point 2
        // away at 45 degrees.
        for (int i = 0; i < 8; ++i) {
            const double r = i % 2 ? 2 : 5;
            const double a = i * 3.14159265 / 4;
            const QPointF pt = c + QPointF(r * std::cos(a), r * std::sin(a));
            if (i == 0)
                star.moveTo(pt);
            else
                star.lineTo(pt);
        }
        star.closeSubpath();
        p.drawPath(star);
    }
}

void drawRefresh(QPainter &p)
{
    p.setPen(QPen(kGreen, 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree, counter-clockwise from 3 o'clock. This arc
    // starts at 60 degrees and runs 280 degrees, leaving an 80-degree gap on the upper right.
    p.drawArc(QRectF(6, 6, 20, 20), 60 * 16, 280 * 16);
    // The filled arrowhead sits at the top, near the arc's 60-degree start.
    QPainterPath head;
    head.moveTo(17, 1);
    head.lineTo(27, 6);
    head.lineTo(18, 12);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawPath(head);
}

void drawReport(QPainter &p)
{
    drawSheet(p, QRectF(6, 3, 20, 26));
    p.setPen(QPen(kInk, 1.5));
    // Text lines at y 9, 13, 17 and 21. The three bars below all end at y 27 with heights 3, 5 and
    // 7.
    for (int line = 0; line < 4; ++line)
        p.drawLine(QPointF(10, 9 + line * 4), QPointF(22, 9 + line * 4));
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRect(QRectF(10, 24, 3, 3));
    p.drawRect(QRectF(15, 22, 3, 5));
    p.drawRect(QRectF(20, 20, 3, 7));
}

void drawData(QPainter &p)
{
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kBlue);
    p.drawRect(QRectF(6, 8, 20, 18));
    p.setBrush(QColor(110, 160, 220));
    // Layer rims are drawn bottom to top (centres at y 26, 19 and 12) so each higher one covers
    // the one beneath. The lightest top face, spanning y 4 to 12, is painted last.
    for (double y : {26.0, 19.0, 12.0})
        p.drawEllipse(QRectF(6, y - 4, 20, 8));
    p.setBrush(QColor(160, 200, 240));
    p.drawEllipse(QRectF(6, 4, 20, 8));
}

void drawConfig(QPainter &p)
{
    p.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::RoundCap));
    // Vertical centres of the knobs on the three sliders at x 8, 16 and 24. Each 6-wide knob
    // starts at 5 + i*8, so it is centred on its slider.
    const double knobs[] = {10, 22, 15};
    for (int i = 0; i < 3; ++i) {
        const double x = 8 + i * 8;
        p.drawLine(QPointF(x, 4), QPointF(x, 28));
    }
    p.setBrush(kAmber);
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(5 + i * 8, knobs[i] - 2.5, 6, 5));
}

void drawHelp(QPainter &p)
{
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(3, 3, 26, 26));
    // A default-family font, bold at 20 pixels; the white "?" is centred in the blue circle.
    QFont font;
    font.setBold(true);
    font.setPixelSize(20);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, QStringLiteral("?"));
}

} // namespace

QIcon ToolBarIcon(ToolIcon kind)
{
    QPixmap picture(kSize, kSize);
    // A new QPixmap's contents are undefined, so it is cleared first; anything a routine leaves
    // unpainted stays transparent.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // There is no default branch, so a value outside the enum returns a fully transparent icon.
    switch (kind) {
    case ToolIcon::Filter:
        drawFilter(p);
        break;
    case ToolIcon::AddClass:
        drawAddClass(p);
        break;
    case ToolIcon::Find:
        drawLens(p, QPointF(13, 13));
        break;
    case ToolIcon::FindNext:
        drawFindNext(p);
        break;
    case ToolIcon::AutoSchedule:
        drawAutoSchedule(p);
        break;
    case ToolIcon::Refresh:
        drawRefresh(p);
        break;
    case ToolIcon::Report:
        drawReport(p);
        break;
    case ToolIcon::Data:
        drawData(p);
        break;
    case ToolIcon::Config:
        drawConfig(p);
        break;
    case ToolIcon::Help:
        drawHelp(p);
        break;
    }
    // Painting is ended before the pixmap is handed to the icon.
    p.end();
    return QIcon(picture);
}
