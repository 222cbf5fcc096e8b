// The XML export: the prepared report as it lies on its pages, for other programs to read.
//
// Schema, version 1 (namespace "urn:kestrova:prepared-report"). Lengths are millimetres from the
// paper's top left corner, written with two decimals; Booleans are "true" or "false".
//
//   <report version="1" title="..." pages="N" paperWidth="mm" paperHeight="mm"
//           landscape="bool" xmlns="urn:kestrova:prepared-report">
//     <page number="1..N">                      one per page, in order
//       <text x y width height font size bold italic underline color align valign>the text</text>
//           font: family name; size: points; color: "#rrggbb"; align: left|center|right|justify;
//           valign: top|center|bottom; line breaks of the text are kept as newlines
//       <line x y width height color lineWidth/>          a line from (x, y) to (x+width, y+height)
//       <rectangle x y width height color lineWidth fill/> fill: "#rrggbb", absent when none
//       <picture x y width height>base64 PNG</picture>
//       <chart x y width height kind title>               kind: bar|line|pie
//         <value label="...">number</value>               one per data point, in order
//       </chart>
//     </page>
//   </report>
//
// Readers must ignore attributes and elements they do not know: a later version only adds.
#include "platform/report/export/ExportFile.h"
#include "platform/report/export/ExportText.h"
#include "platform/report/export/Exports.h"

#include <QBuffer>
#include <QXmlStreamWriter>

namespace report {
namespace {

constexpr int kSchemaVersion = 1;

QString number(double value)
{
    return QString::number(value, 'f', 2);
}

QString boolean(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The text with what XML 1.0 cannot hold replaced, its line breaks as newlines.
QString xmlText(const QString &text)
{
    QString clean = exportableText(text);
    clean.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return clean;
}

void writeBox(QXmlStreamWriter &xml, const PageItem &item)
{
    xml.writeAttribute(QStringLiteral("x"), number(item.x));
    xml.writeAttribute(QStringLiteral("y"), number(item.y));
    xml.writeAttribute(QStringLiteral("width"), number(item.width));
    xml.writeAttribute(QStringLiteral("height"), number(item.height));
}

void writeText(QXmlStreamWriter &xml, const PageItem &item, const TextStyle &s)
{
    static const char *const aligns[] = {"left", "center", "right", "justify"};
    static const char *const valigns[] = {"top", "center", "bottom"};
    xml.writeStartElement(QStringLiteral("text"));
    writeBox(xml, item);
    xml.writeAttribute(QStringLiteral("font"), xmlText(s.font.family));
    xml.writeAttribute(QStringLiteral("size"), QString::number(s.font.size));
    xml.writeAttribute(QStringLiteral("bold"), boolean(s.font.bold));
    xml.writeAttribute(QStringLiteral("italic"), boolean(s.font.italic));
    xml.writeAttribute(QStringLiteral("underline"), boolean(s.font.underline));
    xml.writeAttribute(QStringLiteral("color"), s.textColor.name(QColor::HexRgb));
    xml.writeAttribute(QStringLiteral("align"), QLatin1String(aligns[int(s.hAlign)]));
    xml.writeAttribute(QStringLiteral("valign"), QLatin1String(valigns[int(s.vAlign)]));
    xml.writeCharacters(xmlText(item.text));
    xml.writeEndElement();
}

void writeShape(QXmlStreamWriter &xml, const PageItem &item, const TextStyle &s)
{
    const bool line = item.kind == ItemKind::Line;
    xml.writeStartElement(line ? QStringLiteral("line") : QStringLiteral("rectangle"));
    writeBox(xml, item);
    xml.writeAttribute(QStringLiteral("color"), s.frame.color.name(QColor::HexRgb));
    xml.writeAttribute(QStringLiteral("lineWidth"), number(s.frame.width));
    if (!line && s.fill.isValid())
        xml.writeAttribute(QStringLiteral("fill"), s.fill.name(QColor::HexRgb));
    xml.writeEndElement();
}

void writePicture(QXmlStreamWriter &xml, const PageItem &item, const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    xml.writeStartElement(QStringLiteral("picture"));
    writeBox(xml, item);
    xml.writeCharacters(QString::fromLatin1(png.toBase64()));
    xml.writeEndElement();
}

void writeChart(QXmlStreamWriter &xml, const PageItem &item, const ChartData &chart)
{
    static const char *const kinds[] = {"bar", "line", "pie"};
    xml.writeStartElement(QStringLiteral("chart"));
    writeBox(xml, item);
    xml.writeAttribute(QStringLiteral("kind"), QLatin1String(kinds[int(chart.spec.kind)]));
    xml.writeAttribute(QStringLiteral("title"), xmlText(chart.spec.title));
    for (std::size_t i = 0; i < chart.values.size(); ++i) {
        xml.writeStartElement(QStringLiteral("value"));
        xml.writeAttribute(QStringLiteral("label"), xmlText(chart.labels.value(qsizetype(i))));
        xml.writeCharacters(QString::number(chart.values[i]));
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

void writePage(QXmlStreamWriter &xml, const PreparedReport &report, int index)
{
    xml.writeStartElement(QStringLiteral("page"));
    xml.writeAttribute(QStringLiteral("number"), QString::number(index + 1));
    for (const PageItem &item : report.pages[std::size_t(index)].items) {
        const TextStyle &style = report.styles[item.style];
        switch (item.kind) {
        case ItemKind::Text:
            writeText(xml, item, style);
            break;
        case ItemKind::Line:
        case ItemKind::Rectangle:
            writeShape(xml, item, style);
            break;
        case ItemKind::Picture:
            if (item.resource >= 0)
                writePicture(xml, item, report.pictures[std::size_t(item.resource)]);
            break;
        case ItemKind::Chart:
            if (item.resource >= 0)
                writeChart(xml, item, report.charts[std::size_t(item.resource)]);
            break;
        }
    }
    xml.writeEndElement();
}

} // namespace

void exportXml(const PreparedReport &report, const QString &path, const ExportProgress &progress)
{
    ExportFile file(path);
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("report"));
    xml.writeDefaultNamespace(QStringLiteral("urn:kestrova:prepared-report"));
    xml.writeAttribute(QStringLiteral("version"), QString::number(kSchemaVersion));
    xml.writeAttribute(QStringLiteral("title"), xmlText(report.title));
    xml.writeAttribute(QStringLiteral("pages"), QString::number(report.pageCount()));
    xml.writeAttribute(QStringLiteral("paperWidth"), number(report.page.paperWidth()));
    xml.writeAttribute(QStringLiteral("paperHeight"), number(report.page.paperHeight()));
    xml.writeAttribute(QStringLiteral("landscape"), boolean(report.page.landscape));
    for (int i = 0; i < report.pageCount() && !xml.hasError(); ++i) {
        tellProgress(progress, i, report.pageCount());
        writePage(xml, report, i);
    }
    xml.writeEndDocument();
    if (xml.hasError())
        file.fail(QStringLiteral("The XML document could not be written."));
    file.commit();
}

} // namespace report
