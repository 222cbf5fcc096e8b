#include "engine/WeekGridFit.h"

#include "platform/report/Template.h"
#include "platform/report/TextMeasure.h"
#include "platform/widgets/ScheduleGridModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kFirstDayCell = 3;
constexpr int kLastDayCell = 9; // seven days

QString cellName(int k)
{
    return QStringLiteral("Memo") + QString::number(k);
}

// The height `text` needs in `cell` at `width`.
double neededHeight(const report::ReportObject &cell, double width, const QString &text)
{
    report::TextStyle style;
    style.font = cell.font;
    style.wordWrap = cell.wordWrap;
    const std::vector<report::TextLine> lines
        = report::layoutLines(style, std::max(1.0, width - 2 * report::kTextPadding), text);
    return lines.empty() ? 0 : lines.back().top + lines.back().height + 2 * report::kTextPadding;
}

double neededHeight(const report::ReportObject &cell, const QSet<QString> &texts)
{
    double needed = 0;
    for (const QString &text : texts)
        needed = std::max(needed, neededHeight(cell, cell.geometry.width(), text));
    return needed;
}

// The page's height left for data rows once its headers and footers and the key's heading and
// footing are printed.
double bodyHeight(const report::Template &t)
{
    double body = t.page.paperHeight() - t.page.marginTop - t.page.marginBottom;
    for (const report::Band &band : t.bands)
        if (band.kind == report::BandKind::PageHeader || band.kind == report::BandKind::PageFooter
            || band.kind == report::BandKind::GroupHeader
            || band.kind == report::BandKind::GroupFooter)
            body -= band.height;
    return body;
}

} // namespace

void TWeekGridTexts::add(const widgets::ScheduleGridModel &Grid)
{
    Rows = Grid.rowCount();
    for (int r = 1; r < Grid.rowCount(); ++r)
        Times.insert(Grid.cell(0, r) + Grid.cell(1, r));
    for (int c = 2; c < Grid.columnCount(); ++c)
        for (int r = 0; r < Grid.rowCount(); ++r)
            Days.insert(Grid.cell(c, r).trimmed());
}

void FitWeekGrid(report::Template &Template, int Days, const TWeekGridTexts &Texts)
{
    report::Band *band = nullptr;
    std::vector<std::pair<int, report::ReportObject *>> cells; // day number from 0, cell
    for (report::Band &b : Template.bands)
        for (report::ReportObject &o : b.objects)
            for (int k = kFirstDayCell; k <= kLastDayCell; ++k)
                if (o.name == cellName(k) && (!band || band == &b)) {
                    band = &b;
                    cells.emplace_back(k - kFirstDayCell, &o);
                }
    if (!band)
        return;
    double left = std::numeric_limits<double>::max();
    double right = std::numeric_limits<double>::lowest();
    for (const auto &[day, cell] : cells) {
        left = std::min(left, cell->geometry.left());
        right = std::max(right, cell->geometry.right());
    }
    // The cells past the days are hidden where they stand rather than dropped, so that the
    // template keeps its span and still serves any number of days when it is run again.
    const int shown = std::clamp(Days, 1, kLastDayCell - kFirstDayCell + 1);
    const double width = (right - left) / shown;
    double needed = 0;
    for (const auto &[day, cell] : cells) {
        cell->visible = day < shown;
        if (!cell->visible)
            continue;
        cell->geometry.moveLeft(left + day * width);
        cell->geometry.setWidth(width);
        needed = std::max(needed, neededHeight(*cell, Texts.Days));
    }
    if (const report::ReportObject *times = Template.findObject(cellName(1)))
        needed = std::max(needed, neededHeight(*times, Texts.Times));

    // Tenths of a millimetre, so that the rows summed up stay inside the body.
    const double fill = std::floor(bodyHeight(Template) / std::max(Texts.Rows, 1) * 10) / 10;
    const double height = std::max(needed, std::min(fill, band->height));
    for (report::ReportObject &o : band->objects)
        if (o.geometry.top() == 0 && o.geometry.height() == band->height)
            o.geometry.setHeight(height);
    band->height = height;
}
