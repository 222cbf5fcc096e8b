#include "platform/report/PagePainter.h"

#include "platform/report/TextMeasure.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QValueAxis>

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace report {
namespace {

QPen framePen(const Frame &frame, double scale)
{
    QPen pen(frame.color);
    pen.setWidthF(std::max(1.0, frame.width * scale));
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

// The sides of a frame, as lines.
void addFrame(std::vector<QLineF> &lines, const QRectF &r, const Frame &frame)
{
    if (frame.left)
        lines.emplace_back(r.topLeft(), r.bottomLeft());
    if (frame.top)
        lines.emplace_back(r.topLeft(), r.topRight());
    if (frame.right)
        lines.emplace_back(r.topRight(), r.bottomRight());
    if (frame.bottom)
        lines.emplace_back(r.bottomLeft(), r.bottomRight());
}

// A style's font on the painter's device, with the sizes of the printable Latin-1 characters
// measured as they are first met.
struct PageFont
{
    PageFont(const QFont &f, QPaintDevice *device) : font(f), metrics(f, device) { }

    struct Sizes
    {
        double above = 0; // how far the ink reaches above the baseline
        double below = 0; // and below it
        double advance = 0; // the sum of the characters' advances, before kerning
    };

    // The sizes of `text`; false when it has a character that is not printable Latin-1.
    bool sizesOf(const QString &text, Sizes &sizes)
    {
        sizes = {};
        for (const QChar c : text) {
            const char16_t code = c.unicode();
            if (code < 0x20 || (code >= 0x7f && code < 0xa0) || code == 0xad || code > 0xff)
                return false;
            CharSizes &known = chars[code];
            if (!known.measured) {
                const QRectF ink = metrics.boundingRect(c);
                known = {float(-ink.top()), float(ink.bottom()),
                         float(metrics.horizontalAdvance(c)), true};
            }
            sizes.above = std::max(sizes.above, double(known.above));
            sizes.below = std::max(sizes.below, double(known.below));
            sizes.advance += known.advance;
        }
        return true;
    }

    QFont font;
    QFontMetricsF metrics;

private:
    struct CharSizes
    {
        float above = 0;
        float below = 0;
        float advance = 0;
        bool measured = false;
    };
    std::array<CharSizes, 256> chars {};
};

// Most texts are one line that fits its box: they are drawn at their baseline, which is much
// cheaper than laying them out and clipping them, and looks the same. That holds also for a
// line taller than its box as long as the ink of its characters stays inside the box, which is
// the common case of a font whose line height includes some space above and below the letters.
// The baseline's start, or nothing when the text must be laid out.
std::optional<QPointF> baselineStart(const QRectF &box, const TextStyle &style, PageFont &font,
                                     const QString &text, double scale)
{
    const QFontMetricsF &metrics = font.metrics;
    PageFont::Sizes sizes;
    const bool oneLine = !text.contains(QLatin1Char('\n')) && style.hAlign != HAlign::Justify;
    if (!oneLine)
        return std::nullopt;
    const bool measured = font.sizesOf(text, sizes);
    // Kerning changes a line's width by far less than a tenth, so a left-aligned text that
    // narrow needs no exact width.
    const bool narrow
        = measured && style.hAlign == HAlign::Left && sizes.advance <= 0.9 * box.width();
    const double width = narrow ? 0 : metrics.horizontalAdvance(text);
    if (width > box.width())
        return std::nullopt;
    double x = box.left();
    if (style.hAlign == HAlign::Center)
        x = box.center().x() - width / 2;
    else if (style.hAlign == HAlign::Right)
        x = box.right() - width;
    double y = box.top() + metrics.ascent();
    if (style.vAlign == VAlign::Center)
        y = box.center().y() - metrics.height() / 2 + metrics.ascent();
    else if (style.vAlign == VAlign::Bottom)
        y = box.bottom() - metrics.descent();
    // Ink reaching less than a fifth of the padding past the inset, such as the tails of
    // 10-point letters in a 5 mm box, stays well inside the object's box.
    const double slack = kTextPadding / 5 * scale;
    if (metrics.height() <= box.height() || !style.clip
        || (measured && y - sizes.above >= box.top() - slack
            && y + sizes.below <= box.bottom() + slack))
        return QPointF(x, y);
    return std::nullopt;
}

// A text that needs more than its baseline is drawn in the lines the measure breaks it into
// (at word boundaries, and inside a word too long for a line) at the places the measure gives
// them, so that it takes on every device the room the layout gave it. `scale` is device pixels
// per millimetre.
void paintLines(QPainter &painter, const QRectF &box, const TextStyle &style, const QString &text,
                double scale)
{
    const std::vector<TextLine> lines = layoutLines(style, box.width() / scale, text);
    if (lines.empty())
        return;
    const double height = (lines.back().top + lines.back().height) * scale;
    double top = box.top();
    if (style.vAlign == VAlign::Center)
        top += (box.height() - height) / 2;
    else if (style.vAlign == VAlign::Bottom)
        top += box.height() - height;
    if (style.clip) {
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
    }
    const int align = int(qtAlignment(style.hAlign, VAlign::Top) & Qt::AlignHorizontal_Mask);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TextLine &line = lines[i];
        QString piece = text.mid(line.start, line.length);
        const bool paragraphEnds = i + 1 == lines.size() || piece.endsWith(QLatin1Char('\n'));
        if (piece.endsWith(QLatin1Char('\n')))
            piece.chop(1);
        int flags = align | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
        // Justified lines fill their width, all but the last of a paragraph.
        if (style.hAlign == HAlign::Justify && !paragraphEnds)
            flags |= Qt::TextJustificationForced;
        painter.drawText(
            QRectF(box.left(), top + line.top * scale, box.width(), line.height * scale), flags,
            piece);
    }
    if (style.clip)
        painter.restore();
}

void paintText(QPainter &painter, const QRectF &box, const TextStyle &style, PageFont &font,
               const QString &text, double scale)
{
    if (const std::optional<QPointF> start = baselineStart(box, style, font, text, scale))
        painter.drawText(*start, text);
    else
        paintLines(painter, box, style, text, scale);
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

struct PageFonts::Fonts
{
    std::vector<std::optional<PageFont>> byStyle;
};

PageFonts::PageFonts() : m_fonts(std::make_unique<Fonts>()) { }

PageFonts::~PageFonts() = default;

Qt::Alignment qtAlignment(HAlign h, VAlign v)
{
    Qt::Alignment a;
    switch (h) {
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
    switch (v) {
    case VAlign::Top:
        return a | Qt::AlignTop;
    case VAlign::Center:
        return a | Qt::AlignVCenter;
    case VAlign::Bottom:
        return a | Qt::AlignBottom;
    }
    return a;
}

void paintPage(QPainter &painter, const PreparedReport &report, int index, double dpi,
               PageFonts &pageFonts)
{
    const double scale = dpi / 25.4;
    const PreparedPage &page = report.pages.at(std::size_t(index));
    // Fonts are made once per style, not once per text; pens and fonts are set only when they
    // change, and frames come last, so a PDF holds few state changes.
    std::vector<std::optional<PageFont>> &fonts = pageFonts.m_fonts->byStyle;
    fonts.resize(report.styles.size());
    std::uint32_t fontStyle = std::uint32_t(-1);
    QColor textColor;
    painter.save();
    for (const PageItem &item : page.items) {
        const TextStyle &style = report.styles.at(item.style);
        const QRectF r(item.x * scale, item.y * scale, item.width * scale, item.height * scale);
        switch (item.kind) {
        case ItemKind::Text: {
            if (style.fill.isValid())
                painter.fillRect(r, style.fill);
            if (item.text.isEmpty())
                break;
            auto &font = fonts[item.style];
            if (!font) {
                font.emplace(fontOf(style.font), painter.device());
            }
            if (fontStyle != item.style
                && (fontStyle == std::uint32_t(-1) || report.styles[fontStyle].font != style.font))
                painter.setFont(font->font);
            fontStyle = item.style;
            if (textColor != style.textColor || painter.pen().widthF() != 0) {
                textColor = style.textColor;
                painter.setPen(QPen(textColor, 0));
            }
            const double pad = kTextPadding * scale;
            paintText(painter, r.adjusted(pad, pad, -pad, -pad), style, *font, item.text, scale);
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
            break;
        case ItemKind::Chart:
            if (item.resource >= 0)
                paintChart(painter, r, report.charts.at(std::size_t(item.resource)));
            break;
        }
    }
    // Frames of one pen are drawn together, as one path.
    std::vector<QLineF> lines;
    const Frame *penFrame = nullptr;
    const auto drawLines = [&] {
        if (!lines.empty()) {
            painter.setPen(framePen(*penFrame, scale));
            painter.drawLines(lines.data(), int(lines.size()));
            lines.clear();
        }
    };
    for (const PageItem &item : page.items) {
        const Frame &frame = report.styles.at(item.style).frame;
        if (item.kind == ItemKind::Line || item.kind == ItemKind::Rectangle || !frame.any())
            continue;
        if (penFrame && (penFrame->color != frame.color || penFrame->width != frame.width))
            drawLines();
        penFrame = &frame;
        addFrame(lines,
                 QRectF(item.x * scale, item.y * scale, item.width * scale, item.height * scale),
                 frame);
    }
    drawLines();
    painter.restore();
}

bool printsWhole(const TextStyle &style, const QSizeF &size, const QString &text)
{
    if (text.isEmpty() || !style.clip)
        return true;
    // Less than a hundredth of a millimetre is rounding, not a cut.
    constexpr double tolerance = 0.01;
    const QSizeF inside(size.width() - 2 * kTextPadding, size.height() - 2 * kTextPadding);
    const double scale = kMeasureDpi / 25.4;
    PageFont font(fontOf(style.font), &measureDevice());
    if (baselineStart(QRectF(QPointF(), inside * scale), style, font, text, scale))
        return true;
    const std::vector<TextLine> lines = layoutLines(style, inside.width(), text);
    return lines.empty()
        || (lines.back().top + lines.back().height <= inside.height() + tolerance
            && std::all_of(lines.begin(), lines.end(), [&](const TextLine &line) {
                   return line.width <= inside.width() + tolerance;
               }));
}

void paintTextBox(QPainter &painter, const QRectF &box, const TextStyle &style, const QString &text,
                  double dpi)
{
    if (text.isEmpty())
        return;
    painter.save();
    // The device sizes fonts by its own resolution: the size is scaled to come out at `dpi`.
    QFont sized = fontOf(style.font);
    sized.setPointSizeF(style.font.size * dpi / painter.device()->logicalDpiY());
    PageFont font(sized, painter.device());
    painter.setFont(font.font);
    painter.setPen(QPen(style.textColor, 0));
    const double pad = kTextPadding * dpi / 25.4;
    paintText(painter, box.adjusted(pad, pad, -pad, -pad), style, font, text, dpi / 25.4);
    painter.restore();
}

double pictureBytes(const PageSetup &page, double dpi)
{
    const double scale = dpi / 25.4;
    return std::ceil(page.paperWidth() * scale) * std::ceil(page.paperHeight() * scale) * 4;
}

double boundedPictureDpi(const PageSetup &page, double dpi)
{
    const double bytes = pictureBytes(page, dpi);
    // The bytes grow with the square of the resolution; the margin covers the rounding up.
    return bytes > kMaxPictureBytes ? dpi * std::sqrt(kMaxPictureBytes / bytes) * 0.99 : dpi;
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
    PageFonts fonts;
    paintPage(painter, report, index, dpi, fonts);
    if (mark.isValid())
        painter.fillRect(
            QRectF(mark.x() * scale, mark.y() * scale, mark.width() * scale, mark.height() * scale),
            QColor(255, 200, 0, 90));
    return image;
}

} // namespace report
