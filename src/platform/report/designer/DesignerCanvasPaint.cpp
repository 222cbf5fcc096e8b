// The drawing of the designer's page: bands, grid, objects, marks and the selection.
#include "platform/report/designer/DesignerCanvas.h"

#include "platform/report/PagePainter.h"
#include "platform/report/designer/DesignerTextFit.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

namespace report {

namespace {

// Turns pixels per millimetre into the dots per inch paintTextBox takes: at scale 4, 4 × 25.4 =
// 101.6.
constexpr double kMillimetresPerInch = 25.4;
// Grid dots closer than this many pixels are thinned out.
constexpr double kMinDotSpacing = 8;
// Used for band captions and object frames that have a field problem.
const QColor kProblemColor(220, 0, 0);
// The width of the empty page's hint, in pixels.
constexpr double kHintWidth = 300;
// Used for selection frames, the resize handle and the rubber band.
const QColor kSelectionColor(0, 90, 200);
// The mark of a text that the paper would cut, and its size in pixels.
const QColor kCutColor(230, 120, 0);
// The mark's upper size; paintCutMark shrinks it to fit small boxes.
constexpr double kCutMarkSize = 8;

} // namespace

QString DesignerCanvas::shownText(const QString &text)
{
    // Matches [DataSet."Field"] with optional spaces and replaces it with [Field], so [Pupils .
    // "Name"] shows as [Name]. Bare names and expressions such as [SUM(x)] do not match and stay
    // as they are.
    static const QRegularExpression field(QStringLiteral(R"re(\[\s*\w+\s*\.\s*"([^"]*)"\s*\])re"));
    QString shown = text;
    return shown.replace(field, QStringLiteral("[\\1]"));
}

void DesignerCanvas::paintGrid(QPainter &painter, const QRectF &body) const
{
    // The step grows until the dots are at least 8 px apart. At scale 1 (zoom 0.25) it goes 1, 2,
    // 5, 10 mm and then stays at 10, since 10 px is enough.
    double step = kGrid;
    for (const double factor : {2.0, 2.5, 2.0, 5.0, 2.0})
        if (step * scale() < kMinDotSpacing)
            step *= factor;
    const double spacing = step * scale();
    QList<QPointF> dots;
    // Dots start at the body's top-left, so they line up with object coordinates, which are
    // measured from there.
    for (double y = body.top(); y <= body.bottom(); y += spacing)
        for (double x = body.left(); x <= body.right(); x += spacing)
            dots.append(QPointF(x, y));
    painter.setPen(QPen(QColor(190, 190, 190), 1));
    painter.drawPoints(dots.constData(), int(dots.size()));
}

void DesignerCanvas::paintCutMark(QPainter &painter, const QRectF &r) const
{
    // A corner folded down at the bottom right: the text goes on past its box.
    const double side = std::min({kCutMarkSize, r.width(), r.height()});
    const QPointF corner = r.bottomRight();
    const QPointF mark[] = {corner, corner - QPointF(side, 0), corner - QPointF(0, side)};
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(kCutColor);
    painter.drawPolygon(mark, 3);
    painter.restore();
}

void DesignerCanvas::paintObject(QPainter &painter, const ReportObject &o, const QRectF &r) const
{
    if (o.fill.isValid())
        painter.fillRect(r, o.fill);
    // The frame width in millimetres is scaled to pixels, but never thinner than 1 px.
    QPen pen(o.frame.color, std::max(1.0, o.frame.width * scale()));
    painter.setPen(pen);
    switch (o.kind) {
    case ObjectKind::Line:
        // Returns early, so a line gets no frame edges and no dotted outline.
        painter.drawLine(r.topLeft(), r.bottomRight());
        return;
    case ObjectKind::Picture: {
        // Embedded picture data takes precedence over the file. An image that fails to load shows
        // a placeholder word instead.
        QImage image
            = o.pictureData.isEmpty() ? QImage(o.pictureFile) : QImage::fromData(o.pictureData);
        if (!image.isNull()) {
            painter.drawImage(r, image);
            break;
        }
        painter.drawText(r, Qt::AlignCenter, tr("Picture"));
        break;
    }
    case ObjectKind::Chart:
        painter.drawText(r, Qt::AlignCenter, tr("Chart: %1").arg(o.chart.dataSet));
        break;
    case ObjectKind::Text:
        // Measured, wrapped and clipped as the page is, so what shows is what prints.
        paintTextBox(painter, r, styleOf(o), shownText(o.text), scale() * kMillimetresPerInch);
        // paintTextBox may have changed the pen, so the frame pen is restored for the edges below.
        painter.setPen(pen);
        break;
    case ObjectKind::Rectangle:
        break;
    }
    if (o.frame.left)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (o.frame.top)
        painter.drawLine(r.topLeft(), r.topRight());
    if (o.frame.right)
        painter.drawLine(r.topRight(), r.bottomRight());
    if (o.frame.bottom)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
    // An object with no frame edge gets a dotted outline, so it stays visible and selectable in
    // the designer.
    if (!o.frame.any()) {
        painter.setPen(QPen(Qt::lightGray, 1, Qt::DotLine));
        painter.drawRect(r);
    }
}

void DesignerCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The page, each band's strip, grid and bottom line, and its objects clipped to the body are
    // drawn first. The selection overlays are drawn unclipped on top.
    painter.fillRect(rect(), Qt::white);
    const auto &bands = m_document.report().bands;
    if (bands.empty()) {
        painter.setPen(Qt::darkGray);
        const PageSetup &page = m_document.report().page;
        painter.drawText(QRectF(page.marginLeft * scale(), page.marginTop * scale(), kHintWidth,
                                sizeHint().height()),
                         Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap,
                         tr("To begin, add a band with Insert > Band: a Master Data band prints "
                            "once per row of its data set. Then drag fields from the Data page "
                            "onto it; a report query's fields appear there once its SQL is "
                            "entered on the Variables page and applied."));
    }
    // During a move, selected objects are drawn shifted by the snapped delta, so the preview shows
    // where the release will put them.
    const QPointF offset = m_drag == Drag::Move ? dragDelta() * scale() : QPointF();
    for (int b = 0; std::size_t(b) < bands.size(); ++b) {
        const Band &band = bands[std::size_t(b)];
        const QRectF body = bandRect(b);
        const QRectF strip(body.left(), body.top() - kStripHeight, body.width(), kStripHeight);
        painter.fillRect(strip, b == m_band ? QColor(200, 215, 240) : QColor(230, 230, 230));
        painter.setPen(hasProblem({b, -1}) ? kProblemColor : QColor(Qt::darkGray));
        const QString caption = band.dataSet.isEmpty()
            ? band.name
            : QStringLiteral("%1: %2").arg(band.name, band.dataSet);
        painter.drawText(strip.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, caption);
        if (m_showGrid)
            paintGrid(painter, body);
        painter.setPen(QPen(Qt::lightGray, 1, Qt::DashLine));
        painter.drawLine(body.bottomLeft(), body.bottomRight());
        painter.save();
        // Clipping keeps objects taller than their band from drawing over the next band; restore
        // removes the clip afterwards.
        painter.setClipRect(body);
        for (int o = 0; std::size_t(o) < band.objects.size(); ++o) {
            const bool selected
                = std::ranges::find(m_selection, ObjectRef {b, o}) != m_selection.end();
            const QRectF r = objectRect({b, o}).translated(selected ? offset : QPointF());
            const ReportObject &object = band.objects[std::size_t(o)];
            paintObject(painter, object, r);
            if (hasProblem({b, o})) {
                painter.setPen(QPen(kProblemColor, 2));
                painter.drawRect(r.adjusted(1, 1, -1, -1));
            }
            if (!cutReason(band, object).isEmpty())
                paintCutMark(painter, r);
        }
        painter.restore();
    }
    painter.setPen(QPen(kSelectionColor, 1));
    for (ObjectRef ref : m_selection)
        painter.drawRect(objectRect(ref).translated(offset));
    if (m_drag == Drag::Resize) {
        // The preview is normalized, so a box dragged past its top-left still draws.
        QRectF r = objectRect(m_selection.front());
        r.setBottomRight(r.bottomRight() + dragDelta() * scale());
        painter.drawRect(r.normalized());
    }
    if (m_drag == Drag::Select) {
        painter.setPen(QPen(kSelectionColor, 1, Qt::DashLine));
        painter.drawRect(QRectF(m_pressPos, m_mousePos).normalized());
    }
    // The handle shows only when idle with one object selected, matching the hit test in
    // handleRect.
    if (m_selection.size() == 1 && m_drag == Drag::None)
        painter.fillRect(handleRect(), kSelectionColor);
}

} // namespace report
