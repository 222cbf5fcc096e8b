#include "platform/report/PagePainter.h"

#include "platform/report/TextMeasure.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QValueAxis>

#include <cmath>

namespace report {
namespace {

Qt::Alignment alignmentOf(const TextStyle &style)
{
    Qt::Alignment a;
    switch (style.hAlign) {
    case HAlign::Left:
        a = Qt::AlignLeft;
        break;
    case HAlign::Center:
        a = Qt::AlignHCenter;
        break;
    case HAlign::Right:
        a = Qt::AlignRight;
        break;
    case HAlign::Justify:
        a = Qt::AlignJustify;
        break;
    }
    switch (style.vAlign) {
    case VAlign::Top:
        return a | Qt::AlignTop;
    case VAlign::Center:
        return a | Qt::AlignVCenter;
    case VAlign::Bottom:
        return a | Qt::AlignBottom;
    }
    return a;
}

QPen framePen(const Frame &frame, double scale)
{
    QPen pen(frame.color);
    pen.setWidthF(std::max(1.0, frame.width * scale));
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

void paintFrame(QPainter &painter, const QRectF &r, const Frame &frame, double scale)
{
    if (!frame.any())
        return;
    painter.setPen(framePen(frame, scale));
    if (frame.left)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (frame.top)
        painter.drawLine(r.topLeft(), r.topRight());
    if (frame.right)
        painter.drawLine(r.topRight(), r.bottomRight());
    if (frame.bottom)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
}

void paintChart(QPainter &painter, const QRectF &r, const ChartData &data)
{
    QChart chart;
    chart.setTitle(data.spec.title);
    chart.legend()->setVisible(data.spec.kind == ChartKind::Pie);
    chart.setAnimationOptions(QChart::NoAnimation);
    if (data.spec.kind == ChartKind::Pie) {
        auto *series = new QPieSeries;
        for (std::size_t k = 0; k < data.values.size(); ++k)
            series->append(data.labels.value(qsizetype(k)), data.values[k]);
        chart.addSeries(series);
    } else {
        auto *xAxis = new QBarCategoryAxis;
        xAxis->append(data.labels);
        auto *yAxis = new QValueAxis;
        chart.addAxis(xAxis, Qt::AlignBottom);
        chart.addAxis(yAxis, Qt::AlignLeft);
        QAbstractSeries *series = nullptr;
        double top = 0;
        for (double v : data.values)
            top = std::max(top, v);
        yAxis->setRange(0, top > 0 ? top : 1);
        if (data.spec.kind == ChartKind::Bar) {
            auto *set = new QBarSet(data.spec.valueField);
            for (double v : data.values)
                *set << v;
            auto *bars = new QBarSeries;
            bars->append(set);
            series = bars;
        } else {
            auto *line = new QLineSeries;
            for (std::size_t k = 0; k < data.values.size(); ++k)
                line->append(double(k) + 0.5, data.values[k]);
            series = line;
        }
        chart.addSeries(series);
        series->attachAxis(xAxis);
        series->attachAxis(yAxis);
    }
    QGraphicsScene scene;
    scene.addItem(&chart);
    chart.setGeometry(QRectF(QPointF(0, 0), r.size()));
    scene.render(&painter, r, QRectF(QPointF(0, 0), r.size()));
    scene.removeItem(&chart);
}

} // namespace

void paintPage(QPainter &painter, const PreparedReport &report, int index, double dpi)
{
    const double scale = dpi / 25.4;
    const PreparedPage &page = report.pages.at(std::size_t(index));
    painter.save();
    for (const PageItem &item : page.items) {
        const TextStyle &style = report.styles.at(item.style);
        const QRectF r(item.x * scale, item.y * scale, item.width * scale, item.height * scale);
        switch (item.kind) {
        case ItemKind::Text: {
            if (style.fill.isValid())
                painter.fillRect(r, style.fill);
            if (!item.text.isEmpty()) {
                painter.setFont(fontOf(style.font));
                painter.setPen(style.textColor);
                const double pad = kTextPadding * scale;
                int flags = int(alignmentOf(style));
                if (style.wordWrap)
                    flags |= Qt::TextWordWrap;
                if (!style.clip)
                    flags |= Qt::TextDontClip;
                painter.drawText(r.adjusted(pad, pad, -pad, -pad), flags, item.text);
            }
            paintFrame(painter, r, style.frame, scale);
            break;
        }
        case ItemKind::Line:
            painter.setPen(framePen(style.frame, scale));
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        case ItemKind::Rectangle:
            painter.setPen(framePen(style.frame, scale));
            painter.setBrush(style.fill.isValid() ? QBrush(style.fill) : QBrush());
            painter.drawRect(r);
            painter.setBrush(QBrush());
            break;
        case ItemKind::Picture:
            if (item.resource >= 0) {
                const QImage &image = report.pictures.at(std::size_t(item.resource));
                const QSizeF size = style.keepAspect
                    ? QSizeF(image.size()).scaled(r.size(), Qt::KeepAspectRatio)
                    : r.size();
                painter.drawImage(QRectF(r.topLeft(), size), image);
            }
            paintFrame(painter, r, style.frame, scale);
            break;
        case ItemKind::Chart:
            if (item.resource >= 0)
                paintChart(painter, r, report.charts.at(std::size_t(item.resource)));
            paintFrame(painter, r, style.frame, scale);
            break;
        }
    }
    painter.restore();
}

QImage pageImage(const PreparedReport &report, int index, double dpi, const QRectF &mark)
{
    const double scale = dpi / 25.4;
    QImage image(int(std::ceil(report.page.paperWidth() * scale)),
                 int(std::ceil(report.page.paperHeight() * scale)), QImage::Format_RGB32);
    const int dotsPerMeter = int(dpi / 0.0254 + 0.5);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintPage(painter, report, index, dpi);
    if (mark.isValid())
        painter.fillRect(
            QRectF(mark.x() * scale, mark.y() * scale, mark.width() * scale, mark.height() * scale),
            QColor(255, 200, 0, 90));
    return image;
}

} // namespace report
