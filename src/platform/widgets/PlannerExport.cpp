// The planner's HTML page and print-out.
#include "platform/widgets/PlannerWidget.h"

#include "platform/errors/Exceptions.h"
#include "platform/widgets/PlannerLanes.h"
#include "platform/widgets/PlannerPainter.h"

#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>

namespace widgets {

namespace {

// QColor::name gives the "#rrggbb" form that HTML colour attributes accept.
QString htmlColor(ColorNumber color)
{
    return toQColor(color).name();
}

// Escapes each line and then joins the lines with <br>, so item text cannot insert markup.
// Example: {"A<B", "C"} becomes "A&lt;B<br>C".
QString htmlLines(const QStringList &lines)
{
    QStringList escaped;
    escaped.reserve(lines.size());
    for (const QString &line : lines)
        escaped << line.toHtmlEscaped();
    return escaped.join(QStringLiteral("<br>"));
}

// The picture is laid out at a screen-like width and then scaled to the page.
constexpr double kPrintWidth = 900.0;

} // namespace

// In HTML every item is a table cell spanning its rows. Items of one position that share a row
// go into sub-columns, laid out by cell (not by time) so that no two ever claim one table cell.
class PlannerHtml
{
public:
    explicit PlannerHtml(const PlannerWidget &planner) : m_planner(planner) { }

    QString build()
    {
        m_planner.ensureLayout();
        // Must run before the header row is written, because each position's colspan comes from
        // m_lanes.
        layOut();
        QString html = QStringLiteral("<html>\n<head>\n<meta charset=\"utf-8\">\n"
                                      "<title>%1</title>\n</head>\n<body>\n")
                           .arg(m_planner.htmlPrefix().toHtmlEscaped());
        // The prefix always fills the title, and it is repeated as a paragraph only when it is not
        // empty.
        if (!m_planner.htmlPrefix().isEmpty())
            html += QStringLiteral("<p>%1</p>\n").arg(m_planner.htmlPrefix().toHtmlEscaped());
        html += QStringLiteral(
            "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<tr>");
        const QStringList &captions = m_planner.headerCaptions();
        // QStringList::value returns an empty string past the end, so a short caption list gives
        // empty headers rather than a crash.
        html += QStringLiteral("<th>%1</th>").arg(captions.value(0).toHtmlEscaped());
        for (int p = 0; p < m_planner.positions(); ++p)
            html += QStringLiteral("<th colspan=\"%1\">%2</th>")
                        .arg(m_lanes[std::size_t(p)])
                        .arg(captions.value(p + 1).toHtmlEscaped());
        html += QStringLiteral("</tr>\n");
        // One table row per time cell, from displayStart up to but not including displayEnd.
        for (int cell = m_planner.displayStart(); cell < m_planner.displayEnd(); ++cell) {
            html += QStringLiteral("<tr><td align=\"right\" valign=\"top\">%1</td>")
                        .arg(m_planner.timeText(m_planner.timeList()[std::size_t(cell)])
                                 .toHtmlEscaped());
            // Each row calls cellHtml once for every lane of every position; it returns nothing
            // where a rowspan from above already covers the cell.
            for (int p = 0; p < m_planner.positions(); ++p)
                for (int lane = 0; lane < m_lanes[std::size_t(p)]; ++lane)
                    html += cellHtml(p, lane, cell);
            html += QStringLiteral("</tr>\n");
        }
        html += QStringLiteral("</table>\n</body>\n</html>\n");
        return html;
    }

private:
    // An item clipped to the displayed cells, with the sub-column it was given.
    struct Placed
    {
        const PlannerItem *item;
        int begin;
        int end;
        int lane;
    };

    // For each position, clips every foreground item to the displayed range and drops any that
    // have nothing left to show. It sorts the rest by first cell, lets assignLanes give each one a
    // lane, and records the widest lane count. Example: with display cells 4 to 20, an item over
    // cells 2 to 6 becomes begin 4, end 6.
    void layOut()
    {
        const int positions = m_planner.positions();
        m_placed.assign(std::size_t(positions), {});
        // Starts at one lane, so a position with no items still gets a column.
        m_lanes.assign(std::size_t(positions), 1);
        for (int p = 0; p < positions; ++p) {
            const auto &items = m_planner.m_foregroundByPos[std::size_t(p)];
            std::vector<LaneSpan> spans;
            for (std::size_t i = 0; i < items.size(); ++i) {
                const int begin = std::max(m_planner.itemBegin(*items[i]), first());
                const int end = std::min(m_planner.itemEnd(*items[i]), last());
                if (begin < end)
                    spans.push_back(LaneSpan {begin, end, 0, 1, int(i)});
            }
            // stable_sort keeps the planner's item order among spans that start on the same cell.
            std::stable_sort(spans.begin(), spans.end(), [](const LaneSpan &a, const LaneSpan &b) {
                return a.begin < b.begin;
            });
            assignLanes(spans);
            for (const LaneSpan &span : spans) {
                m_placed[std::size_t(p)].push_back(
                    Placed {items[std::size_t(span.index)], span.begin, span.end, span.lane});
                m_lanes[std::size_t(p)] = std::max(m_lanes[std::size_t(p)], span.lanes);
            }
        }
    }

    int first() const { return m_planner.displayStart(); }
    int last() const { return m_planner.displayEnd(); }

    // Finds the placed item in this lane that covers the cell. At its first cell it emits a cell
    // spanning its rows; in its later cells it returns nothing, because that cell already fills
    // the space.
    QString cellHtml(int position, int lane, int cell) const
    {
        for (const Placed &placed : m_placed[std::size_t(position)]) {
            if (placed.lane != lane || cell < placed.begin || cell >= placed.end)
                continue;
            if (cell != placed.begin)
                return {};
            return QStringLiteral("<td rowspan=\"%1\" valign=\"top\" bgcolor=\"%2\">"
                                  "<font color=\"%3\">%4</font></td>")
                .arg(placed.end - placed.begin)
                .arg(htmlColor(placed.item->color()), htmlColor(placed.item->fontColor()),
                     htmlLines(placed.item->text()));
        }
        // An empty table cell shows the background bar behind it, if any.
        for (const PlannerItem *item : m_planner.m_backgroundByPos[std::size_t(position)]) {
            // Background items use their full, unclipped range, and the first one that covers the
            // cell wins.
            if (cell < m_planner.itemBegin(*item) || cell >= m_planner.itemEnd(*item))
                continue;
            // The background text appears only once, in lane 0 on the item's first cell.
            const bool label = lane == 0 && cell == m_planner.itemBegin(*item);
            return QStringLiteral("<td bgcolor=\"%1\">%2</td>")
                .arg(htmlColor(item->color()), label ? htmlLines(item->text()) : QString());
        }
        return QStringLiteral("<td>&nbsp;</td>");
    }

    const PlannerWidget &m_planner;
    std::vector<std::vector<Placed>> m_placed;
    std::vector<int> m_lanes;
};

// A fresh PlannerHtml is built on each call, so the lanes are laid out anew from the current
// items.
QString PlannerWidget::toHtml() const
{
    return PlannerHtml(*this).build();
}

void PlannerWidget::saveToHtml(const QString &fileName) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves an existing file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        throw err::FileCreateError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    }
    // Encoded as UTF-8 to match the charset declared in the page's meta tag.
    file.write(toHtml().toUtf8());
    if (!file.commit()) {
        throw err::FileCreateError(
            QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString()));
    }
}

// Lays the page out at kPrintWidth units, scales it to fit the target's width or height, whichever
// is tighter, and stretches rows to fill the remaining height. Example: target 1800x2700, two
// header lines with 20 spacing (40 plus a gap of 10), a header height of 30 and 20 rows of 24
// (body 510). The scale is min(2, 2700/560) = 2, the width is 900, the body is 1300 and the rows
// are max(63.5, 24) = 63.5.
void PlannerWidget::renderPage(QPainter &painter, const QRectF &target) const
{
    QFont headerFont(QStringLiteral("Arial"));
    headerFont.setPixelSize(16);
    const QFontMetricsF metrics(headerFont);
    const double headerLines = m_printHeader.size() * metrics.lineSpacing();
    // The half-line gap below the header is added only when there is a print header.
    const double headerGap = m_printHeader.isEmpty() ? 0.0 : metrics.lineSpacing() / 2;
    const int rows = m_displayEnd - m_displayStart;
    const double naturalBody = double(m_headerHeight) + rows * m_rowHeight;
    const double scale = std::min(target.width() / kPrintWidth,
                                  target.height() / (headerLines + headerGap + naturalBody));
    const double width = target.width() / scale;
    const double body = target.height() / scale - headerLines - headerGap;
    const double rowHeight
        = rows > 0 ? std::max((body - m_headerHeight) / rows, double(m_rowHeight)) : m_rowHeight;

    // save and restore leave the caller's painter transform, font and pen as they were.
    painter.save();
    painter.translate(target.topLeft());
    // Everything after this is drawn in layout units; the scale maps them onto the target.
    painter.scale(scale, scale);
    painter.setFont(headerFont);
    painter.setPen(Qt::black);
    for (int i = 0; i < m_printHeader.size(); ++i)
        painter.drawText(QRectF(0, i * metrics.lineSpacing(), width, metrics.lineSpacing()),
                         Qt::AlignLeft | Qt::AlignVCenter, m_printHeader[i]);
    // The planner's frame starts just below the header lines and the gap.
    const QRectF frame(0, headerLines + headerGap, width, body);
    PlannerPainter(*this, frame, 0, rowHeight).paint(painter, frame);
    painter.restore();
}

void PlannerWidget::print(QPagedPaintDevice &device) const
{
    QPainter painter;
    // A device that cannot start painting raises PrinterError before anything is drawn.
    if (!painter.begin(&device))
        throw err::PrinterError(QStringLiteral("Printing could not be started."));
    renderPage(painter, QRectF(0, 0, device.width(), device.height()));
    painter.end();
}

} // namespace widgets
