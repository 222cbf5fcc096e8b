#pragma once

#include "platform/report/DesignerDocument.h"

#include <QWidget>

#include <vector>

// The designer's page: the bands one below the other, each under a strip with its name, and the
// objects on them. Objects are selected with a click (Ctrl adds or removes one), moved by
// dragging and resized by the handle at the bottom right of a single selected object; a field
// dropped from the data tree becomes a text on the band under it. A drag is one edit of the
// document when the mouse is released.
namespace report {

class DesignerCanvas : public QWidget
{
    Q_OBJECT

public:
    // Screen pixels per millimetre of the page.
    static constexpr double kScale = 4;
    // Moves, sizes and dropped fields snap to this many millimetres.
    static constexpr double kGrid = 0.5;
    // The height of the strip above each band, in pixels.
    static constexpr int kStripHeight = 16;

    explicit DesignerCanvas(DesignerDocument &document, QWidget *parent = nullptr);

    const std::vector<ObjectRef> &selection() const { return m_selection; }
    // The band of the selected objects, or the band last clicked; -1 for none.
    int currentBand() const { return m_band; }
    void setSelection(const std::vector<ObjectRef> &selection);
    void selectBand(int band);

    // Where a band's objects are drawn, in pixels; empty for a band that does not exist.
    QRectF bandRect(int band) const;
    QRectF objectRect(ObjectRef ref) const;

    QSize sizeHint() const override;

signals:
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    enum class Drag { None, Move, Resize };

    void documentChanged();
    // The band whose strip or body holds `pos`; -1 for none.
    int bandAt(const QPointF &pos) const;
    ObjectRef objectAt(const QPointF &pos) const;
    QRectF handleRect() const;
    // The drag's distance in millimetres, on the grid.
    QPointF dragDelta() const;
    void paintObject(QPainter &painter, const ReportObject &object, const QRectF &rect) const;

    DesignerDocument &m_document;
    std::vector<ObjectRef> m_selection;
    int m_band = -1;
    Drag m_drag = Drag::None;
    QPointF m_pressPos;
    QPointF m_mousePos;
};

} // namespace report
