/*
 * Draws the template's bands top to bottom with a caption strip above each, and turns mouse and
 * drop events into document edits. bandRect is the single layout computation: objectRect, the hit
 * tests, sizeHint and painting all derive from it. A press decides the kind of drag (resize
 * handle, move, or a selection change); moves only repaint with an offset, and the release applies
 * the snapped delta once through moveObjects or resizeObject. The document's changed signal prunes
 * the selection and current band, so neither points past the template.
 */
#include "platform/report/DesignerCanvas.h"

#include "platform/report/DesignerDataTree.h"
#include "platform/report/PagePainter.h"

#include <QDragEnterEvent>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

// 25.4 mm per inch over 72 points per inch converts a font size in points to millimetres.
constexpr double kMillimetresPerPoint = 25.4 / 72;
// Side of the square resize handle, in pixels.
constexpr double kHandle = 6;

double snapped(double mm)
{
    // Rounds to the nearest multiple of kGrid; e.g. 1.3 mm / 0.5 = 2.6, which rounds to 3, giving
    // 1.5 mm.
    return std::round(mm / DesignerCanvas::kGrid) * DesignerCanvas::kGrid;
}

} // namespace

DesignerCanvas::DesignerCanvas(DesignerDocument &document, QWidget *parent)
    : QWidget(parent), m_document(document)
{
    // Mouse tracking stays off, so move events arrive only while a button is held.
    setAcceptDrops(true);
    setMouseTracking(false);
    setFocusPolicy(Qt::ClickFocus);
    connect(&m_document, &DesignerDocument::changed, this, &DesignerCanvas::documentChanged);
}

void DesignerCanvas::documentChanged()
{
    const auto bands = int(m_document.report().bands.size());
    // An edit may remove objects or bands, so references the document no longer accepts are
    // dropped before anything paints them.
    std::erase_if(m_selection, [this](ObjectRef r) { return !m_document.isValid(r); });
    // A removed trailing band would leave m_band out of range; -1 means no current band.
    if (m_band >= bands)
        m_band = -1;
    // The page may have grown or shrunk with the bands, so the size hint is renewed and the widget
    // resized to it.
    updateGeometry();
    adjustSize();
    update();
    emit selectionChanged();
}

void DesignerCanvas::setSelection(const std::vector<ObjectRef> &selection)
{
    m_selection = selection;
    // The first selected object's band becomes current; an empty selection keeps the previous
    // band.
    if (!m_selection.empty())
        m_band = m_selection.front().band;
    update();
    emit selectionChanged();
}

void DesignerCanvas::selectBand(int band)
{
    m_selection.clear();
    m_band = band;
    update();
    emit selectionChanged();
}

QRectF DesignerCanvas::bandRect(int band) const
{
    const Template &t = m_document.report();
    // Out-of-range bands, including -1, give a null rect, which sizeHint tests for.
    if (band < 0 || std::size_t(band) >= t.bands.size())
        return {};
    // Each band sits below its strip: top starts at the top margin and every earlier band adds
    // kStripHeight plus its height. E.g. top margin 10 mm, band 0 height 20 mm: band 0 starts at
    // 40 + 16 = 56 px, band 1 at 56 + 80 + 16 = 152 px.
    double top = t.page.marginTop * kScale;
    // The loop has no bound; the range check above guarantees it reaches i == band.
    for (int i = 0;; ++i) {
        top += kStripHeight;
        const double height = t.bands[std::size_t(i)].height * kScale;
        if (i == band) {
            const double width
                = (t.page.paperWidth() - t.page.marginLeft - t.page.marginRight) * kScale;
            return QRectF(t.page.marginLeft * kScale, top, width, height);
        }
        top += height;
    }
}

QRectF DesignerCanvas::objectRect(ObjectRef ref) const
{
    const QRectF band = bandRect(ref.band);
    const QRectF &g = m_document.object(ref).geometry;
    // Object geometry is in millimetres relative to its band's top-left, so it is scaled and
    // offset by the band body.
    return QRectF(band.topLeft() + g.topLeft() * kScale, g.size() * kScale);
}

QSize DesignerCanvas::sizeHint() const
{
    const Template &t = m_document.report();
    const QRectF last = bandRect(int(t.bands.size()) - 1);
    // With no bands bandRect(-1) is null, so the content ends at the top margin.
    const double bottom = last.isNull() ? t.page.marginTop * kScale : last.bottom();
    // The height is the larger of the paper height and the stacked bands plus bottom margin, so a
    // long design extends past one sheet.
    return QSize(int(std::ceil(t.page.paperWidth() * kScale)),
                 int(std::ceil(std::max(bottom + t.page.marginBottom * kScale,
                                        t.page.paperHeight() * kScale))));
}

int DesignerCanvas::bandAt(const QPointF &pos) const
{
    for (int i = 0; std::size_t(i) < m_document.report().bands.size(); ++i) {
        const QRectF body = bandRect(i);
        // The body is extended up by the strip height, so a click on a band's caption finds that
        // band.
        if (body.adjusted(0, -kStripHeight, 0, 0).contains(pos))
            return i;
    }
    return -1;
}

ObjectRef DesignerCanvas::objectAt(const QPointF &pos) const
{
    const auto &bands = m_document.report().bands;
    // Bands are searched first to last, and objects within each from last to first, so the
    // later-drawn object wins; the 2-pixel margin makes thin lines clickable.
    for (int b = 0; std::size_t(b) < bands.size(); ++b)
        for (int o = int(bands[std::size_t(b)].objects.size()) - 1; o >= 0; --o)
            if (objectRect({b, o}).adjusted(-2, -2, 2, 2).contains(pos))
                return {b, o};
    // The default ref stands for no hit; mousePressEvent tests its band.
    return {};
}

QRectF DesignerCanvas::handleRect() const
{
    // Only a single selected object has a handle; the null rect contains no point, so no press can
    // start a resize otherwise.
    if (m_selection.size() != 1)
        return {};
    const QPointF corner = objectRect(m_selection.front()).bottomRight();
    // Centred on the object's bottom-right corner, kHandle pixels square.
    return QRectF(corner - QPointF(kHandle / 2, kHandle / 2), QSizeF(kHandle, kHandle));
}

QPointF DesignerCanvas::dragDelta() const
{
    // Pixels become millimetres before snapping; e.g. a 13-pixel move is 3.25 mm, and 6.5 grid
    // steps round to 7, giving 3.5 mm.
    const QPointF d = (m_mousePos - m_pressPos) / kScale;
    return QPointF(snapped(d.x()), snapped(d.y()));
}

void DesignerCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Both positions start equal, so dragDelta is zero until the mouse moves.
    m_pressPos = m_mousePos = event->position();
    // The handle is tested first, so a press on it resizes rather than reselecting whatever lies
    // under it.
    if (handleRect().contains(m_pressPos)) {
        m_drag = Drag::Resize;
        return;
    }
    const ObjectRef hit = objectAt(m_pressPos);
    // A miss selects the band under the point, or no band (-1) between bands, and starts no drag.
    if (hit.band < 0) {
        m_drag = Drag::None;
        selectBand(bandAt(m_pressPos));
        return;
    }
    const auto found = std::find(m_selection.begin(), m_selection.end(), hit);
    // Ctrl toggles the hit object in a copy of the selection and starts no drag.
    if (event->modifiers() & Qt::ControlModifier) {
        auto selection = m_selection;
        if (found != m_selection.end())
            selection.erase(selection.begin() + (found - m_selection.begin()));
        else
            selection.push_back(hit);
        setSelection(selection);
        m_drag = Drag::None;
        return;
    }
    // Pressing an object already selected keeps the whole selection, so a multi-selection moves
    // together.
    if (found == m_selection.end())
        setSelection({hit});
    m_drag = Drag::Move;
}

void DesignerCanvas::mouseMoveEvent(QMouseEvent *event)
{
    // Without a drag nothing needs repainting; the drag is drawn live in paintEvent.
    if (m_drag == Drag::None)
        return;
    m_mousePos = event->position();
    update();
}

void DesignerCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_drag == Drag::None)
        return;
    m_mousePos = event->position();
    // The drag is cleared before the edit, so the repaint that follows the document change draws
    // no leftover offset.
    const Drag drag = std::exchange(m_drag, Drag::None);
    const QPointF delta = dragDelta();
    // A movement under a quarter millimetre on both axes snaps to zero and makes no edit.
    if (delta.isNull())
        return;
    if (drag == Drag::Move) {
        m_document.moveObjects(m_selection, delta);
    } else {
        // A resize moves only the bottom-right corner by the delta; the top-left stays fixed.
        QRectF g = m_document.object(m_selection.front()).geometry;
        g.setBottomRight(g.bottomRight() + delta);
        m_document.resizeObject(m_selection.front(), g);
    }
}

void DesignerCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    // Only drags carrying the field format are accepted; dragMoveEvent then narrows where they may
    // land.
    if (event->mimeData()->hasFormat(kFieldMimeType))
        event->acceptProposedAction();
}

void DesignerCanvas::dragMoveEvent(QDragMoveEvent *event)
{
    // A drop is allowed only over a band body or its strip.
    if (bandAt(event->position()) >= 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void DesignerCanvas::dropEvent(QDropEvent *event)
{
    const int band = bandAt(event->position());
    const auto field = draggedField(*event->mimeData());
    if (band < 0 || !field)
        return;
    // Position relative to the band body in millimetres; a drop on the strip gives a negative y,
    // which is clamped to 0 after snapping.
    const QPointF at = (event->position() - bandRect(band).topLeft()) / kScale;
    const ObjectRef ref = m_document.dropField(
        band, field->dataSet, field->field,
        QPointF(std::max(0.0, snapped(at.x())), std::max(0.0, snapped(at.y()))));
    event->acceptProposedAction();
    // Selects the new object, which also makes its band current.
    setSelection({ref});
}

void DesignerCanvas::paintObject(QPainter &painter, const ReportObject &o, const QRectF &r) const
{
    // An invalid fill colour means no fill.
    if (o.fill.isValid())
        painter.fillRect(r, o.fill);
    // The frame pen is at least 1 pixel wide, so thin frames stay visible.
    QPen pen(o.frame.color, std::max(1.0, o.frame.width * kScale));
    painter.setPen(pen);
    switch (o.kind) {
    case ObjectKind::Line:
        // A line runs diagonally across its rectangle, top-left to bottom-right.
        painter.drawLine(r.topLeft(), r.bottomRight());
        return;
    case ObjectKind::Picture: {
        // Embedded bytes take precedence over the file path.
        QImage image
            = o.pictureData.isEmpty() ? QImage(o.pictureFile) : QImage::fromData(o.pictureData);
        // A picture that cannot be loaded shows the word Picture instead.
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
    case ObjectKind::Text: {
        QFont font(o.font.family);
        // Points to pixels: e.g. 10 pt × 25.4/72 × 4 ≈ 14.1, truncated to 14 pixels; never below
        // 1.
        font.setPixelSize(std::max(1, int(o.font.size * kMillimetresPerPoint * kScale)));
        font.setBold(o.font.bold);
        font.setItalic(o.font.italic);
        font.setUnderline(o.font.underline);
        painter.setFont(font);
        // Text draws in its own colour; the frame pen is restored afterwards for the borders
        // below.
        painter.setPen(o.textColor);
        painter.drawText(
            r, int(qtAlignment(o.hAlign, o.vAlign)) | (o.wordWrap ? Qt::TextWordWrap : 0), o.text);
        painter.setPen(pen);
        break;
    }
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
    // An object without any border gets a dotted light-grey outline so it can be seen in the
    // designer.
    if (!o.frame.any()) {
        painter.setPen(QPen(Qt::lightGray, 1, Qt::DotLine));
        painter.drawRect(r);
    }
}

void DesignerCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const auto &bands = m_document.report().bands;
    // During a move, selected objects are drawn shifted by the snapped drag in pixels, without
    // touching the document.
    const QPointF offset = m_drag == Drag::Move ? dragDelta() * kScale : QPointF();
    for (int b = 0; std::size_t(b) < bands.size(); ++b) {
        const Band &band = bands[std::size_t(b)];
        const QRectF body = bandRect(b);
        const QRectF strip(body.left(), body.top() - kStripHeight, body.width(), kStripHeight);
        // The current band's strip is highlighted in blue.
        painter.fillRect(strip, b == m_band ? QColor(200, 215, 240) : QColor(230, 230, 230));
        painter.setPen(Qt::darkGray);
        const QString caption = band.dataSet.isEmpty()
            ? band.name
            : QStringLiteral("%1: %2").arg(band.name, band.dataSet);
        painter.drawText(strip.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, caption);
        painter.setPen(QPen(Qt::lightGray, 1, Qt::DashLine));
        painter.drawLine(body.bottomLeft(), body.bottomRight());
        painter.save();
        // Objects are clipped to their band body, so one reaching beyond it is cut off; restore()
        // removes the clip for the next band.
        painter.setClipRect(body);
        for (int o = 0; std::size_t(o) < band.objects.size(); ++o) {
            const bool selected
                = std::ranges::find(m_selection, ObjectRef {b, o}) != m_selection.end();
            paintObject(painter, band.objects[std::size_t(o)],
                        objectRect({b, o}).translated(selected ? offset : QPointF()));
        }
        painter.restore();
    }
    painter.setPen(QPen(QColor(0, 90, 200), 1));
    // Selection outlines are drawn after all bands and unclipped, so they stay visible over
    // neighbouring bands.
    for (ObjectRef ref : m_selection)
        painter.drawRect(objectRect(ref).translated(offset));
    // Resize preview: the object's rectangle with its corner moved, normalized so a negative size
    // still draws.
    if (m_drag == Drag::Resize) {
        QRectF r = objectRect(m_selection.front());
        r.setBottomRight(r.bottomRight() + dragDelta() * kScale);
        painter.drawRect(r.normalized());
    }
    // The handle is hidden during any drag.
    if (m_selection.size() == 1 && m_drag == Drag::None)
        painter.fillRect(handleRect(), QColor(0, 90, 200));
}

} // namespace report
