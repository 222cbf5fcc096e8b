#pragma once

#include <QRectF>

class QPainter;

namespace widgets {

class PlannerItem;
class PlannerWidget;

// Where the parts of a planner lie inside a frame, and the painting of them. The widget paints
// through it on screen (scrolled) and the print-out on paper (unscrolled, every shown row), so
// both show the same picture; the widget's mouse handling asks it where items and cells are.
// The print-out may give its rows another height than the widget's, to fill the paper.
class PlannerPainter
{
public:
    PlannerPainter(const PlannerWidget &planner, const QRectF &frame, double scrollY,
                   double rowHeight);

    double bodyTop() const;
    double positionWidth() const;
    double positionLeft(int position) const;
    // Top of a cell; the cell below the last row gives the bottom of the body.
    double cellTop(int cell) const;
    double timeY(int msecsSinceMidnight) const;
    // The cell and position under a point, held inside the shown rows and the positions.
    int cellAt(double y) const;
    int positionAt(double x) const;
    // Needs the planner's layout to be current.
    QRectF itemRect(const PlannerItem &item) const;
    QRectF cellsRect(int position, int begin, int end) const;

    void paint(QPainter &painter, const QRectF &exposed) const;

private:
    void paintBody(QPainter &painter, const QRectF &exposed) const;
    void paintItems(QPainter &painter, const QRectF &exposed) const;
    void paintItem(QPainter &painter, const PlannerItem &item, const QRectF &rect) const;
    void paintHeader(QPainter &painter) const;

    const PlannerWidget &m_planner;
    QRectF m_frame;
    double m_scrollY;
    double m_rowHeight;
};

} // namespace widgets
