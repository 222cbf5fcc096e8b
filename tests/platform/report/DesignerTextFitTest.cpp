/*
 * Checks that the designer canvas places text where the printed page places it, and that cutReason
 * names exactly the texts the paper would cut. The first test draws one text on a canvas and on a
 * page image at the same pixel density and compares the boxes around their dark pixels. The second
 * paints a text with and without clipping through painted and counts any difference as a cut. It
 * compares that with cutReason only for plain texts off data bands.
 */
#include "ReportFixture.h"

#include "platform/report/PagePainter.h"
#include "platform/report/Report.h"
#include "platform/report/TextMeasure.h"
#include "platform/report/designer/DesignerCanvas.h"
#include "platform/report/designer/DesignerTextFit.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace report;
using namespace reporttest;

namespace {

// The box around the dark pixels of `image` within `area`, relative to the area's top left.
QRect ink(const QImage &image, const QRect &area)
{
    // Every pixel darker than a grey of 100 is joined into found; an area with no such pixel
    // leaves found empty.
    QRect found;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                found |= QRect(x - area.left(), y - area.top(), 1, 1);
    return found;
}

struct Drawn
{
    const char *what;
    double pointSize;
    QRectF box; // millimetres on its band
    QString text;
    HAlign hAlign;
    VAlign vAlign;
};

} // namespace

// The canvas at 100 % draws 4 pixels to the millimetre; the page drawn at the same resolution
// shows each text's ink at the same place in its box, cut where the paper cuts it.
TEST(DesignerTextFitTest, TheCanvasDrawsTextsAsThePagePrintsThem)
{
    // A 16-pt title, about 5.6 mm of type, in a 5 mm box; a wrapped, centred text; and a
    // right-aligned number at the bottom of its box.
    const std::vector<Drawn> cases {
        {"16-pt title in a 5 mm box",
         16,
         {0, 0, 120, 5},
         "Class List",
         HAlign::Left,
         VAlign::Center},
        {"wrapped text",
         10,
         {10, 2, 30, 12},
         "Physical Education 10B",
         HAlign::Center,
         VAlign::Top},
        {"right-aligned number", 9, {50, 1, 15, 5}, "1250", HAlign::Right, VAlign::Bottom},
    };
    for (const Drawn &c : cases) {
        SCOPED_TRACE(c.what);
        // One template feeds both the designer document, through setPage, setBandProperties and
        // setObject, and the report run, so both draw the same settings.
        Template t = smallPage();
        t.page.width = 150;
        ReportObject o = text("Memo1", c.box.x(), c.box.y(), c.box.width(), c.box.height(), c.text);
        o.font.size = c.pointSize;
        o.hAlign = c.hAlign;
        o.vAlign = c.vAlign;
        t.bands.push_back(band(BandKind::ReportTitle, "ReportTitle1", 20, {o}));

        DesignerDocument document;
        document.setPage(t.page);
        const int title = document.addBand(BandKind::ReportTitle);
        document.setBandProperties(title, t.bands[0]);
        // setObject replaces the new object's defaults with the full object from the template; the
        // ASSERT stops the case if it is refused.
        ASSERT_TRUE(document.setObject(document.addObject(title, ObjectKind::Text, c.box),
                                       t.bands[0].objects[0]));
        DesignerCanvas canvas(document);
        // Grid off, so no grid mark falls inside the measured area as ink.
        canvas.setShowGrid(false);
        canvas.resize(canvas.sizeHint());
        const QImage drawn = canvas.grab().toImage();
        const QRect onCanvas = canvas.objectRect({0, 0}).toRect();

        Report r;
        r.setTemplate(t);
        const PreparedReport prepared = r.prepare();
        const double scale = DesignerCanvas::kScale;
        // pageImage takes dots per inch. kScale pixels per millimetre times 25.4 gives the
        // canvas's density, for example 4 px/mm gives 101.6 dpi.
        const QImage printed = pageImage(prepared, 0, scale * 25.4);
        // The first item of the first page is the one text placed; its millimetre box times kScale
        // gives its pixel box on the page image.
        const PageItem item = prepared.pages[0].items.front();
        const QRect onPage
            = QRectF(item.x * scale, item.y * scale, item.width * scale, item.height * scale)
                  .toRect();

        // Both areas shrink by one pixel on every side, so anything drawn on the box's edge is not
        // counted as ink.
        const QRect canvasInk = ink(drawn, onCanvas.adjusted(1, 1, -1, -1));
        const QRect pageInk = ink(printed, onPage.adjusted(1, 1, -1, -1));
        ASSERT_FALSE(pageInk.isEmpty());
        // Each edge of the ink may differ by one pixel, to allow for rounding between the two
        // paths.
        EXPECT_LE(std::abs(canvasInk.left() - pageInk.left()), 1);
        EXPECT_LE(std::abs(canvasInk.top() - pageInk.top()), 1);
        EXPECT_LE(std::abs(canvasInk.right() - pageInk.right()), 1);
        EXPECT_LE(std::abs(canvasInk.bottom() - pageInk.bottom()), 1);
    }
}

namespace {

// The text of `o` painted in its box at the PDF's resolution, clipped as pages clip it or not
// clipped at all.
QImage painted(const ReportObject &o, bool clipped)
{
    // Builds a one-item prepared report by hand instead of running a template, so two calls differ
    // only in the clip flag.
    PreparedReport report;
    report.page.width = 150;
    report.page.height = 40;
    TextStyle style = styleOf(o);
    style.clip = clipped;
    report.styles.push_back(style);
    PageItem item;
    // The 10 mm offset keeps the box away from the page's edges on the 150 x 40 mm page.
    item.x = float(10 + o.geometry.x());
    item.y = float(10 + o.geometry.y());
    item.width = float(o.geometry.width());
    item.height = float(o.geometry.height());
    item.text = o.text;
    report.pages.emplace_back().items.push_back(item);
    return pageImage(report, 0, kMeasureDpi);
}

} // namespace

// A text is marked as cut exactly where the paper cuts it: its page, clipped to its box, differs
// from the same text not clipped. Expressions are left out of the measure, since only the run
// knows their values; a value on a data band may always be longer than its box.
TEST(DesignerTextFitTest, TextsThePaperWouldCutAreNamed)
{
    struct Case
    {
        const char *what;
        BandKind band;
        QRectF box;
        QString text;
        double pointSize;
        bool bold;
        bool stretch;
        bool wordWrap;
        bool cut;
    };
    // Each case gives the band, box, font and flags, and whether the text should be cut. For
    // example, 16-pt bold "Class List" fits in 60 x 9 mm but is cut in 30 x 5 mm. The same field
    // in 30 x 6 mm on a master data band counts as cut when fixed but not when it may stretch.
    const std::vector<Case> cases {
        {"title that fits",
         BandKind::ReportTitle,
         {0, 0, 80, 9},
         "Class List",
         10,
         false,
         false,
         true,
         false},
        {"Insert > Text as it comes, 30 x 5 mm at 10 pt",
         BandKind::PageHeader,
         {0, 0, 30, 5},
         "Instructor",
         10,
         false,
         false,
         true,
         false},
        {"Insert > Text with descenders",
         BandKind::ReportTitle,
         {0, 0, 30, 5},
         "Typing gyp",
         10,
         false,
         false,
         true,
         false},
        {"Insert > Text on a data band",
         BandKind::MasterData,
         {0, 0, 30, 5},
         "Room",
         10,
         false,
         false,
         true,
         false},
        {"summary with a long expression",
         BandKind::ReportSummary,
         {0, 0, 30, 5},
         "[SUM(<frxDBDataset1.\"Capacity\">,MasterData1)]",
         10,
         false,
         false,
         true,
         false},
        {"label and expression",
         BandKind::ReportSummary,
         {0, 0, 30, 5},
         "Total: [COUNT(MasterData1)]",
         10,
         false,
         false,
         true,
         false},
        {"the manual's 16-pt title in a box made for it",
         BandKind::PageHeader,
         {0, 0, 60, 9},
         "Class List",
         16,
         true,
         false,
         true,
         false},
        {"the manual's 16-pt title left in the new box",
         BandKind::PageHeader,
         {0, 0, 30, 5},
         "Class List",
         16,
         true,
         false,
         true,
         true},
        {"text lower than its lines",
         BandKind::ReportTitle,
         {0, 0, 20, 5},
         "A heading of several words",
         10,
         false,
         false,
         true,
         true},
        {"unwrapped text wider than its box",
         BandKind::PageHeader,
         {0, 0, 10, 6},
         "Instructor name",
         10,
         false,
         false,
         false,
         true},
        {"label wider than its box beside an expression",
         BandKind::GroupFooter,
         {0, 0, 12, 5},
         "Students enrolled: [COUNT(MasterData1)]",
         10,
         false,
         false,
         false,
         true},
        {"fixed field on a data band",
         BandKind::MasterData,
         {0, 0, 30, 6},
         "[frxDBDataset1.\"Class\"]",
         10,
         false,
         false,
         true,
         true},
        {"growing field on a data band",
         BandKind::MasterData,
         {0, 0, 30, 6},
         "[frxDBDataset1.\"Class\"]",
         10,
         false,
         true,
         true,
         false},
        {"field on a header",
         BandKind::GroupHeader,
         {0, 0, 60, 6},
         "Class [Class]",
         10,
         false,
         false,
         true,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Band b;
        b.kind = c.band;
        ReportObject o = text("Memo1", c.box.x(), c.box.y(), c.box.width(), c.box.height(), c.text);
        o.font.size = c.pointSize;
        o.font.bold = c.bold;
        o.stretch = c.stretch;
        o.wordWrap = c.wordWrap;
        // A non-empty reason counts as a cut.
        EXPECT_EQ(!cutReason(b, o).isEmpty(), c.cut);
        // Painting is compared only where the painted text is final: not on a master data band and
        // not where a bracket may start an expression.
        if (c.band != BandKind::MasterData && !c.text.contains(QLatin1Char('['))) {
            EXPECT_EQ(painted(o, true) != painted(o, false), c.cut);
        }
    }
}
