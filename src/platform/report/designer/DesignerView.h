#pragma once

#include <QScrollArea>

// The designer's canvas in a scroll area with a ruler above and one on the left, both in
// millimetres from the origin of the bands' objects (the vertical one restarts at each band).
// The zoom may follow the window: page width fits the page's width, whole page the whole
// page, and a chosen percentage stays as it is.
namespace report {

class DesignerCanvas;

class DesignerView : public QScrollArea
{
    Q_OBJECT

public:
    enum class Fit { None, PageWidth, WholePage };

    // The breadth of a ruler in pixels.
    static constexpr int kRulerSize = 22;

    explicit DesignerView(DesignerCanvas *canvas, QWidget *parent = nullptr);

    Fit fit() const { return m_fit; }
    // A fixed zoom; 1 is 100 %.
    void setZoom(double zoom);
    void setFit(Fit fit);
    QWidget *horizontalRuler() const { return m_top; }
    QWidget *verticalRuler() const { return m_left; }

signals:
    void zoomChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void applyFit();
    void updateRulers();

    DesignerCanvas *m_canvas;
    QWidget *m_top;
    QWidget *m_left;
    Fit m_fit = Fit::None;
};

} // namespace report
