#include "engine/WeekGridFit.h"
#include "platform/report/Template.h"
#include "platform/report/TemplateFile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

report::Template shippedWeekGrid()
{
    return report::loadTemplate(
        QStringLiteral(KESTROVA_SOURCE_DIR "/resources/reports/Student schedule.krp"));
}

// The visible day cells' left and right edges, in day order.
std::vector<std::pair<double, double>> shownDays(const report::Template &t)
{
    std::vector<std::pair<double, double>> edges;
    for (int k = 3; k <= 9; ++k) {
        const report::ReportObject *cell = t.findObject(QStringLiteral("Memo%1").arg(k));
        if (cell && cell->visible)
            edges.emplace_back(cell->geometry.left(), cell->geometry.right());
    }
    return edges;
}

// A template fitted for some days (and saved so from the designer) serves any other number of
// days in the next run: the cells share the template's whole span again.
TEST(WeekGridFit, EveryRunSpreadsItsDaysOverTheWholeSpan)
{
    report::Template t = shippedWeekGrid();
    const report::ReportObject before = *t.findObject(QStringLiteral("Memo3"));
    for (const int days : {5, 7, 1, 3, 7}) {
        SCOPED_TRACE(days);
        FitWeekGrid(t, days, {});
        const auto edges = shownDays(t);
        ASSERT_EQ(int(edges.size()), days);
        EXPECT_DOUBLE_EQ(edges.front().first, before.geometry.left());
        EXPECT_NEAR(edges.back().second, 273, 1e-9);
        for (std::size_t d = 1; d < edges.size(); ++d)
            EXPECT_NEAR(edges[d].first, edges[d - 1].second, 1e-9);
    }
}

// Rows share the page's body, no higher than the template's own rows and no lower than the
// longest text needs.
TEST(WeekGridFit, RowsFillThePageWithinTheTemplatesHeightAndTheTextsNeed)
{
    const double body = 210 - 12 - 12 - 12 - 10 - 8; // landscape A4 less margins and bands
    const double shared = std::floor(body / 17 * 10) / 10;
    struct Case
    {
        int rows;
        QString text;
        double low; // the band's height, from and to
        double high;
    };
    const QString longText = QStringLiteral("Physical Education 11A Rm: GYM ").repeated(6);
    for (const Case &c :
         {Case {17, QStringLiteral("Art 10A"), shared, shared},
          Case {5, QStringLiteral("Art 10A"), 16, 16}, Case {40, longText, 10, 40}}) {
        SCOPED_TRACE(c.rows);
        report::Template t = shippedWeekGrid();
        TWeekGridTexts texts;
        texts.Rows = c.rows;
        texts.Days << c.text;
        FitWeekGrid(t, 7, texts);
        const report::Band &band = *t.findBand(QStringLiteral("MasterData1"));
        EXPECT_GE(band.height, c.low);
        EXPECT_LE(band.height, c.high);
        EXPECT_EQ(t.findObject(QStringLiteral("BreakBar"))->geometry.height(), band.height);
    }
}

TEST(WeekGridFit, ATemplateWithoutDayCellsIsLeftAsItIs)
{
    report::Template t = shippedWeekGrid();
    for (report::Band &band : t.bands)
        std::erase_if(band.objects, [](const report::ReportObject &o) {
            return o.name.startsWith(QLatin1String("Memo"));
        });
    const report::Template before = t;
    TWeekGridTexts texts;
    texts.Rows = 40;
    FitWeekGrid(t, 5, texts);
    EXPECT_EQ(t, before);
}

} // namespace
