/*
 * Turns a report template and its data sets into the pages of a prepared report. The constructor
 * plans every band once: it compiles conditions, scripts and text expressions, loads pictures,
 * reads chart data, links each aggregate to the data band whose rows it adds up, and marks the
 * objects that fill the report's table. Each call of step then lays out a bounded number of data
 * rows, moving from Start through Sections and Summary to Done. All placement runs through
 * printBand, evaluate and place, which share the running position m_y, the page flags
 * m_pageHasBody and m_inPageBand, and the current section.
 */
#include "platform/report/Preparation.h"

#include "platform/errors/Exceptions.h"
#include "platform/report/ReportTable.h"
#include "platform/report/TextMeasure.h"
#include "platform/widgets/ColorNumber.h"

#include <algorithm>

namespace report {
namespace {

// Tolerance in millimetres when comparing positions, so that rounding alone never sends a band to
// a new page.
constexpr double kEpsilon = 1e-6;
// A chart shows at most this many rows of its data set.
constexpr int kChartPointLimit = 1000;

// -1 stands for no colour, the same value colorFrom reads back as none.
QJSValue colorValue(const QColor &color)
{
    return color.isValid() ? QJSValue(widgets::toColorNumber(color)) : QJSValue(-1);
}

// A colour a script left: a colour number (-1 and other negatives for none) or a colour name.
QColor colorFrom(const QVariant &value)
{
    // Numbers are read as colour numbers, and any other type as a colour name. For example -1 or
    // 2^31 give an invalid colour, which means none; an empty text also gives none.
    const int type = value.typeId();
    if (type == QMetaType::Int || type == QMetaType::Double || type == QMetaType::LongLong) {
        const double number = value.toDouble();
        return number >= 0 && number <= 0x7FFFFFFF ? widgets::toQColor(widgets::ColorNumber(number))
                                                   : QColor();
    }
    const QString text = value.toString();
    return text.isEmpty() ? QColor() : QColor::fromString(text);
}

// A direct one-to-one mapping; the return after the switch covers values outside the enumeration.
ItemKind itemKind(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Text:
        return ItemKind::Text;
    case ObjectKind::Line:
        return ItemKind::Line;
    case ObjectKind::Rectangle:
        return ItemKind::Rectangle;
    case ObjectKind::Picture:
        return ItemKind::Picture;
    case ObjectKind::Chart:
        return ItemKind::Chart;
    }
    return ItemKind::Text;
}

// The name used in error messages and passed to the compiler; an unnamed object takes its band's
// name.
QString ownerName(const ReportObject &object, const Band &band)
{
    return object.name.isEmpty() ? band.name : object.name;
}

} // namespace

// One template object ready to print: its compiled expressions and script, its designed style, and
// what it contributes to aggregates and the table.
struct Preparation::Object
{
    const ReportObject *source = nullptr;
    QString owner;
    std::vector<TextPart> parts;
    std::vector<CompiledExpression> expressions; // one per expression part, in order
    std::optional<CompiledExpression> script;
    TextStyle style;
    // Index of the designed style in the output's styles; evaluate switches to another index when
    // a script changes the colours.
    std::uint32_t styleIndex = 0;
    // Index into the output's pictures or charts, depending on the kind; -1 when the object has
    // none to draw.
    int resource = -1;
    std::vector<std::size_t> aggregates; // added up for this object; reset once it printed
    std::int32_t column = -1; // in the report's table
    bool groupCell = false; // a group's value, which the rows of its group share
    bool splitFields = false; // each field it prints fills a column of its own, from `column` on
};

// A band ready to print. `scope` is the data set its expressions are compiled against. `condition`
// is set only for a group header with a condition, and a change in its displayed value starts a
// new group.
struct Preparation::BandPlan
{
    const Band *band = nullptr;
    int scope = -1;
    std::vector<Object> objects;
    std::vector<std::size_t> feeds; // aggregates that add up this data band's rows
    std::optional<CompiledExpression> condition;
};

// One master data band with its group headers and footers, plus the state of walking its rows,
// which persists across steps.
struct Preparation::Section
{
    std::vector<BandPlan> headers; // outermost group first
    BandPlan master;
    std::vector<std::optional<BandPlan>> footers; // by the level of their header
    int set = -1;
    // Makes sure rows.first() is called only once, so that resuming in a later step does not
    // rewind the set.
    bool started = false;
    // True until the first row has been handled: that row prints every header and closes no group.
    bool firstRow = true;
    // Row number passed to the evaluator, counted from 1.
    int line = 0;
    // Header levels whose group has begun and not yet closed, outermost first.
    std::size_t open = 0;
    // Displayed condition values of the current groups, one per header level; each row's values
    // are compared with them.
    QStringList groupValues;
};

// An object evaluated for one printing of its band. `rect` is relative to the band's top and to
// the left margin.
struct Preparation::Placed
{
    const Object *object = nullptr;
    QRectF rect;
    QString text;
    std::uint32_t style = 0;
    bool flows = false; // a stretched text, which may continue on the next page
    std::vector<TextLine> lines; // a stretched text's lines
    std::vector<qsizetype> countAt; // where `text` holds the page count's placeholder
    std::vector<QString> fields; // the values of a text whose fields the table splits
};

// All planning happens here, so template errors raise err::ParserError before any page exists.
Preparation::Preparation(const Template &report, const DataSets &dataSets,
                         const std::vector<UserFunction> &functions, int timeLimitMsecs,
                         int totalPages)
    : m_template(report), m_eval(m_template, dataSets, functions, timeLimitMsecs)
{
    m_out.page = m_template.page;
    m_eval.setTotalPages(totalPages);
    // The layout runs on the script engine's thread, where template code costs no hand-over.
    m_eval.host([this] { build(); });
}

Preparation::~Preparation() = default;

// lastAggregates is read straight after each compile because it gives the range of aggregates that
// compile registered. Text expressions are compiled one per expression part, in order, and
// evaluate relies on that order.
Preparation::BandPlan Preparation::plan(const Band &band, int scope)
{
    BandPlan plan;
    plan.band = &band;
    plan.scope = scope;
    if (band.kind == BandKind::GroupHeader && !band.condition.trimmed().isEmpty())
        plan.condition = m_eval.compile(band.condition, band.name, scope);
    for (const ReportObject &source : band.objects) {
        Object o;
        o.source = &source;
        o.owner = ownerName(source, band);
        o.style = styleOf(source);
        o.styleIndex = m_out.styleIndex(o.style);
        if (!source.beforePrint.trimmed().isEmpty()) {
            o.script = m_eval.compile(source.beforePrint, o.owner, scope, source.name);
            const auto [from, to] = m_eval.lastAggregates();
            for (std::size_t a = from; a < to; ++a)
                o.aggregates.push_back(a);
        }
        if (source.kind == ObjectKind::Text) {
            o.parts = splitText(source.text);
            for (const TextPart &part : o.parts) {
                if (!part.expression)
                    continue;
                o.expressions.push_back(m_eval.compile(part.text, o.owner, scope));
                const auto [from, to] = m_eval.lastAggregates();
                for (std::size_t a = from; a < to; ++a)
                    o.aggregates.push_back(a);
            }
        } else if (source.kind == ObjectKind::Picture) {
            // Embedded data takes precedence over a file. A picture that is given but unreadable
            // is an error; with neither given, the object keeps resource -1 and nothing is drawn.
            QImage image;
            if (!source.pictureData.isEmpty())
                image.loadFromData(source.pictureData);
            else if (!source.pictureFile.isEmpty())
                image.load(source.pictureFile);
            if (image.isNull() && (!source.pictureData.isEmpty() || !source.pictureFile.isEmpty()))
                throw err::ParserError(QStringLiteral("Error in %1: cannot read picture %2")
                                           .arg(o.owner, source.pictureFile));
            if (!image.isNull()) {
                m_out.pictures.push_back(image);
                o.resource = int(m_out.pictures.size() - 1);
            }
        } else if (source.kind == ObjectKind::Chart) {
            const ChartSpec &spec = source.chart;
            // Reads up to kChartPointLimit rows when the band is planned. A missing label field
            // numbers the points from 1, and values that cannot be converted to a number read as
            // 0.
            const int set = m_eval.dataSetIndex(spec.dataSet);
            if (set < 0)
                throw err::ParserError(
                    QStringLiteral("Error in %1: no data set \"%2\"").arg(o.owner, spec.dataSet));
            DataSource &rows = m_eval.source(set);
            const QStringList fields = rows.fieldNames();
            const int label = indexOfName(fields, spec.labelField);
            const int value = indexOfName(fields, spec.valueField);
            if (value < 0)
                throw err::ParserError(QStringLiteral("Error in %1: no field \"%2\" in %3")
                                           .arg(o.owner, spec.valueField, spec.dataSet));
            ChartData data;
            data.spec = spec;
            int count = 0;
            for (rows.first(); !rows.eof() && count < kChartPointLimit; rows.next(), ++count) {
                data.labels << (label >= 0 ? Evaluator::display(rows.value(label))
                                           : QString::number(count + 1));
                data.values.push_back(rows.value(value).toDouble());
            }
            // Leaves the set at its first row, where bands scoped to it read their values before
            // any section starts.
            rows.first();
            m_out.charts.push_back(std::move(data));
            o.resource = int(m_out.charts.size() - 1);
        }
        plan.objects.push_back(std::move(o));
    }
    return plan;
}

// The band order defines the structure. Group headers collect until a master data band. The
// footers that directly follow it are assigned innermost first: with headers H1 and H2 and footers
// F2 then F1, F2 takes level 1 and F1 level 0. Any footer found elsewhere reaches the GroupFooter
// case and raises.
void Preparation::build()
{
    const std::vector<Band> &bands = m_template.bands;
    // The data set in scope outside the data sections: the first master band's.
    int firstSet = -1;
    for (const Band &band : bands) {
        if (band.kind == BandKind::MasterData) {
            firstSet = m_eval.dataSetIndex(band.dataSet);
            break;
        }
    }
    std::vector<const Band *> headers;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const Band &band = bands[i];
        switch (band.kind) {
        case BandKind::ReportTitle:
            m_titles.push_back(plan(band, firstSet));
            break;
        case BandKind::PageHeader:
            m_pageHeaders.push_back(plan(band, firstSet));
            break;
        case BandKind::PageFooter:
            m_pageFooters.push_back(plan(band, firstSet));
            break;
        case BandKind::ReportSummary:
            m_summaries.push_back(plan(band, firstSet));
            break;
        case BandKind::GroupHeader:
            headers.push_back(&band);
            break;
        case BandKind::GroupFooter:
            throw err::ParserError(
                QStringLiteral("Error in %1: a group footer must follow a master data band")
                    .arg(band.name));
        case BandKind::MasterData: {
            Section section;
            section.set = m_eval.dataSetIndex(band.dataSet);
            if (section.set < 0)
                throw err::ParserError(
                    QStringLiteral("Error in %1: no data set \"%2\"").arg(band.name, band.dataSet));
            for (const Band *header : headers)
                section.headers.push_back(plan(*header, section.set));
            section.master = plan(band, section.set);
            section.footers.resize(headers.size());
            // Footers follow the master band, innermost group first.
            std::size_t level = headers.size();
            while (i + 1 < bands.size() && bands[i + 1].kind == BandKind::GroupFooter) {
                ++i;
                if (level == 0)
                    throw err::ParserError(
                        QStringLiteral("Error in %1: more group footers than group headers")
                            .arg(bands[i].name));
                section.footers[--level] = plan(bands[i], section.set);
            }
            headers.clear();
            m_sections.push_back(std::move(section));
            break;
        }
        }
    }
    if (!headers.empty())
        throw err::ParserError(QStringLiteral("Error in %1: a group header needs a master data "
                                              "band after it")
                                   .arg(headers.front()->name));

    // Each aggregate adds up the rows of the band it names, else of the data band in scope.
    std::vector<BandPlan *> all;
    for (auto *list : {&m_titles, &m_pageHeaders, &m_pageFooters, &m_summaries}) {
        for (BandPlan &b : *list)
            all.push_back(&b);
    }
    for (Section &s : m_sections) {
        for (BandPlan &b : s.headers)
            all.push_back(&b);
        all.push_back(&s.master);
        for (auto &f : s.footers) {
            if (f)
                all.push_back(&*f);
        }
    }
    // A band's own section is the first one on the band's data set. A section that actually holds
    // the band as its master, one of its headers or a footer overrides that. The header test
    // compares addresses, which works because the headers are contiguous in one vector.
    for (BandPlan *b : all) {
        Section *own = nullptr;
        for (Section &s : m_sections) {
            if (s.set == b->scope && own == nullptr)
                own = &s;
            if (&s.master == b
                || (!s.headers.empty() && b >= &s.headers.front() && b <= &s.headers.back()))
                own = &s;
            for (auto &f : s.footers) {
                if (f && &*f == b)
                    own = &s;
            }
        }
        for (const Object &o : b->objects) {
            for (std::size_t a : o.aggregates) {
                const QString &name = m_eval.aggregates()[a].call.band;
                // An unnamed aggregate adds up the rows of its own section's master. A named one
                // finds a master band by name, ignoring case, and the last match wins. With no
                // target, for example a title with no data band on its set, the template is
                // rejected.
                BandPlan *target = own ? &own->master : nullptr;
                if (!name.isEmpty()) {
                    target = nullptr;
                    for (Section &s : m_sections) {
                        if (s.master.band->name.compare(name, Qt::CaseInsensitive) == 0)
                            target = &s.master;
                    }
                }
                if (!target)
                    throw err::ParserError(
                        QStringLiteral("Error in %1: no data band \"%2\" to add up")
                            .arg(o.owner, name));
                target->feeds.push_back(a);
            }
        }
    }

    // Only the section whose master is the table's band takes part. Master objects become row
    // cells; header objects become group cells shared by the rows of their group.
    const TableLayout table = tableLayout(m_template);
    for (Section &s : m_sections) {
        if (table.band < 0 || s.master.band != &bands[std::size_t(table.band)])
            continue;
        m_table = &s.master;
        m_out.columns = table.columns;
        for (std::size_t c = 0; c < table.cells.size(); ++c) {
            const Band *band = &bands[std::size_t(table.cells[c].band)];
            const int part = table.cells[c].part;
            const auto mark = [&](BandPlan &plan, bool group) {
                // A split text's columns follow the one of its first field.
                if (plan.band != band || part > 0)
                    return;
                Object &cell = plan.objects[std::size_t(table.cells[c].object)];
                cell.column = std::int32_t(c);
                cell.groupCell = group;
                // Part 0 is a text whose fields are split across columns; negative parts print as
                // a single cell.
                cell.splitFields = part == 0;
            };
            mark(s.master, false);
            for (BandPlan &header : s.headers)
                mark(header, true);
        }
    }
}

// The lowest position body bands may reach: paper height less the bottom margin and every page
// footer's designed height. For example, 297 − 10 − 15 gives 272.
double Preparation::bodyBottom() const
{
    double footers = 0;
    for (const BandPlan &b : m_pageFooters)
        footers += b.band->height;
    return m_template.page.paperHeight() - m_template.page.marginBottom - footers;
}

void Preparation::startPage()
{
    m_out.pages.emplace_back();
    m_eval.setPage(int(m_out.pages.size()));
    m_y = m_template.page.marginTop;
    // The report title comes first on the first page, above the page header, as designed.
    bool titled = false;
    // The phase changes before the titles print, so that a title which spills onto further pages,
    // through newPage and startPage, is not printed again there.
    if (m_phase == Phase::Start) {
        m_phase = Phase::Sections;
        const std::size_t pages = m_out.pages.size();
        for (BandPlan &b : m_titles) {
            printBand(b);
            titled = true;
        }
        // A title longer than a page went on over pages that have their headers already.
        if (m_out.pages.size() != pages)
            return;
    }
    // Page bands are placed without any check for room.
    m_inPageBand = true;
    for (BandPlan &b : m_pageHeaders)
        printBand(b);
    m_inPageBand = false;
    m_bodyTop = m_y;
    m_pageHasBody = false;
    // reprintGroupHeaders clears the body flag, and a title then sets it again. A page that holds
    // only repeated headers therefore still takes the band that overflowed onto it.
    reprintGroupHeaders();
    m_pageHasBody = titled;
}

// m_reprinting stops recursion when a repeated header itself overflows and starts another page.
// Repeated headers pass resetAfter false, so their aggregates keep counting.
void Preparation::reprintGroupHeaders()
{
    if (m_reprinting || m_phase != Phase::Sections || m_section >= m_sections.size())
        return;
    Section &s = m_sections[m_section];
    m_reprinting = true;
    for (std::size_t level = 0; level < s.open; ++level) {
        if (s.headers[level].band->reprintOnNewPage)
            printBand(s.headers[level], false);
    }
    m_reprinting = false;
    // The band that did not fit on the last page comes next; it must not be sent on again.
    m_pageHasBody = false;
}

void Preparation::finishPage()
{
    // Jumping to bodyBottom puts the footers at the foot of the page, whatever space the body
    // left.
    m_y = bodyBottom();
    m_inPageBand = true;
    for (BandPlan &b : m_pageFooters)
        printBand(b);
    m_inPageBand = false;
}

void Preparation::newPage()
{
    finishPage();
    startPage();
}

// A script runs first and can change Text, Color, FontColor and Visible; the indices 0 to 3 below
// follow the order the list is built in. Text set by a script replaces the template text, so its
// expressions are never evaluated. Hidden objects are dropped and do not count toward the band's
// height.
std::vector<Preparation::Placed> Preparation::evaluate(BandPlan &band)
{
    std::vector<Placed> placed;
    for (Object &o : band.objects) {
        const ReportObject &src = *o.source;
        Placed p;
        p.object = &o;
        p.rect = src.geometry;
        p.style = o.styleIndex;
        bool visible = src.visible;
        bool textSet = false;
        if (o.script) {
            std::vector<SelfProperty> self {
                {QStringLiteral("Text"), QJSValue(src.text)},
                {QStringLiteral("Color"), colorValue(src.fill)},
                {QStringLiteral("FontColor"), colorValue(src.textColor)},
                {QStringLiteral("Visible"), QJSValue(visible)},
            };
            m_eval.run(*o.script, self);
            const SelfProperty &text = self[0];
            const SelfProperty &color = self[1];
            const SelfProperty &fontColor = self[2];
            visible = self[3].truth;
            if (text.changed) {
                textSet = true;
                p.text = text.value.toString();
            }
            if (color.changed || fontColor.changed) {
                TextStyle style = o.style;
                if (color.changed)
                    style.fill = colorFrom(color.value);
                if (fontColor.changed)
                    style.textColor = colorFrom(fontColor.value);
                // A colour change gives the printing a style of its own, while the object's
                // designed style is left unchanged.
                p.style = m_out.styleIndex(style);
            }
        }
        if (!visible)
            continue;
        if (src.kind == ObjectKind::Text && !textSet) {
            std::size_t e = 0;
            for (const TextPart &part : o.parts) {
                if (!part.expression) {
                    p.text += part.text;
                    continue;
                }
                // The counter stays in step because `expressions` holds one entry per expression
                // part, in order.
                CompiledExpression &expression = o.expressions[e++];
                // Values are printed as they stand; only the template's own page count waits
                // for the end of the report.
                if (m_eval.countsPagesLater(expression)) {
                    // The offset of the placeholder is recorded so it can be replaced once the
                    // page count is known.
                    p.countAt.push_back(p.text.size());
                    p.text += kCountPlaceholder;
                    if (o.splitFields)
                        p.fields.push_back(kCountPlaceholder);
                } else {
                    const QString value = Evaluator::display(m_eval.evaluate(expression));
                    p.text += value;
                    if (o.splitFields)
                        p.fields.push_back(value);
                }
            }
        }
        if (src.kind == ObjectKind::Text && src.stretch) {
            p.flows = true;
            // Lines are laid out within the padding, at a width of at least 1. The height grows to
            // fit the lines plus the padding but never shrinks below the design: with lines ending
            // at 14.2 in an 8 mm box, the height becomes 14.2 + 2·kTextPadding.
            p.lines = layoutLines(m_out.styles[p.style],
                                  std::max(1.0, src.geometry.width() - 2 * kTextPadding), p.text);
            const double needed = p.lines.empty()
                ? 0
                : p.lines.back().top + p.lines.back().height + 2 * kTextPadding;
            p.rect.setHeight(std::max(src.geometry.height(), needed));
        }
        placed.push_back(std::move(p));
    }
    return placed;
}

// `from` is the offset of `text` within the whole text. A placeholder is kept only when it lies
// wholly inside this piece, and its offset is made relative to the piece: one at 40 in a piece
// starting at 30 is stored at 10.
void Preparation::putItem(const Placed &p, double top, qsizetype from, const QString &text,
                          double height)
{
    PageItem item;
    item.x = float(m_template.page.marginLeft + p.rect.x());
    item.y = float(top);
    item.width = float(p.rect.width());
    item.height = float(height);
    item.kind = itemKind(p.object->source->kind);
    item.style = p.style;
    item.resource = p.object->resource;
    item.text = text;
    if (p.object->column >= 0) {
        // Group cells take row -1 because they belong to every row of their group.
        item.row = p.object->groupCell ? -1 : m_tableRow;
        item.column = p.object->column;
        item.cells = p.fields;
    }
    for (const qsizetype at : p.countAt) {
        if (at >= from && at + kCountPlaceholder.size() <= from + text.size())
            item.countAt.push_back(std::int32_t(at - from));
    }
    m_out.pages.back().items.push_back(std::move(item));
}

void Preparation::place(std::vector<Placed> &placed, double height)
{
    // A body band that does not fit moves to a new page, unless the page has no body yet. On an
    // empty page it is placed here or flows.
    if (!m_inPageBand && m_pageHasBody && m_y + height > bodyBottom() + kEpsilon)
        newPage();
    if (m_inPageBand || m_y + height <= bodyBottom() + kEpsilon) {
        for (const Placed &p : placed)
            putItem(p, m_y + p.rect.y(), 0, p.text, p.rect.height());
        m_y += height;
        m_pageHasBody = m_pageHasBody || !m_inPageBand;
        return;
    }

    // Taller than a page: the stretched texts continue, line by line, on the following pages.
    std::vector<std::size_t> next(placed.size(), 0);
    // The first round uses each object's own top; later rounds start at the top of a fresh page.
    // An object that does not flow prints only in the first round and is cut at the page's foot.
    for (bool first = true;; first = false) {
        const double room = bodyBottom() - m_y;
        double used = 0;
        bool more = false;
        for (std::size_t k = 0; k < placed.size(); ++k) {
            const Placed &p = placed[k];
            const double top = first ? p.rect.y() : 0;
            if (!p.flows) {
                if (first && top < room) {
                    const double h = std::min(p.rect.height(), room - top);
                    putItem(p, m_y + top, 0, p.text, h);
                    used = std::max(used, top + h);
                }
                continue;
            }
            const std::vector<TextLine> &ls = p.lines;
            const std::size_t begin = next[k];
            if (begin >= ls.size())
                continue;
            const double startTop = ls[begin].top;
            const double space = room - top - 2 * kTextPadding;
            // At least one line goes on each page, even one taller than the room, so the loop
            // always advances.
            std::size_t end = begin + 1;
            while (end < ls.size() && ls[end].top + ls[end].height - startTop <= space)
                ++end;
            next[k] = end;
            more = more || end < ls.size();
            const TextLine &last = ls[end - 1];
            const QString text
                = p.text.mid(ls[begin].start, last.start + last.length - ls[begin].start);
            const double h = last.top + last.height - startTop + 2 * kTextPadding;
            putItem(p, m_y + top, ls[begin].start, text, h);
            used = std::max(used, top + h);
        }
        // The band advances by its tallest piece on this page.
        m_y += used;
        m_pageHasBody = true;
        if (!more)
            break;
        newPage();
    }
}

void Preparation::printBand(BandPlan &band, bool resetAfter)
{
    // Each printing of the table's band is a new row, counted before its items are placed.
    if (&band == m_table)
        ++m_tableRow;
    std::vector<Placed> placed = evaluate(band);
    const double designed = band.band->height;
    double height = designed;
    for (const Placed &p : placed)
        height = std::max(height, p.rect.bottom());
    // Only objects whose designed bottom reaches the band's designed foot move. If a band designed
    // 10 high grows to 16, a rule at 10 moves to 16 and a box from 2 to 10 becomes 2 to 16.
    // Pictures, charts and diagonal lines stay as designed.
    if (height > designed + kEpsilon) {
        // A band that grew keeps its rows whole: what reaches its foot follows the foot down,
        // texts, boxes and upright lines growing, rules along the foot moving.
        for (Placed &p : placed) {
            const ReportObject &source = *p.object->source;
            if (source.geometry.bottom() < designed - kEpsilon)
                continue;
            if (source.kind == ObjectKind::Line && source.geometry.height() == 0)
                p.rect.translate(0, height - designed);
            else if (source.kind == ObjectKind::Text || source.kind == ObjectKind::Rectangle
                     || (source.kind == ObjectKind::Line && source.geometry.width() == 0))
                p.rect.setBottom(std::max(p.rect.bottom(), height));
        }
    }
    place(placed, height);
    // Resetting after printing restarts the band's sums, for example for each new group.
    if (resetAfter)
        resetAggregates(band);
}

void Preparation::resetAggregates(BandPlan &band)
{
    for (const Object &o : band.objects) {
        for (std::size_t a : o.aggregates)
            m_eval.aggregates()[a].reset();
    }
}

// Count adds a null value without evaluating its argument. This runs before the master prints, so
// a row's own values are included in that row's sums.
void Preparation::feed(BandPlan &band)
{
    for (std::size_t a : band.feeds) {
        AggregateState &state = m_eval.aggregates()[a];
        state.add(state.call.function == AggregateCall::Count ? QVariant()
                                                              : m_eval.evaluate(state.argument));
    }
}

// Footers print from the innermost level outward down to `from`, with the section's data set
// frozen until they are done. Lowering `open` stops closed headers from being repeated on later
// pages.
void Preparation::closeGroups(Section &section, std::size_t from)
{
    m_eval.setFrozen(section.set, true);
    for (std::size_t level = section.footers.size(); level-- > from;) {
        if (section.footers[level])
            printBand(*section.footers[level]);
    }
    m_eval.setFrozen(section.set, false);
    section.open = std::min(section.open, from);
}

// When any header about to print must stay with its data, they all need room together with one
// master band. For example, headers of 8 and 6 plus a master of 5 need 19, so a page with 15 left
// is ended first.
void Preparation::keepHeadersWithData(const Section &section, std::size_t from)
{
    bool keep = false;
    double needed = section.master.band->height;
    for (std::size_t level = from; level < section.headers.size(); ++level) {
        keep = keep || section.headers[level].band->keepWithData;
        needed += section.headers[level].band->height;
    }
    if (keep && m_pageHasBody && m_y + needed > bodyBottom() + kEpsilon)
        newPage();
}

// `budget` is shared across sections. The function returns false when the budget runs out before
// the set ends, and the next step resumes at the same row.
bool Preparation::sectionStep(Section &s, int &budget)
{
    DataSource &rows = m_eval.source(s.set);
    if (!s.started) {
        rows.first();
        s.started = true;
    }
    while (budget > 0 && !rows.eof()) {
        QStringList values;
        for (BandPlan &h : s.headers)
            values << (h.condition ? Evaluator::display(m_eval.evaluate(*h.condition)) : QString());
        // The outermost level whose value changed opens new groups from that level inward. A
        // header without a condition always yields an empty value, so it never changes after the
        // first row.
        std::size_t changed = s.headers.size();
        if (s.firstRow) {
            changed = 0;
        } else {
            for (std::size_t level = 0; level < s.headers.size(); ++level) {
                if (values[qsizetype(level)] != s.groupValues[qsizetype(level)]) {
                    changed = level;
                    break;
                }
            }
        }
        if (changed < s.headers.size()) {
            if (!s.firstRow)
                closeGroups(s, changed);
            keepHeadersWithData(s, changed);
            for (std::size_t level = changed; level < s.headers.size(); ++level) {
                if (s.headers[level].band->startNewPage && !s.firstRow && m_pageHasBody)
                    newPage();
                printBand(s.headers[level]);
                s.open = level + 1;
            }
            s.groupValues = values;
        }
        s.firstRow = false;
        // The line is set before feeding and printing, so both see this row's number.
        m_eval.setLine(++s.line);
        feed(s.master);
        printBand(s.master);
        m_eval.keep(s.set);
        rows.next();
        --budget;
    }
    if (!rows.eof())
        return false;
    // A set with no rows prints no header and closes no group.
    if (!s.firstRow)
        closeGroups(s, 0);
    return true;
}

void Preparation::finish()
{
    m_out.pages.setTotalPages(int(m_out.pages.size()));
}

// Each call lays out at least one row; the caller repeats until this returns false.
bool Preparation::step(int rows)
{
    m_eval.host([this, rows] { layOut(rows); });
    return m_phase != Phase::Done;
}

void Preparation::layOut(int rows)
{
    int budget = std::max(1, rows);
    if (m_phase == Phase::Start)
        startPage();
    while (m_phase == Phase::Sections && budget > 0) {
        if (m_section >= m_sections.size()) {
            m_phase = Phase::Summary;
        } else if (sectionStep(m_sections[m_section], budget)) {
            ++m_section;
        }
    }
    // The summary follows the last section. Then the final page's footers print and the total page
    // count is fixed.
    if (m_phase == Phase::Summary) {
        for (BandPlan &b : m_summaries)
            printBand(b);
        finishPage();
        finish();
        m_phase = Phase::Done;
    }
}

} // namespace report
