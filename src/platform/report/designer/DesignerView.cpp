/*
 * Puts the designer canvas in a scroll area with two rulers placed in the viewport margins, and
 * keeps the zoom in step with a fit mode. setZoom drops any fit; setFit keeps it, and resizeEvent
 * applies it again whenever the viewport changes size. Both report through zoomChanged. The rulers
 * paint from the canvas's current position and scale each time, so scrolling and canvas layout
 * changes only need to repaint them.
 */
#include "platform/report/designer/DesignerView.h"

#include "platform/report/designer/DesignerCanvas.h"

#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace report {

namespace {

// Zoom in or out by this factor per step of the wheel with Ctrl.
constexpr double kWheelFactor = 1.25;
// Numbered ticks stand at least this many pixels apart.
constexpr double kMinLabelSpacing = 40;

// A ruler along the canvas: ticks each millimetre (or each 5 when they would crowd), a longer
// one and a number each 10 (or more when the numbers would crowd).
class Ruler : public QWidget
{
public:
    Ruler(Qt::Orientation orientation, DesignerCanvas *canvas, QWidget *parent)
        : QWidget(parent), m_orientation(orientation), m_canvas(canvas)
    {
    }

protected:
    // The canvas's pos is its offset inside the viewport and goes negative as the content scrolls.
    // Each ruler lines up with the viewport along its own axis, so adding that offset keeps the
    // ticks under the visible canvas.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        painter.setPen(palette().windowText().color());
        QFont font = painter.font();
        font.setPixelSize(9);
        painter.setFont(font);
        const QPointF origin = m_canvas->pos();
        if (m_orientation == Qt::Horizontal) {
            // The horizontal scale starts at bandLeft, where the bands' objects have x 0, and runs
            // to the canvas's right edge.
            const double left = origin.x() + m_canvas->bandLeft();
            paintScale(painter, left, origin.x() + m_canvas->width());
            return;
        }
        // The loop ends at the first index for which bandRect returns a null rectangle. The strip
        // of kStripHeight pixels above each band body is shaded rather than ticked, and each
        // body's scale restarts at 0.
        for (int b = 0;; ++b) {
            const QRectF body = m_canvas->bandRect(b);
            if (body.isNull())
                break;
            painter.fillRect(QRectF(0, origin.y() + body.top() - DesignerCanvas::kStripHeight,
                                    width(), DesignerCanvas::kStripHeight),
                             palette().mid());
            paintScale(painter, origin.y() + body.top(), origin.y() + body.bottom());
        }
    }

private:
    // Ticks from `from` (0 mm) to `to`, in the ruler's pixels.
    void paintScale(QPainter &painter, double from, double to)
    {
        // scale is pixels per millimetre; below 3, minor ticks go every 5 mm. The label interval
        // starts at 10 and moves to 20, 50 and 100 in turn while label times scale stays under 40
        // pixels. At scale 1.5: 10 mm is 15 px, 20 mm is 30 px and 50 mm is 75 px, so numbers
        // stand every 50 mm.
        const double scale = m_canvas->scale();
        const int minor = scale >= 3 ? 1 : 5;
        int label = 10;
        for (const int step : {20, 50, 100})
            if (label * scale < kMinLabelSpacing)
                label = step;
        const double breadth = m_orientation == Qt::Horizontal ? height() : width();
        for (int mm = 0; from + mm * scale <= to; mm += minor) {
            const double at = from + mm * scale;
            // A tick is full breadth at a label, half breadth at each 5 mm, and a quarter
            // otherwise. Ticks grow from the ruler edge that faces the canvas.
            const double length = mm % label == 0 ? breadth
                : mm % 5 == 0                     ? breadth / 2
                                                  : breadth / 4;
            if (m_orientation == Qt::Horizontal)
                painter.drawLine(QPointF(at, breadth - length), QPointF(at, breadth));
            else
                painter.drawLine(QPointF(breadth - length, at), QPointF(breadth, at));
            // Zero gets a tick but no number.
            if (mm % label != 0 || mm == 0)
                continue;
            const QString text = QString::number(mm);
            if (m_orientation == Qt::Horizontal) {
                painter.drawText(QPointF(at + 2, 10), text);
            } else {
                // Vertical numbers are turned a quarter turn counter-clockwise, so they read
                // upward from 2 pixels above their tick.
                painter.save();
                painter.translate(10, at - 2);
                painter.rotate(-90);
                painter.drawText(QPointF(0, 0), text);
                painter.restore();
            }
        }
    }

    Qt::Orientation m_orientation;
    DesignerCanvas *m_canvas;
};

} // namespace

DesignerView::DesignerView(DesignerCanvas *canvas, QWidget *parent)
    : QScrollArea(parent), m_canvas(canvas), m_top(new Ruler(Qt::Horizontal, canvas, this)),
      m_left(new Ruler(Qt::Vertical, canvas, this))
{
    setWidget(m_canvas);
    setBackgroundRole(QPalette::Dark);
    // Reserves the margins in which resizeEvent places the two rulers; the rulers are children of
    // the scroll area, not of the viewport.
    setViewportMargins(kRulerSize, kRulerSize, 0, 0);
    for (QScrollBar *bar : {horizontalScrollBar(), verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, &DesignerView::updateRulers);
    connect(m_canvas, &DesignerCanvas::layoutChanged, this, &DesignerView::updateRulers);
}

void DesignerView::setZoom(double zoom)
{
    // A chosen zoom ends any fit, so later resizes leave it as it is.
    m_fit = Fit::None;
    m_canvas->setZoom(zoom);
    emit zoomChanged();
}

void DesignerView::setFit(Fit fit)
{
    m_fit = fit;
    applyFit();
    emit zoomChanged();
}

void DesignerView::applyFit()
{
    if (m_fit == Fit::None)
        return;
    const PageSetup &page = m_canvas->document().report().page;
    // Each zoom is viewport pixels divided by the paper's size in millimetres times kScale. For
    // example, a 1050-pixel-wide viewport and a paper width times kScale of 840 give 1.25. Whole
    // page takes the smaller of the two zooms, so both dimensions fit.
    const double widthZoom = viewport()->width() / (page.paperWidth() * DesignerCanvas::kScale);
    const double heightZoom = viewport()->height() / (page.paperHeight() * DesignerCanvas::kScale);
    m_canvas->setZoom(m_fit == Fit::PageWidth ? widthZoom : std::min(widthZoom, heightZoom));
}

void DesignerView::resizeEvent(QResizeEvent *event)
{
    // The base class runs first so that the viewport geometry read below is already current.
    QScrollArea::resizeEvent(event);
    const QRect area = viewport()->geometry();
    m_top->setGeometry(area.left(), area.top() - kRulerSize, area.width(), kRulerSize);
    m_left->setGeometry(area.left() - kRulerSize, area.top(), kRulerSize, area.height());
    if (m_fit != Fit::None) {
        applyFit();
        emit zoomChanged();
    }
}

void DesignerView::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QScrollArea::wheelEvent(event);
        return;
    }
    // One usual wheel notch is DefaultDeltasPerStep (120), so two notches multiply the zoom by
    // 1.5625. Integer division drops partial deltas, such as small touchpad movements, which
    // change nothing here.
    const int steps = event->angleDelta().y() / QWheelEvent::DefaultDeltasPerStep;
    if (steps != 0)
        setZoom(m_canvas->zoom() * std::pow(kWheelFactor, steps));
}

void DesignerView::updateRulers()
{
    m_top->update();
    m_left->update();
}

} // namespace report
