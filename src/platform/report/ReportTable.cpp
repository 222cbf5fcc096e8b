#include "platform/report/ReportTable.h"

#include "platform/report/Translation.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace report {
namespace {

// A group's text is often as wide as the page; its column is kept to a readable width.
constexpr double kGroupColumnWidth = 50; // millimetres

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

// True when the text can print nothing: no text of its own and no script to give it one, or
// hidden with no script to show it.
bool printsNothing(const ReportObject &object)
{
    const bool scripted = !object.beforePrint.trimmed().isEmpty();
    return !scripted && (object.text.trimmed().isEmpty() || !object.visible);
}

// The columns of a group's text without a script: one per field it prints, headed by the words
// before the field ("Term:" gives Term), else by the field.
std::vector<TableColumn> fieldColumns(const ReportObject &object, double width)
{
    std::vector<TableColumn> columns;
    QString words;
    for (const TextPart &part : splitText(object.text)) {
        if (!part.expression) {
            words = part.text.simplified();
            continue;
        }
        if (words.endsWith(QLatin1Char(':')))
            words.chop(1);
        ReportObject field = object;
        field.text = QLatin1Char('[') + part.text + QLatin1Char(']');
        columns.push_back({words.isEmpty() ? fieldOf(field) : words, width});
        words.clear();
    }
    return columns;
}

// A group's text: its words before the first value ("Student: [Key]" gives Student), else
// the field it prints first, else its name.
QString groupHeading(const ReportObject &object)
{
    const std::vector<TextPart> parts = splitText(object.text);
    if (!parts.empty() && !parts.front().expression) {
        QString words = parts.front().text.simplified();
        if (words.endsWith(QLatin1Char(':')))
            words.chop(1);
        if (!words.isEmpty())
            return words;
    }
    for (const TextPart &part : parts) {
        if (part.expression) {
            ReportObject first = object;
            first.text = QLatin1Char('[') + part.text + QLatin1Char(']');
            return fieldOf(first);
        }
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
    const int dataBand = int(data - report.bands.begin());
    std::vector<int> cells;
    for (int o = 0; std::size_t(o) < data->objects.size(); ++o) {
        const ReportObject &object = data->objects[std::size_t(o)];
        if (object.kind == ObjectKind::Text && !printsNothing(object))
            cells.push_back(o);
    }
    if (cells.empty())
        return table;
    table.band = dataBand;
    std::stable_sort(cells.begin(), cells.end(), [&data](int a, int b) {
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
        for (int o : cells) {
            if (headingIn(*band, data->objects[std::size_t(o)].geometry))
                heads = &*band;
        }
    }

    // What the data's group headers print goes before the data, outermost group first.
    std::vector<int> groups;
    for (int b = dataBand - 1; b >= 0; --b) {
        const BandKind kind = report.bands[std::size_t(b)].kind;
        if (kind == BandKind::MasterData || kind == BandKind::GroupFooter)
            break;
        if (kind == BandKind::GroupHeader)
            groups.insert(groups.begin(), b);
    }
    for (int b : groups) {
        const Band &band = report.bands[std::size_t(b)];
        for (int o = 0; std::size_t(o) < band.objects.size(); ++o) {
            const ReportObject &object = band.objects[std::size_t(o)];
            if (object.kind != ObjectKind::Text || literalText(object) || printsNothing(object))
                continue;
            const double width = std::min(object.geometry.width(), kGroupColumnWidth);
            if (!object.beforePrint.trimmed().isEmpty()) {
                table.cells.push_back({b, o, -1});
                table.columns.push_back({groupHeading(object), width});
                continue;
            }
            const std::vector<TableColumn> fields = fieldColumns(object, width);
            for (std::size_t f = 0; f < fields.size(); ++f) {
                table.cells.push_back({b, o, int(f)});
                table.columns.push_back(fields[f]);
            }
        }
    }
    for (int o : cells) {
        const ReportObject &cell = data->objects[std::size_t(o)];
        std::optional<QString> heading;
        if (heads)
            heading = headingIn(*heads, cell.geometry);
        table.cells.push_back({dataBand, o});
        table.columns.push_back({heading.value_or(fieldOf(cell)), cell.geometry.width()});
    }
    return table;
}

} // namespace report
