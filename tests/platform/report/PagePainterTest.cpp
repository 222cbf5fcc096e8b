/*
 * Checks that a page draws each text as Qt would when laying it out word-wrapped in its padded box
 * with a clip. Each TextCase becomes a one-item report, which is rendered by pageImage and
 * compared with laidOut, a plain QPainter::drawText into the same box. The same page is then
 * painted onto TextSpy, whose engine counts the text items drawn and how many had a clip set.
 * Whether any text was clipped must match the case's atBaseline flag. Finally, no ink may fall
 * outside the box once it is rounded out to whole pixels.
 */
#include "platform/report/PagePainter.h"
#include "platform/report/TextMeasure.h"

#include <QPaintEngine>
#include <QPainter>

#include <gtest/gtest.h>

using namespace report;

namespace {

// Both renderers and TextSpy's resolution metrics use this, so the painted and expected images
// share one pixel grid; millimetres become pixels by kDpi / 25.4, so 10 mm is about 118.1 px.
constexpr double kDpi = 300;

struct TextCase
{
    const char *name;
    const char *text;
    double fontSize;
    double width; // of the box; all boxes are 5 mm high
    HAlign hAlign;
    VAlign vAlign;
    bool atBaseline; // drawn straight at its baseline, without a clip
};

// Builds a report with a single style at index 0 and one page holding one item, placed at the
// box's millimetre coordinates.
PreparedReport onePage(const TextCase &c, const QRectF &box)
{
    PreparedReport report;
    TextStyle style;
    style.font.size = c.fontSize;
    style.hAlign = c.hAlign;
    style.vAlign = c.vAlign;
    report.styles.push_back(style);
    PageItem item;
    item.x = float(box.x());
    item.y = float(box.y());
    item.width = float(box.width());
    item.height = float(box.height());
    item.text = QString::fromUtf8(c.text);
    report.pages.emplace_back().items.push_back(item);
    return report;
}

// The text laid out in its box and clipped to it, as Qt draws a text into a rectangle.
QImage laidOut(const PreparedReport &report, const QRectF &box)
{
    QImage image = pageImage(report, 0, kDpi); // for its size and resolution
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const TextStyle &style = report.styles.front();
    painter.setFont(fontOf(style.font));
    painter.setPen(QPen(Qt::black, 0));
    // There are 25.4 mm to the inch, so `scale` is pixels per millimetre.
    const double scale = kDpi / 25.4;
    const double pad = kTextPadding;
    // The padding comes off every side, so the width and height each shrink by twice kTextPadding
    // before scaling.
    const QRectF inside((box.x() + pad) * scale, (box.y() + pad) * scale,
                        (box.width() - 2 * pad) * scale, (box.height() - 2 * pad) * scale);
    // The alignment flags are combined with word wrap, so a text too wide for its box breaks onto
    // further lines as the painter is expected to do.
    painter.drawText(inside, int(qtAlignment(style.hAlign, style.vAlign)) | Qt::TextWordWrap,
                     report.pages[0].items.front().text);
    return image;
}

// Pixels of `a` and `b` that differ by more than a shade of antialiasing.
int differingPixels(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            // A gap of more than 16 grey levels counts as a real difference; smaller gaps are put
            // down to antialiasing.
            if (std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 16)
                ++count;
        }
    }
    return count;
}

// Counts every pixel that is not pure white and lies outside `box`; the caller passes the box
// rounded outwards, so antialiased pixels on its border are still inside.
int inkOutside(const QImage &image, const QRect &box)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!box.contains(x, y) && qGray(image.pixel(x, y)) < 255)
                ++count;
        }
    }
    return count;
}

// A device that only notes whether each text is drawn with a clip.
class TextSpy : public QPaintDevice
{
public:
    // paintEngine() is const but must return a writable engine, which is why m_engine is mutable.
    QPaintEngine *paintEngine() const override { return &m_engine; }
    int clippedTexts() const { return m_engine.clipped; }
    int texts() const { return m_engine.texts; }

protected:
    // 2480 by 3508 pixels is A4 (210 by 297 mm) at 300 dpi; every metric not listed, the
    // resolutions among them, reports kDpi.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 2480;
        case PdmHeight:
            return 3508;
        case PdmWidthMM:
            return 210;
        case PdmHeightMM:
            return 297;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return int(kDpi);
        }
    }

private:
    struct Engine : QPaintEngine
    {
        // Every call other than drawTextItem is ignored, since only the text items matter here.
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override { }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
        void drawTextItem(const QPointF &, const QTextItem &) override
        {
            ++texts;
            // The painter's clip is read at the moment each text item is drawn, so a clip set only
            // around some texts still counts for those texts.
            clipped += painter()->hasClipping() ? 1 : 0;
        }
        Type type() const override { return User; }
        int texts = 0;
        int clipped = 0;
    };
    mutable Engine m_engine;
};

class PagePainterTest : public ::testing::TestWithParam<TextCase>
{
};

} // namespace

// A page shows each text as if it were laid out in its box and clipped to it, whether it is
// drawn straight at its baseline (one line whose letters fit) or not (too wide, too tall).
TEST_P(PagePainterTest, TextLooksAsLaidOutInItsBox)
{
    const TextCase &c = GetParam();
    // Every box starts 10 mm in from the page's corner and is 5 mm high; only its width varies by
    // case.
    const QRectF box(10, 10, c.width, 5);
    const PreparedReport report = onePage(c, box);
    const QImage painted = pageImage(report, 0, kDpi);
    const QImage expected = laidOut(report, box);
    // Up to two stray pixels are allowed between the page's own rendering and Qt's layout.
    EXPECT_LE(differingPixels(painted, expected), 2);
    TextSpy spy;
    QPainter painter(&spy);
    PageFonts fonts;
    paintPage(painter, report, 0, kDpi, fonts);
    painter.end();
    ASSERT_GT(spy.texts(), 0);
    // A case drawn at its baseline must draw no text with a clip; every other case must clip at
    // least one text item.
    EXPECT_EQ(spy.clippedTexts() == 0, c.atBaseline);
    const double scale = kDpi / 25.4;
    // toAlignedRect rounds outwards to whole pixels, so edge pixels that are partly covered belong
    // to the box.
    const QRect outer
        = QRectF(box.x() * scale, box.y() * scale, box.width() * scale, box.height() * scale)
              .toAlignedRect();
    EXPECT_EQ(inkOutside(painted, outer), 0);
}

// Each case's `name` becomes the test's name, via the last argument.
INSTANTIATE_TEST_SUITE_P(
    Texts, PagePainterTest,
    ::testing::Values(
        TextCase {"FitsTop", "Maths R1", 10, 40, HAlign::Left, VAlign::Top, true},
        TextCase {"FitsCentre", "Nine 12", 10, 40, HAlign::Center, VAlign::Center, true},
        TextCase {"FitsBottom", "Right gq", 10, 40, HAlign::Right, VAlign::Bottom, true},
        TextCase {"AccentsReachTheTop", "Éé Å", 10, 40, HAlign::Left, VAlign::Center, false},
        TextCase {"TooWideWraps", "A name long enough to wrap in its box", 10, 30, HAlign::Left,
                  VAlign::Top, false},
        TextCase {"TooTallClips", "Big gy", 16, 40, HAlign::Left, VAlign::Center, false},
        TextCase {"OtherScript", "日本語", 10, 40, HAlign::Left, VAlign::Top, false}),
    [](const auto &info) { return std::string(info.param.name); });
