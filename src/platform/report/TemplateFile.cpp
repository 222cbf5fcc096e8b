/*
 * Converts a report Template to and from indented JSON. Writing builds one JSON object for the
 * page, each variable, each band and each object through the *ToJson helpers. Reading walks the
 * same shape through Reader, whose typed getters take defaults for missing members and throw the
 * internal BadFile on wrong types or out-of-range lengths, as enumValue does on unknown names.
 * parseTemplate is the one place BadFile is caught and turned into err::FileOpenError, so a
 * failing read returns no template at all. saveTemplate runs the serialized bytes through
 * parseTemplate before touching the disk, and the geometry helpers let callers bring objects into
 * the range the reader accepts.
 */
#include "platform/report/TemplateFile.h"

#include "platform/errors/Exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace report {
namespace {

// The "format" member every file must carry; templateFromJson refuses any other value, a missing
// or non-string one included, as not a report template.
const QString kFormatName = QStringLiteral("kestrova-report");

// A fault of the file, with the reason the message gives.
struct BadFile
{
    QString reason;
};

// The file's spelling of an enum value, found by a linear scan of a name table; a value missing
// from the table gives an empty string, which enumValue would refuse on reading.
template<typename E, std::size_t N>
QString enumName(E value, const std::array<std::pair<E, const char *>, N> &names)
{
    for (const auto &[v, name] : names) {
        if (v == value)
            return QString::fromLatin1(name);
    }
    return {};
}

// The reverse lookup, matched case-sensitively, so "Left" is refused where "left" is accepted;
// `what` only names the kind of value in the message, e.g. unknown band kind "footer".
template<typename E, std::size_t N>
E enumValue(const QString &text, const std::array<std::pair<E, const char *>, N> &names,
            const char *what)
{
    for (const auto &[v, name] : names) {
        if (text == QLatin1String(name))
            return v;
    }
    throw BadFile {QStringLiteral("unknown %1 \"%2\"").arg(QLatin1String(what), text)};
}

// These tables are the file's vocabulary: changing a spelling makes existing files unreadable, and
// an enum value without an entry is written as an empty string.
constexpr std::array<std::pair<BandKind, const char *>, 7> kBandNames {{
    {BandKind::ReportTitle, "reportTitle"},
    {BandKind::PageHeader, "pageHeader"},
    {BandKind::GroupHeader, "groupHeader"},
    {BandKind::MasterData, "masterData"},
    {BandKind::GroupFooter, "groupFooter"},
    {BandKind::ReportSummary, "reportSummary"},
    {BandKind::PageFooter, "pageFooter"},
}};
constexpr std::array<std::pair<ObjectKind, const char *>, 5> kObjectNames {{
    {ObjectKind::Text, "text"},
    {ObjectKind::Line, "line"},
    {ObjectKind::Rectangle, "rectangle"},
    {ObjectKind::Picture, "picture"},
    {ObjectKind::Chart, "chart"},
}};
constexpr std::array<std::pair<HAlign, const char *>, 4> kHAlignNames {{
    {HAlign::Left, "left"},
    {HAlign::Center, "center"},
    {HAlign::Right, "right"},
    {HAlign::Justify, "justify"},
}};
constexpr std::array<std::pair<VAlign, const char *>, 3> kVAlignNames {{
    {VAlign::Top, "top"},
    {VAlign::Center, "center"},
    {VAlign::Bottom, "bottom"},
}};
constexpr std::array<std::pair<ChartKind, const char *>, 3> kChartNames {{
    {ChartKind::Bar, "bar"},
    {ChartKind::Line, "line"},
    {ChartKind::Pie, "pie"},
}};

// Empty for an invalid colour, which Reader::color reads back as invalid, e.g. a transparent fill;
// opaque colours are written as #rrggbb and others as #aarrggbb so the alpha survives the round
// trip.
QString colorText(const QColor &color)
{
    if (!color.isValid())
        return {};
    return color.name(color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

// Typed reads of one JSON object; a member of the wrong type is a fault of the file, a missing
// one takes the default.
class Reader
{
public:
    // `where` names the part of the file being read, e.g. "band 2 object 3 font", and starts every
    // message this reader throws.
    Reader(const QJsonObject &object, QString where) : m_object(object), m_where(std::move(where))
    {
    }

    QString text(const char *key, const QString &fallback = {}) const
    {
        const QJsonValue v = m_object.value(QLatin1String(key));
        // isUndefined tells a missing member from an explicit null, so null is a type fault and
        // not a default.
        if (v.isUndefined())
            return fallback;
        if (!v.isString())
            throw bad(key, "a text");
        return v.toString();
    }
    double number(const char *key, double fallback) const
    {
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined())
            return fallback;
        // JSON numbers are all doubles here, so an integer such as a version of 1 passes this
        // check too.
        if (!v.isDouble())
            throw bad(key, "a number");
        return v.toDouble();
    }
    // A number limited to 0..kMaxTemplateLength, used for positions, heights, frame widths and
    // margins; the fallback goes through the same check.
    double length(const char *key, double fallback) const
    {
        const double v = number(key, fallback);
        if (v < 0 || v > kMaxTemplateLength)
            throw BadFile {QStringLiteral("%1: %2 out of range").arg(m_where, QLatin1String(key))};
        return v;
    }
    bool flag(const char *key, bool fallback) const
    {
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined())
            return fallback;
        if (!v.isBool())
            throw bad(key, "true or false");
        return v.toBool();
    }
    QColor color(const char *key, const QColor &fallback) const
    {
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined())
            return fallback;
        if (!v.isString())
            throw bad(key, "a colour");
        // An empty string is the written form of an invalid colour, so it yields QColor() instead
        // of a fault.
        if (v.toString().isEmpty())
            return {};
        QColor c = QColor::fromString(v.toString());
        if (!c.isValid())
            throw bad(key, "a colour");
        return c;
    }
    // A missing nested object reads as an empty one, so a Reader over it hands out every default;
    // e.g. an object without "font" gets the FontSpec defaults.
    QJsonObject object(const char *key) const
    {
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined())
            return {};
        if (!v.isObject())
            throw bad(key, "an object");
        return v.toObject();
    }
    QJsonArray array(const char *key) const
    {
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined())
            return {};
        if (!v.isArray())
            throw bad(key, "a list");
        return v.toArray();
    }
    const QString &where() const { return m_where; }

private:
    // Returned rather than thrown so each getter can write `throw bad(...)`; the message reads
    // e.g. "page: width is not a number".
    BadFile bad(const char *key, const char *expected) const
    {
        return BadFile {QStringLiteral("%1: %2 is not %3")
                            .arg(m_where, QLatin1String(key), QLatin1String(expected))};
    }

    QJsonObject m_object;
    QString m_where;
};

// For list elements, which Reader cannot check because they have no key; `where` gives the
// element's position, counted from 1.
QJsonObject asObject(const QJsonValue &value, const QString &where)
{
    if (!value.isObject())
        throw BadFile {QStringLiteral("%1 is not an object").arg(where)};
    return value.toObject();
}

QJsonObject frameToJson(const Frame &frame)
{
    return {{"left", frame.left},
            {"top", frame.top},
            {"right", frame.right},
            {"bottom", frame.bottom},
            {"color", colorText(frame.color)},
            {"width", frame.width}};
}

// Each member takes the same default Frame has, so a missing "frame" object gives an unframed box
// with a black 0.2 mm pen.
Frame frameFromJson(const Reader &r)
{
    Frame frame;
    frame.left = r.flag("left", false);
    frame.top = r.flag("top", false);
    frame.right = r.flag("right", false);
    frame.bottom = r.flag("bottom", false);
    frame.color = r.color("color", Qt::black);
    frame.width = r.length("width", 0.2);
    return frame;
}

QJsonObject objectToJson(const ReportObject &o)
{
    // Members shared by every kind come first; the switch adds only those of the object's kind, so
    // a line is written without text or font and reads back with their defaults.
    QJsonObject json {{"kind", enumName(o.kind, kObjectNames)},
                      {"name", o.name},
                      {"x", o.geometry.x()},
                      {"y", o.geometry.y()},
                      {"width", o.geometry.width()},
                      {"height", o.geometry.height()},
                      {"visible", o.visible},
                      {"beforePrint", o.beforePrint},
                      {"frame", frameToJson(o.frame)},
                      {"fill", colorText(o.fill)}};
    switch (o.kind) {
    case ObjectKind::Text:
        json.insert("text", o.text);
        json.insert("font",
                    QJsonObject {{"family", o.font.family},
                                 {"size", o.font.size},
                                 {"bold", o.font.bold},
                                 {"italic", o.font.italic},
                                 {"underline", o.font.underline}});
        json.insert("textColor", colorText(o.textColor));
        json.insert("hAlign", enumName(o.hAlign, kHAlignNames));
        json.insert("vAlign", enumName(o.vAlign, kVAlignNames));
        json.insert("wordWrap", o.wordWrap);
        json.insert("stretch", o.stretch);
        break;
    case ObjectKind::Picture:
        json.insert("pictureFile", o.pictureFile);
        // The picture's bytes are kept as Base64 text, since JSON holds no raw bytes;
        // objectFromJson decodes them strictly.
        json.insert("pictureData", QString::fromLatin1(o.pictureData.toBase64()));
        json.insert("keepAspect", o.keepAspect);
        break;
    case ObjectKind::Chart:
        json.insert("chart",
                    QJsonObject {{"kind", enumName(o.chart.kind, kChartNames)},
                                 {"dataSet", o.chart.dataSet},
                                 {"labelField", o.chart.labelField},
                                 {"valueField", o.chart.valueField},
                                 {"title", o.chart.title}});
        break;
    case ObjectKind::Line:
    case ObjectKind::Rectangle:
        break;
    }
    return json;
}

ReportObject objectFromJson(const QJsonObject &json, const QString &where)
{
    const Reader r(json, where);
    ReportObject o;
    // The kind has no fallback: a missing kind reads as an empty string, which enumValue refuses.
    o.kind = enumValue(r.text("kind"), kObjectNames, "object kind");
    o.name = r.text("name");
    // Lines may run up or left, so their extent may be negative; positions may not.
    const double x = r.length("x", 0);
    const double y = r.length("y", 0);
    // Width and height are read as plain numbers, not lengths, so only their sign is checked; a
    // line from (50, 20) to (40, 20) is stored as x 50, width -10 and accepted, while a rectangle
    // with width -10 is refused.
    const double w = r.number("width", 0);
    const double h = r.number("height", 0);
    if (o.kind != ObjectKind::Line && (w < 0 || h < 0))
        throw BadFile {QStringLiteral("%1: negative size").arg(where)};
    o.geometry = QRectF(x, y, w, h);
    o.visible = r.flag("visible", true);
    o.beforePrint = r.text("beforePrint");
    o.frame = frameFromJson(Reader(r.object("frame"), where + QStringLiteral(" frame")));
    o.fill = r.color("fill", QColor());
    // Every kind-specific member is read whatever the kind, each taking its default when absent,
    // so the font-size check below also applies to a line or rectangle, which objectToJson writes
    // without a font and which passes with the default 10.
    o.text = r.text("text");
    const Reader font(r.object("font"), where + QStringLiteral(" font"));
    o.font.family = font.text("family", o.font.family);
    o.font.size = font.number("size", o.font.size);
    if (o.font.size <= 0 || o.font.size > 1000)
        throw BadFile {QStringLiteral("%1: font size out of range").arg(where)};
    o.font.bold = font.flag("bold", false);
    o.font.italic = font.flag("italic", false);
    o.font.underline = font.flag("underline", false);
    o.textColor = r.color("textColor", Qt::black);
    o.hAlign = enumValue(r.text("hAlign", QStringLiteral("left")), kHAlignNames, "alignment");
    o.vAlign = enumValue(r.text("vAlign", QStringLiteral("top")), kVAlignNames, "alignment");
    o.wordWrap = r.flag("wordWrap", true);
    o.stretch = r.flag("stretch", false);
    o.pictureFile = r.text("pictureFile");
    // A missing member decodes to an empty byte array; invalid Base64 aborts the decode and the
    // object is refused instead of keeping damaged bytes.
    const QByteArray data = r.text("pictureData").toLatin1();
    auto decoded = QByteArray::fromBase64Encoding(data, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw BadFile {QStringLiteral("%1: damaged picture").arg(where)};
    o.pictureData = *decoded;
    o.keepAspect = r.flag("keepAspect", true);
    const Reader chart(r.object("chart"), where + QStringLiteral(" chart"));
    // As with the alignments, a missing chart kind falls back to a fixed spelling, while an
    // unknown one is a fault.
    o.chart.kind = enumValue(chart.text("kind", QStringLiteral("bar")), kChartNames, "chart kind");
    o.chart.dataSet = chart.text("dataSet");
    o.chart.labelField = chart.text("labelField");
    o.chart.valueField = chart.text("valueField");
    o.chart.title = chart.text("title");
    return o;
}

// Objects keep their order in the array, the order in which bandFromJson pushes them back.
QJsonObject bandToJson(const Band &band)
{
    QJsonArray objects;
    for (const ReportObject &o : band.objects)
        objects.append(objectToJson(o));
    return {{"kind", enumName(band.kind, kBandNames)},
            {"name", band.name},
            {"height", band.height},
            {"dataSet", band.dataSet},
            {"condition", band.condition},
            {"startNewPage", band.startNewPage},
            {"keepWithData", band.keepWithData},
            {"reprintOnNewPage", band.reprintOnNewPage},
            {"objects", objects}};
}

Band bandFromJson(const QJsonObject &json, const QString &where)
{
    const Reader r(json, where);
    Band band;
    band.kind = enumValue(r.text("kind"), kBandNames, "band kind");
    band.name = r.text("name");
    // The band's own default height stands when the file has none.
    band.height = r.length("height", band.height);
    band.dataSet = r.text("dataSet");
    band.condition = r.text("condition");
    band.startNewPage = r.flag("startNewPage", false);
    band.keepWithData = r.flag("keepWithData", false);
    band.reprintOnNewPage = r.flag("reprintOnNewPage", false);
    const QJsonArray objects = r.array("objects");
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Locations count from 1, so the third object of the second band is reported as "band 2
        // object 3".
        const QString at = QStringLiteral("%1 object %2").arg(where).arg(i + 1);
        band.objects.push_back(objectFromJson(asObject(objects.at(i), at), at));
    }
    return band;
}

// The checks run in file order and stop at the first fault, so the message names only that one.
Template templateFromJson(const QJsonObject &root)
{
    const Reader r(root, QStringLiteral("report"));
    // Read directly rather than through Reader, so a non-string format gives this message instead
    // of a type fault.
    if (root.value(QLatin1String("format")).toString() != kFormatName)
        throw BadFile {QStringLiteral("not a report template")};
    // A missing version reads as 0 and a fractional one such as 1.5 exceeds
    // kTemplateFormatVersion, so both are refused, as is any file newer than this reader.
    const double version = r.number("version", 0);
    if (version < 1 || version > kTemplateFormatVersion)
        throw BadFile {QStringLiteral("unsupported version %1").arg(version)};

    Template report;
    const Reader page(r.object("page"), QStringLiteral("page"));
    PageSetup &p = report.page;
    p.width = page.length("width", p.width);
    p.height = page.length("height", p.height);
    // Comes after the range check of length, so each side of the page must lie between 10 and
    // kMaxTemplateLength millimetres.
    if (p.width < 10 || p.height < 10)
        throw BadFile {QStringLiteral("page: too small")};
    p.landscape = page.flag("landscape", false);
    p.marginLeft = page.length("marginLeft", p.marginLeft);
    p.marginTop = page.length("marginTop", p.marginTop);
    p.marginRight = page.length("marginRight", p.marginRight);
    p.marginBottom = page.length("marginBottom", p.marginBottom);
    // Compared against the paper as printed: an A4 page in landscape has a paper width of 297, so
    // its left and right margins together must stay below 297.
    if (p.marginLeft + p.marginRight >= p.paperWidth()
        || p.marginTop + p.marginBottom >= p.paperHeight())
        throw BadFile {QStringLiteral("page: margins leave no room")};

    const QJsonArray variables = r.array("variables");
    for (qsizetype i = 0; i < variables.size(); ++i) {
        const QString at = QStringLiteral("variable %1").arg(i + 1);
        const Reader v(asObject(variables.at(i), at), at);
        // Names are taken as written; neither empty nor duplicate names are refused.
        report.variables.push_back({v.text("name"), v.text("value")});
    }
    const QJsonArray bands = r.array("bands");
    // Bands are kept in file order, which is the order the designer shows them.
    for (qsizetype i = 0; i < bands.size(); ++i) {
        const QString at = QStringLiteral("band %1").arg(i + 1);
        report.bands.push_back(bandFromJson(asObject(bands.at(i), at), at));
    }
    return report;
}

// `position` and `extent` of one axis with both ends within 0..kMaxTemplateLength; the
// position is moved when `move`, else the extent is cut.
void fitAxis(double &position, double &extent, bool move)
{
    const double max = kMaxTemplateLength;
    // Clamping the extent first keeps an over-long object within one limit; the branches then
    // place it. With move false, position 9990 and extent 50 become extent 10; with move true they
    // become position 9950, extent 50.
    extent = std::clamp(extent, -max, max);
    if (!move) {
        position = std::clamp(position, 0.0, max);
        extent = std::clamp(extent, -position, max - position);
    } else if (std::min(position, position + extent) < 0) {
        // Lower end below zero: a positive extent starts at 0, a negative one such as -30 starts
        // at 30 so its far end lands on 0.
        position = std::max(0.0, -extent);
    } else if (std::max(position, position + extent) > max) {
        // Upper end past the limit: a positive extent ends at the limit; a negative one such as
        // -30 starts at the limit and reaches 9970.
        position = std::min(max, max - extent);
    }
    // The far end is computed as the reader will compute it: rounding may not push it past.
    while (position + extent > max)
        position = std::nextafter(position, 0.0);
    while (position + extent < 0)
        position = std::nextafter(position, max);
}

// Both axes are fitted independently, so an object too far right and too low is moved, or cut, on
// each axis separately.
QRectF withinLimits(const QRectF &geometry, bool move)
{
    double x = geometry.x();
    double y = geometry.y();
    double w = geometry.width();
    double h = geometry.height();
    fitAxis(x, w, move);
    fitAxis(y, h, move);
    return QRectF(x, y, w, h);
}

// Every read failure leaves through this one message form, with `name` the file name only.
[[noreturn]] void refuse(const QString &name, const QString &reason)
{
    throw err::FileOpenError(QStringLiteral("Cannot read report %1: %2").arg(name, reason));
}

} // namespace

QRectF movedWithinTemplateLimits(const QRectF &geometry)
{
    return withinLimits(geometry, true);
}

QRectF cutToTemplateLimits(const QRectF &geometry)
{
    return withinLimits(geometry, false);
}

Template parseTemplate(const QByteArray &bytes, const QString &name)
{
    // Syntax errors are reported before any template check, with Qt's own description and the byte
    // offset where parsing stopped.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        refuse(name, QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset));
    if (!doc.isObject())
        refuse(name, QStringLiteral("not a report template"));
    // Only BadFile is converted; templateFromJson builds its Template locally, so nothing partly
    // read leaves this function.
    try {
        return templateFromJson(doc.object());
    } catch (const BadFile &bad) {
        refuse(name, bad.reason);
    }
}

Template loadTemplate(const QString &path)
{
    // Only the file name, not its directory, appears in messages.
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        refuse(name, file.errorString());
    return parseTemplate(file.readAll(), name);
}

QByteArray serializeTemplate(const Template &report)
{
    const PageSetup &p = report.page;
    QJsonArray variables;
    for (const Variable &v : report.variables)
        variables.append(QJsonObject {{"name", v.name}, {"value", v.value}});
    QJsonArray bands;
    for (const Band &band : report.bands)
        bands.append(bandToJson(band));
    const QJsonObject root {{"format", kFormatName},
                            {"version", kTemplateFormatVersion},
                            {"page",
                             QJsonObject {{"width", p.width},
                                          {"height", p.height},
                                          {"landscape", p.landscape},
                                          {"marginLeft", p.marginLeft},
                                          {"marginTop", p.marginTop},
                                          {"marginRight", p.marginRight},
                                          {"marginBottom", p.marginBottom}}},
                            {"variables", variables},
                            {"bands", bands}};
    // Indented output puts one member per line, which keeps files diffable.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

void saveTemplate(const Template &report, const QString &path)
{
    // The bytes to be written are parsed back first, so a template that breaks the reader's rules,
    // e.g. margins wider than the paper or a position beyond kMaxTemplateLength, is refused before
    // the file is opened.
    const QByteArray bytes = serializeTemplate(report);
    try {
        parseTemplate(bytes, QFileInfo(path).fileName());
    } catch (const err::FileOpenError &e) {
        // The message then reads "Cannot create file <path>. Cannot read report <name>: <reason>".
        throw err::FileCreateError(
            QStringLiteral("Cannot create file %1. %2").arg(path, e.message()));
    }
    // QSaveFile writes to a temporary file and replaces `path` only on commit, so a failure before
    // commit leaves the former file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw err::FileCreateError(
            QStringLiteral("Cannot create file %1. %2").arg(path, file.errorString()));
    file.write(bytes);
    // commit also reports a failed write, and only a successful commit puts the new file in place.
    if (!file.commit())
        throw err::FileCreateError(
            QStringLiteral("Cannot create file %1. %2").arg(path, file.errorString()));
}

} // namespace report
