#include "platform/report/ReportTable.h"

#include "platform/report/Translation.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace report {
namespace {

// The text's literal words; none when it prints an expression or nothing.
std::optional<QString> literalText(const ReportObject &object)
{
    if (object.kind != ObjectKind::Text)
        return std::nullopt;
    QString literal;
    for (const TextPart &part : splitText(object.text)) {
        if (part.expression)
            return std::nullopt;
        literal += part.text;
    }
    literal = literal.simplified();
    return literal.isEmpty() ? std::nullopt : std::optional<QString>(literal);
}

// A heading stands over a column when each covers more than half of the other's width; a title
// across several columns heads none of them.
bool over(const QRectF &heading, const QRectF &cell)
{
    const double shared
        = std::min(heading.right(), cell.right()) - std::max(heading.left(), cell.left());
    return shared > heading.width() / 2 && shared > cell.width() / 2;
}

// The lowest literal text of `band` over `cell`.
std::optional<QString> headingIn(const Band &band, const QRectF &cell)
{
    std::optional<QString> found;
    double bottom = -1;
    for (const ReportObject &object : band.objects) {
        const std::optional<QString> literal = literalText(object);
        if (literal && over(object.geometry, cell) && object.geometry.bottom() > bottom) {
            found = literal;
            bottom = object.geometry.bottom();
        }
    }
    return found;
}

// The field a text prints alone ("[frxDBDataset1."Class"]" gives Class), else its name.
QString fieldOf(const ReportObject &object)
{
    static const QRegularExpression field(
        QStringLiteral(R"re(^\s*(?:\w+\s*\.\s*)?(?:"([^"]+)"|(\w+))\s*$)re"));
    const std::vector<TextPart> parts = splitText(object.text);
    const auto expression
        = std::find_if(parts.begin(), parts.end(), [](const TextPart &p) { return p.expression; });
    const bool alone = expression != parts.end()
        && std::all_of(parts.begin(), parts.end(), [&](const TextPart &p) {
                           return &p == &*expression || p.text.trimmed().isEmpty();
                       });
    if (alone) {
        const QRegularExpressionMatch match = field.match(expression->text);
        if (match.hasMatch())
            return match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
    }
    return object.name;
}

} // namespace

TableLayout tableLayout(const Template &report)
{
    TableLayout table;
    const auto data = std::find_if(report.bands.begin(), report.bands.end(),
                                   [](const Band &b) { return b.kind == BandKind::MasterData; });
    if (data == report.bands.end())
        return table;
    for (int o = 0; std::size_t(o) < data->objects.size(); ++o) {
        if (data->objects[std::size_t(o)].kind == ObjectKind::Text)
            table.objects.push_back(o);
    }
    if (table.objects.empty())
        return table;
    table.band = int(data - report.bands.begin());
    std::stable_sort(table.objects.begin(), table.objects.end(), [&data](int a, int b) {
        return data->objects[std::size_t(a)].geometry.x()
            < data->objects[std::size_t(b)].geometry.x();
    });

    // The band that heads the data: the nearest one above it with a heading over any column.
    const Band *heads = nullptr;
    for (auto band = std::make_reverse_iterator(data); band != report.bands.rend() && !heads;
         ++band) {
        if (band->kind != BandKind::ReportTitle && band->kind != BandKind::PageHeader
            && band->kind != BandKind::GroupHeader)
            continue;
        for (int o : table.objects) {
            if (headingIn(*band, data->objects[std::size_t(o)].geometry))
                heads = &*band;
        }
    }
    for (int o : table.objects) {
        const ReportObject &cell = data->objects[std::size_t(o)];
        std::optional<QString> heading;
        if (heads)
            heading = headingIn(*heads, cell.geometry);
        table.columns.push_back({heading.value_or(fieldOf(cell)), cell.geometry.width()});
    }
    return table;
}

} // namespace report
