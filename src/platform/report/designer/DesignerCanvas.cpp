/*
 * Handles the designer page's mouse, keyboard, drop and in-place text input, turning each gesture
 * into one DesignerDocument edit. A left press chooses a drag mode (resize, move or rubber-band
 * select). Moves only record the cursor for the painted preview, and the release applies
 * moveObjects or resizeObject with a snapped millimetre delta. All pixel geometry is derived from
 * the template on each call: bandRect stacks the bands under their strips, and objectRect, the hit
 * tests and the handle build on it. A text edit lives in a child QPlainTextEdit that
 * finishTextEdit closes before a press, a zoom change or another edit, since its box is placed in
 * pixels.
 */
#include "platform/report/designer/DesignerCanvas.h"

#include "platform/report/designer/DesignerDataTree.h"
#include "platform/report/designer/DesignerTextFit.h"

#include <QDragEnterEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

// The side in pixels of the square resize handle, centred on the bottom-right corner of the one
// selected object.
constexpr double kHandle = 6;
// A press and release closer than this many pixels is a click, not a rubber band.
constexpr double kClickSlop = 3;

} // namespace

DesignerCanvas::DesignerCanvas(DesignerDocument &document, QWidget *parent)
    : QWidget(parent), m_document(document)
{
    setAcceptDrops(true);
    // Move events then arrive only while a button is held, which is all mouseMoveEvent uses.
    setMouseTracking(false);
    // A click gives the canvas focus, so arrow keys and Esc reach keyPressEvent.
    setFocusPolicy(Qt::ClickFocus);
    // Every document change runs documentChanged, which prunes the selection and refreshes the
    // size and the paint.
    connect(&m_document, &DesignerDocument::changed, this, &DesignerCanvas::documentChanged);
}

void DesignerCanvas::documentChanged()
{
    const auto bands = int(m_document.report().bands.size());
    std::erase_if(m_selection, [this](ObjectRef r) { return !m_document.isValid(r); });
    // An index past the end means the current band was removed; -1 means none.
    if (m_band >= bands)
        m_band = -1;
    // The edited object is gone, so the box is closed without writing its text.
    if (m_editor && !m_document.isValid(m_edited))
        finishTextEdit(false);
    // updateGeometry and adjustSize let the enclosing layout see the new sizeHint when bands are
    // added, removed or resized.
    updateGeometry();
    adjustSize();
    update();
    emit selectionChanged();
    emit layoutChanged();
}

void DesignerCanvas::setSelection(const std::vector<ObjectRef> &selection)
{
    m_selection = selection;
    // The current band follows the first selected object, so selecting {2,0} and then {0,1} makes
    // band 2 current. An empty selection keeps the previous band.
    if (!m_selection.empty())
        m_band = m_selection.front().band;
    update();
    emit selectionChanged();
}

void DesignerCanvas::selectBand(int band)
{
    m_selection.clear();
    // May be -1 after a press outside every band, which leaves no current band.
    m_band = band;
    update();
    emit selectionChanged();
}

void DesignerCanvas::setZoom(double zoom)
{
    // Clamping first makes the equality test compare the value that would be stored; for example,
    // 10 becomes 4, and nothing happens when the zoom is already 4.
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (zoom == m_zoom)
        return;
    // The box was placed in pixels at the old zoom, so its text is committed before the scale
    // changes.
    finishTextEdit(true);
    m_zoom = zoom;
    updateGeometry();
    adjustSize();
    update();
    emit layoutChanged();
}

void DesignerCanvas::setShowGrid(bool on)
{
    m_showGrid = on;
    update();
}

void DesignerCanvas::setProblems(std::vector<FieldProblem> problems)
{
    m_problems = std::move(problems);
    update();
}

QRectF DesignerCanvas::bandRect(int band) const
{
    const Template &t = m_document.report();
    if (band < 0 || std::size_t(band) >= t.bands.size())
        return {};
    double top = t.page.marginTop * scale();
    // The loop adds each band's strip and body until it reaches `band`, which the range check
    // guarantees. For example, with marginTop 10 mm at scale 4, band 0's body starts at 40 + 16 =
    // 56 px; if band 0 is 30 mm (120 px) high, band 1's body starts at 56 + 120 + 16 = 192 px.
    for (int i = 0;; ++i) {
        top += kStripHeight;
        const double height = t.bands[std::size_t(i)].height * scale();
        if (i == band) {
            const double width
                = (t.page.paperWidth() - t.page.marginLeft - t.page.marginRight) * scale();
            return QRectF(t.page.marginLeft * scale(), top, width, height);
        }
        top += height;
    }
}

QRectF DesignerCanvas::objectRect(ObjectRef ref) const
{
    // Object geometry is in millimetres from the band's top-left, so it is scaled and offset by
    // the band body. `ref` must be valid.
    const QRectF band = bandRect(ref.band);
    const QRectF &g = m_document.object(ref).geometry;
    return QRectF(band.topLeft() + g.topLeft() * scale(), g.size() * scale());
}

QSize DesignerCanvas::sizeHint() const
{
    const Template &t = m_document.report();
    const QRectF last = bandRect(int(t.bands.size()) - 1);
    // With no bands, bandRect(-1) is a null rect, and the top margin stands in for the last band's
    // bottom.
    const double bottom = last.isNull() ? t.page.marginTop * scale() : last.bottom();
    return QSize(int(std::ceil(t.page.paperWidth() * scale())),
                 int(std::ceil(std::max(bottom + t.page.marginBottom * scale(),
                                        t.page.paperHeight() * scale()))));
}

int DesignerCanvas::bandAt(const QPointF &pos) const
{
    for (int i = 0; std::size_t(i) < m_document.report().bands.size(); ++i) {
        const QRectF body = bandRect(i);
        // The strip above the body counts as part of the band.
        if (body.adjusted(0, -kStripHeight, 0, 0).contains(pos))
            return i;
    }
    return -1;
}

ObjectRef DesignerCanvas::objectAt(const QPointF &pos) const
{
    const auto &bands = m_document.report().bands;
    // Objects are tested last to first, so the one painted on top wins. The 2-pixel slack keeps
    // thin lines hittable. A miss returns a default ObjectRef, which callers test with band < 0.
    for (int b = 0; std::size_t(b) < bands.size(); ++b)
        for (int o = int(bands[std::size_t(b)].objects.size()) - 1; o >= 0; --o)
            if (objectRect({b, o}).adjusted(-2, -2, 2, 2).contains(pos))
                return {b, o};
    return {};
}

QRectF DesignerCanvas::handleRect() const
{
    // Without exactly one selected object there is no handle, so resizing applies to one object
    // only.
    if (m_selection.size() != 1)
        return {};
    const QPointF corner = objectRect(m_selection.front()).bottomRight();
    return QRectF(corner - QPointF(kHandle / 2, kHandle / 2), QSizeF(kHandle, kHandle));
}

double DesignerCanvas::snapped(double mm) const
{
    // Rounds to the nearest grid step; with kGrid 1, 3.4 mm becomes 3 and 3.6 mm becomes 4.
    return m_snap ? std::round(mm / kGrid) * kGrid : mm;
}

QPointF DesignerCanvas::dragDelta() const
{
    // Pixels become millimetres before snapping, so the grid holds at any zoom. For example, 30 px
    // at scale 4 is 7.5 mm, which rounds to 8.
    const QPointF d = (m_mousePos - m_pressPos) / scale();
    return QPointF(snapped(d.x()), snapped(d.y()));
}

bool DesignerCanvas::hasProblem(ObjectRef ref) const
{
    return std::ranges::any_of(m_problems, [ref](const FieldProblem &p) { return p.where == ref; });
}

const FieldProblem *DesignerCanvas::problemAt(const QPointF &pos) const
{
    ObjectRef where = objectAt(pos);
    // With no object under the cursor, the band is looked up as {band, -1}, the reference band
    // problems use.
    if (where.band < 0)
        where = {bandAt(pos), -1};
    const auto found = std::ranges::find_if(
        m_problems, [where](const FieldProblem &p) { return p.where == where; });
    return found == m_problems.end() ? nullptr : &*found;
}

bool DesignerCanvas::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const ObjectRef hit = objectAt(help->pos());
    QStringList tip;
    // A problem's reason takes precedence. Otherwise the tip shows the full text when shownText
    // shortened it, plus any cut reason. Returning true keeps the default tooltip handling out,
    // and hideText clears a stale tip.
    if (const FieldProblem *problem = problemAt(help->pos())) {
        tip << problem->reason;
    } else if (hit.band >= 0) {
        const ReportObject &object = m_document.object(hit);
        const QString shown = shownText(object.text);
        if (shown != object.text)
            tip << object.text;
        const QString cut = cutReason(m_document.report().bands[std::size_t(hit.band)], object);
        if (!cut.isEmpty())
            tip << cut;
    }
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tip.join(QLatin1Char('\n')), this);
    return true;
}

void DesignerCanvas::mousePressEvent(QMouseEvent *event)
{
    finishTextEdit(true);
    if (event->button() != Qt::LeftButton)
        return;
    m_pressPos = m_mousePos = event->position();
    // The handle is tested before objects, so it wins over the object it overlaps.
    if (handleRect().contains(m_pressPos)) {
        m_drag = Drag::Resize;
        return;
    }
    const bool adding = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    const ObjectRef hit = objectAt(m_pressPos);
    if (hit.band < 0) {
        m_drag = Drag::Select;
        m_adding = adding;
        // A plain press on empty space clears the selection and selects the band under it, or
        // none. With Shift or Ctrl the selection is kept for the rubber band to add to.
        if (!adding)
            selectBand(bandAt(m_pressPos));
        return;
    }
    const auto found = std::find(m_selection.begin(), m_selection.end(), hit);
    if (adding) {
        auto selection = m_selection;
        if (found != m_selection.end())
            selection.erase(selection.begin() + (found - m_selection.begin()));
        else
            selection.push_back(hit);
        setSelection(selection);
        // A modifier click only toggles membership and starts no drag.
        m_drag = Drag::None;
        return;
    }
    // A press on an already selected object keeps the whole selection, so all of it moves
    // together.
    if (found == m_selection.end())
        setSelection({hit});
    m_drag = Drag::Move;
}

void DesignerCanvas::mouseMoveEvent(QMouseEvent *event)
{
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
    // The mode is reset before the document edit, so the repaint that edit causes draws no preview
    // offset.
    const Drag drag = std::exchange(m_drag, Drag::None);
    if (drag == Drag::Select) {
        update();
        const QRectF frame = QRectF(m_pressPos, m_mousePos).normalized();
        // A near-click leaves the band selection made on press; for example, a press at (10,10)
        // and release at (12,11) spans 2×1 px.
        if (frame.width() < kClickSlop && frame.height() < kClickSlop)
            return;
        // Objects touching the frame count, not only those inside it. Duplicates are skipped when
        // adding, and an empty result keeps the current selection.
        auto selection = m_adding ? m_selection : std::vector<ObjectRef>();
        const auto &bands = m_document.report().bands;
        for (int b = 0; std::size_t(b) < bands.size(); ++b)
            for (int o = 0; std::size_t(o) < bands[std::size_t(b)].objects.size(); ++o)
                if (frame.intersects(objectRect({b, o}))
                    && std::ranges::find(selection, ObjectRef {b, o}) == selection.end())
                    selection.push_back({b, o});
        if (!selection.empty())
            setSelection(selection);
        return;
    }
    const QPointF delta = dragDelta();
    // A movement that snaps to zero makes no document edit.
    if (delta.isNull())
        return;
    if (drag == Drag::Move) {
        m_document.moveObjects(m_selection, delta);
    } else {
        // Only the bottom-right corner moves, by the snapped delta.
        QRectF g = m_document.object(m_selection.front()).geometry;
        g.setBottomRight(g.bottomRight() + delta);
        m_document.resizeObject(m_selection.front(), g);
    }
}

void DesignerCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    const ObjectRef hit = objectAt(event->position());
    if (hit.band >= 0 && m_document.object(hit).kind == ObjectKind::Text) {
        // The release that follows the double click then makes no move.
        m_drag = Drag::None;
        setSelection({hit});
        editText(hit);
    }
}

void DesignerCanvas::keyPressEvent(QKeyEvent *event)
{
    // The step is in millimetres: 1 normally, 5 with Shift.
    const double step = event->modifiers() & Qt::ShiftModifier ? kLargeStep : kGrid;
    QPointF delta;
    switch (event->key()) {
    case Qt::Key_Left:
        delta = QPointF(-step, 0);
        break;
    case Qt::Key_Right:
        delta = QPointF(step, 0);
        break;
    case Qt::Key_Up:
        delta = QPointF(0, -step);
        break;
    case Qt::Key_Down:
        delta = QPointF(0, step);
        break;
    case Qt::Key_Escape:
        // Esc clears a selection. With nothing selected it falls through to the base class.
        if (!m_selection.empty()) {
            setSelection({});
            return;
        }
        break;
    default:
        break;
    }
    // Other keys, and arrows with no selection, go to QWidget so they propagate.
    if (delta.isNull() || m_selection.empty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    m_document.moveObjects(m_selection, delta);
}

void DesignerCanvas::editText(ObjectRef ref)
{
    finishTextEdit(true);
    if (!m_document.isValid(ref) || m_document.object(ref).kind != ObjectKind::Text)
        return;
    m_edited = ref;
    m_editor = new QPlainTextEdit(this);
    m_editor->setPlainText(m_document.object(ref).text);
    m_editor->setToolTip(tr("Ctrl+Enter keeps the text, Esc drops the edit"));
    QRect box = objectRect(ref).toAlignedRect();
    // The box covers the object but is at least 200×60 px, so small objects stay editable.
    box.setSize(box.size().expandedTo(QSize(200, 60)));
    m_editor->setGeometry(box);
    m_editor->installEventFilter(this);
    m_editor->show();
    m_editor->setFocus();
    m_editor->selectAll();
}

void DesignerCanvas::finishTextEdit(bool keep)
{
    if (!m_editor)
        return;
    // m_editor is cleared and the filter removed before hide and setFocus move the focus. A
    // FocusOut from the box then cannot re-enter this code.
    QPlainTextEdit *editor = std::exchange(m_editor, nullptr);
    editor->removeEventFilter(this);
    const QString text = editor->toPlainText();
    editor->hide();
    // deleteLater is used because this can run inside the box's own event dispatch, through
    // eventFilter.
    editor->deleteLater();
    setFocus();
    // Writes only when kept, when the object still exists and when the text changed, so an
    // unchanged edit leaves the document alone.
    if (keep && m_document.isValid(m_edited) && m_document.object(m_edited).text != text)
        m_document.changeObjects({m_edited}, [&text](ReportObject &o) { o.text = text; });
}

bool DesignerCanvas::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_editor)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        finishTextEdit(true);
    } else if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Esc and Ctrl+Enter are consumed so the box does not act on them. A plain Enter still
        // reaches the box as a line break.
        if (key->key() == Qt::Key_Escape) {
            finishTextEdit(false);
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & Qt::ControlModifier)) {
            finishTextEdit(true);
            return true;
        }
    }
    return false;
}

void DesignerCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    // Only drags carrying the field type are accepted; dragMoveEvent then narrows that to
    // positions over a band.
    if (event->mimeData()->hasFormat(kFieldMimeType))
        event->acceptProposedAction();
}

void DesignerCanvas::dragMoveEvent(QDragMoveEvent *event)
{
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
    // The drop point becomes millimetres from the band body's top-left, snapped and clamped at 0.
    // For example, a drop on the strip 8 px above the body at scale 4 gives y = -2 mm, which
    // becomes 0.
    const QPointF at = (event->position() - bandRect(band).topLeft()) / scale();
    const ObjectRef ref = m_document.dropField(
        band, field->dataSet, field->field,
        QPointF(std::max(0.0, snapped(at.x())), std::max(0.0, snapped(at.y()))));
    event->acceptProposedAction();
    setSelection({ref});
}

} // namespace report
