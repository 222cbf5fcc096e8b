/*
 * Holds the one table of export formats, which the lookup, the file-dialog filter and the
 * extension completion all read, so a format's caption and extensions are defined only here.
 */
#include "platform/report/export/ExportFormats.h"

#include <QFileInfo>

#include <algorithm>

namespace report {

const std::vector<ExportFormatInfo> &exportFormats()
{
    // Built once, on first call, and shared by reference; the order here is the order the windows
    // list the formats in.
    static const std::vector<ExportFormatInfo> formats = {
        {ExportFormat::Pdf, QStringLiteral("PDF file"), {QStringLiteral("pdf")}},
        {ExportFormat::Html,
         QStringLiteral("HTML page"),
         {QStringLiteral("html"), QStringLiteral("htm")}},
        {ExportFormat::Xlsx, QStringLiteral("Excel workbook"), {QStringLiteral("xlsx")}},
        {ExportFormat::Xml, QStringLiteral("XML file"), {QStringLiteral("xml")}},
        {ExportFormat::Rtf, QStringLiteral("RTF document"), {QStringLiteral("rtf")}},
        {ExportFormat::Csv, QStringLiteral("CSV file"), {QStringLiteral("csv")}},
        {ExportFormat::Text, QStringLiteral("Text file"), {QStringLiteral("txt")}},
        {ExportFormat::Png, QStringLiteral("PNG pictures"), {QStringLiteral("png")}},
    };
    return formats;
}

const ExportFormatInfo &exportFormatInfo(ExportFormat format)
{
    const auto &formats = exportFormats();
    // Dereferences the match without checking for the end, so every ExportFormat passed in must
    // have an entry in the table.
    return *std::find_if(formats.begin(), formats.end(),
                         [format](const ExportFormatInfo &f) { return f.format == format; });
}

QString exportFilter(ExportFormat format)
{
    const ExportFormatInfo &info = exportFormatInfo(format);
    QStringList patterns;
    for (const QString &extension : info.extensions)
        patterns << QStringLiteral("*.") + extension;
    // For Html this gives "HTML page (*.html *.htm)".
    return QStringLiteral("%1 (%2)").arg(info.caption, patterns.join(QLatin1Char(' ')));
}

QString withExportExtension(const QString &path, ExportFormat format)
{
    const QStringList &extensions = exportFormatInfo(format).extensions;
    // The suffix is matched without regard to case, so "report.HTM" stays as it is for Html, while
    // "report" becomes "report.html" and "a.tar" becomes "a.tar.pdf" for Pdf.
    if (extensions.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive))
        return path;
    return path + QLatin1Char('.') + extensions.first();
}

} // namespace report
