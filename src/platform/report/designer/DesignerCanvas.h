#pragma once

#include "platform/report/designer/DesignerDocument.h"
#include "platform/report/designer/DesignerFieldCheck.h"

#include <QWidget>

#include <vector>

class QPlainTextEdit;

// The designer's page: the bands one below the other, each under a strip with its name, and the
// objects on them over a grid of dots. Objects are selected with a click (Shift or Ctrl adds or
// removes one) or by dragging a frame around them from an empty place, moved by dragging or by
// the arrow keys (Shift for larger steps) and resized by the handle at the bottom right of a
// single selected object; a double click edits a text in place; a field dropped from the data
// tree becomes a text on the band under it. Each drag, key press or text edit is one edit of the
// document. Texts are drawn as the page prints them. Objects that read a field or data set the
// host does not offer are drawn in red, and texts that the paper would cut get an orange corner,
// each with the reason as their tooltip; an empty page says how to begin.
namespace report {

class DesignerCanvas : public QWidget
{
    Q_OBJECT

public:
    // Screen pixels per millimetre of the page at 100 %.
    static constexpr double kScale = 4;
    // Moves, sizes, dropped fields and the arrow keys snap to this many millimetres.
    static constexpr double kGrid = 1;
    // The step of Shift with an arrow key, in millimetres.
    static constexpr double kLargeStep = 5;
    static constexpr double kMinZoom = 0.25;
    static constexpr double kMaxZoom = 4;
    // The height of the strip above each band, in pixels.
    static constexpr int kStripHeight = 16;

    explicit DesignerCanvas(DesignerDocument &document, QWidget *parent = nullptr);

    const std::vector<ObjectRef> &selection() const { return m_selection; }
    // The band of the selected objects, or the band last clicked; -1 for none.
    int currentBand() const { return m_band; }
    void setSelection(const std::vector<ObjectRef> &selection);
    void selectBand(int band);

    // 1 is 100 %; kept between kMinZoom and kMaxZoom.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // Screen pixels per millimetre at the current zoom.
    double scale() const { return kScale * m_zoom; }
    bool snapsToGrid() const { return m_snap; }
    void setSnapToGrid(bool on) { m_snap = on; }
    bool showsGrid() const { return m_showGrid; }
    void setShowGrid(bool on);

    void setProblems(std::vector<FieldProblem> problems);
    const std::vector<FieldProblem> &problems() const { return m_problems; }

    const DesignerDocument &document() const { return m_document; }
    // The left edge of the bands, in pixels.
    double bandLeft() const { return m_document.report().page.marginLeft * scale(); }
    // Where a band's objects are drawn, in pixels; empty for a band that does not exist.
    QRectF bandRect(int band) const;
    QRectF objectRect(ObjectRef ref) const;

    // Edits the text object's text in place; Ctrl+Enter or leaving the box keeps the edit, Esc
    // drops it.
    void editText(ObjectRef ref);
    // The box of the text being edited; null when none is.
    QPlainTextEdit *textEditor() const { return m_editor; }

    QSize sizeHint() const override;

    // A text as the page shows it: each field of a data set as [Field], without the data set's
    // name, so that narrow boxes still tell their fields apart.
    static QString shownText(const QString &text);

signals:
    void selectionChanged();
    // The zoom or the size of what is drawn changed.
    void layoutChanged();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    enum class Drag { None, Move, Resize, Select };

    void documentChanged();
    // The band whose strip or body holds `pos`; -1 for none.
    int bandAt(const QPointF &pos) const;
    ObjectRef objectAt(const QPointF &pos) const;
    QRectF handleRect() const;
    // Millimetres on the grid when snapping is on.
    double snapped(double mm) const;
    // The drag's distance in millimetres, on the grid.
    QPointF dragDelta() const;
    const FieldProblem *problemAt(const QPointF &pos) const;
    bool hasProblem(ObjectRef ref) const;
    void finishTextEdit(bool keep);
    void paintGrid(QPainter &painter, const QRectF &body) const;
    void paintObject(QPainter &painter, const ReportObject &object, const QRectF &rect) const;
    void paintCutMark(QPainter &painter, const QRectF &rect) const;

    DesignerDocument &m_document;
    std::vector<ObjectRef> m_selection;
    int m_band = -1;
    double m_zoom = 1;
    bool m_snap = true;
    bool m_showGrid = true;
    std::vector<FieldProblem> m_problems;
    Drag m_drag = Drag::None;
    bool m_adding = false; // the rubber band adds to the selection
    QPointF m_pressPos;
    QPointF m_mousePos;
    QPlainTextEdit *m_editor = nullptr;
    ObjectRef m_edited;
};

} // namespace report
