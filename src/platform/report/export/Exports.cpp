/*
 * Writes the PDF, CSV, plain text, HTML and PNG exports of a prepared report. Each export opens an
 * ExportFile, or an ExportSeries of files for PNG, writes into it and commits only after the last
 * page. Between pages, tellProgress throws ExportCancelled when the callback declines, so commit
 * is never reached. textRows groups a page's texts into lines by their tops, and the CSV and plain
 * text exports build their output from those lines. The pointers it returns point into the page
 * passed in, which is why each export keeps a copy of the page while it walks the rows.
 */
#include "platform/report/export/Exports.h"

#include "platform/errors/Exceptions.h"
#include "platform/report/PagePainter.h"
#include "platform/report/export/CssFont.h"
#include "platform/report/export/ExportFile.h"
#include "platform/report/export/ExportText.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace report {
namespace {

// Texts whose tops differ by less than this are on one line.
constexpr float kRowTolerance = 0.5f;
// The width of a character column of the plain text export.
constexpr double kTextColumnMm = 2.0;

// The text on one line: each line break, whatever its form, a blank.
QString oneLine(const QString &text)
{
    QString s = exportableText(text);
    // "\r\n" is replaced before the single breaks so that a Windows break becomes one blank. For
    // example, "a\r\nb" gives "a b", not "a  b".
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar lineBreak : {QChar(u'\n'), QChar(u'\r'), QChar(QChar::LineSeparator)})
        s.replace(lineBreak, QLatin1Char(' '));
    return s;
}

// Quotes a field only when it holds a comma, a double quote, CR or LF, and doubles each inner
// quote. For example, say "hi" becomes "say ""hi""".
QString csvField(const QString &original)
{
    const QString text = exportableText(original);
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString mm(double value)
{
    return QString::number(value, 'f', 2) + QLatin1String("mm");
}

QString cssColor(const QColor &color)
{
    return color.name(QColor::HexRgb);
}

QString borderCss(const Frame &frame)
{
    // Gives no CSS when no side is set. Otherwise each set side gets one declaration, all with the
    // same width and colour; a 0.3 mm black left side gives "border-left:0.30mm solid #000000;".
    if (!frame.any())
        return {};
    const QString line = QStringLiteral("%1 solid %2").arg(mm(frame.width), cssColor(frame.color));
    QString css;
    if (frame.left)
        css += QStringLiteral("border-left:%1;").arg(line);
    if (frame.top)
        css += QStringLiteral("border-top:%1;").arg(line);
    if (frame.right)
        css += QStringLiteral("border-right:%1;").arg(line);
    if (frame.bottom)
        css += QStringLiteral("border-bottom:%1;").arg(line);
    return css;
}

QString textCss(const TextStyle &s)
{
    // Indexed by the integer value of hAlign, so this order must match the alignment's values 0 to
    // 3.
    static const char *const aligns[] = {"left", "center", "right", "justify"};
    QString css = QStringLiteral("font-family:%1;font-size:%2pt;color:%3;text-align:%4;")
                      .arg(cssFontFamilies(s.font))
                      .arg(s.font.size)
                      .arg(cssColor(s.textColor))
                      .arg(QLatin1String(aligns[int(s.hAlign)]));
    if (s.font.bold)
        css += QStringLiteral("font-weight:bold;");
    if (s.font.italic)
        css += QStringLiteral("font-style:italic;");
    if (s.font.underline)
        css += QStringLiteral("text-decoration:underline;");
    if (!s.wordWrap)
        css += QStringLiteral("white-space:nowrap;");
    return css;
}

QString pngDataUri(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

} // namespace

void tellProgress(const ExportProgress &progress, int done, int total)
{
    // Without a callback the export never stops early. A false return ends the export by throwing.
    if (progress && !progress(done, total))
        throw ExportCancelled();
}

void setPaper(QPagedPaintDevice &device, const PageSetup &page)
{
    // Size and orientation are given separately, and the margins are zero, so painting starts at
    // the paper's corner.
    device.setPageLayout(
        QPageLayout(QPageSize(QSizeF(page.width, page.height), QPageSize::Millimeter),
                    page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
}

void exportPdf(const PreparedReport &report, const QString &path, const ExportProgress &progress)
{
    ExportFile file(path);
    {
        QPdfWriter writer(&file);
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("Kestrova"));
        writer.setTitle(exportableText(report.title));
        setPaper(writer, report.page);
        QPainter painter;
        if (!painter.begin(&writer))
            file.fail(QStringLiteral("The PDF could not be started."));
        PageFonts fonts;
        for (int i = 0; i < report.pageCount(); ++i) {
            tellProgress(progress, i, report.pageCount());
            // A new page is started only between pages, so no blank page comes first.
            if (i > 0)
                writer.newPage();
            paintPage(painter, report, i, writer.resolution(), fonts);
        }
        painter.end();
    }
    file.commit();
}

std::vector<std::vector<const PageItem *>> textRows(const PreparedPage &page)
{
    std::vector<const PageItem *> texts;
    for (const PageItem &item : page.items) {
        if (item.kind == ItemKind::Text)
            texts.push_back(&item);
    }
    // The stable sort keeps page order among texts with equal tops, which also fixes their order
    // within a row once they are sorted by x.
    std::stable_sort(texts.begin(), texts.end(),
                     [](const PageItem *a, const PageItem *b) { return a->y < b->y; });
    std::vector<std::vector<const PageItem *>> rows;
    for (const PageItem *item : texts) {
        // Each top is compared with the row's first, topmost text, not with the previous one, so a
        // slow drift cannot chain lines together. Tops 10.0, 10.3 and 10.6 give {10.0, 10.3}, and
        // 10.6 starts a new row because 0.6 ≥ 0.5.
        if (rows.empty() || item->y - rows.back().front()->y >= kRowTolerance)
            rows.emplace_back();
        rows.back().push_back(item);
    }
    for (auto &row : rows)
        std::stable_sort(row.begin(), row.end(),
                         [](const PageItem *a, const PageItem *b) { return a->x < b->x; });
    // The pointers point into page.items and are valid only while that page lives.
    return rows;
}

void exportCsv(const PreparedReport &report, const QString &path, const ExportProgress &progress)
{
    ExportFile file(path);
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    const auto record = [&out](const QStringList &texts) {
        QStringList fields;
        for (const QString &text : texts)
            fields << csvField(text);
        // Each record ends with CRLF.
        out << fields.join(QLatin1Char(',')) << "\r\n";
    };
    // When tableRows returns false, the records come from each page's lines of text instead, one
    // record per line.
    if (!tableRows(report, record, progress)) {
        for (int i = 0; i < report.pageCount(); ++i) {
            tellProgress(progress, i, report.pageCount());
            // The rows point into the page, which lives as long as they do.
            const PreparedPage page = report.pages[std::size_t(i)];
            for (const auto &row : textRows(page)) {
                QStringList texts;
                for (const PageItem *item : row)
                    texts << item->text;
                record(texts);
            }
        }
    }
    out.flush();
    file.commit();
}

void exportText(const PreparedReport &report, const QString &path, const ExportProgress &progress)
{
    ExportFile file(path);
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    for (int i = 0; i < report.pageCount(); ++i) {
        tellProgress(progress, i, report.pageCount());
        // A form feed separates pages and is not written after the last one.
        if (i > 0)
            out << '\f';
        const PreparedPage page = report.pages[std::size_t(i)];
        for (const auto &row : textRows(page)) {
            QString line;
            for (const PageItem *item : row) {
                // Each text's column is its distance from the left margin in 2 mm steps, rounded
                // half away from zero. A text 13 mm right of the margin lands at column 7.
                const int column
                    = int(std::lround((item->x - report.page.marginLeft) / kTextColumnMm));
                // A blank always separates two texts. A text whose column is already passed
                // therefore follows right after, rather than overwriting: with "abc" on the line
                // and a column of 2, the line becomes "abc " plus the text.
                if (!line.isEmpty())
                    line += QLatin1Char(' ');
                if (line.size() < column)
                    line = line.leftJustified(column);
                line += oneLine(item->text);
            }
            // Trailing blanks are dropped, because column padding can leave them.
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
            out << line << '\n';
        }
    }
    out.flush();
    file.commit();
}

void exportHtml(const PreparedReport &report, const QString &path, const ExportProgress &progress)
{
    ExportFile file(path);
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    // Each page is a box the size of the paper, and every item inside it is placed absolutely in
    // millimetres from its top left corner.
    out << "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\"/>\n<title>"
        << exportableText(report.title).toHtmlEscaped()
        << "</title>\n<style>\n.page{position:relative;overflow:hidden;background:#fff;width:"
        << mm(report.page.paperWidth()) << ";height:" << mm(report.page.paperHeight())
        << ";margin:0 auto 5mm auto;border:1px solid #999}\n"
        << ".page div,.page img{position:absolute;box-sizing:border-box;overflow:hidden}\n"
        << "</style>\n</head>\n<body>\n";
    for (int i = 0; i < report.pageCount(); ++i) {
        tellProgress(progress, i, report.pageCount());
        const PreparedPage page = report.pages[std::size_t(i)];
        out << "<div class=\"page\">\n";
        for (const PageItem &item : page.items) {
            const TextStyle &s = report.styles[item.style];
            const QString box = QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
                                    .arg(mm(item.x), mm(item.y), mm(item.width), mm(item.height));
            switch (item.kind) {
            case ItemKind::Text: {
                // Escaping comes before the line breaks are turned into <br/>, so the tags added
                // here are not escaped.
                QString text = exportableText(item.text).toHtmlEscaped();
                text.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
                out << "<div style=\"" << box << textCss(s) << borderCss(s.frame)
                    << (s.fill.isValid() ? QStringLiteral("background:%1;").arg(cssColor(s.fill))
                                         : QString())
                    << "padding:0.5mm\">" << text << "</div>\n";
                break;
            }
            case ItemKind::Line:
            case ItemKind::Rectangle: {
                Frame frame = s.frame;
                // A rectangle shows all four sides. A line shows one side of its box: the top when
                // its height is zero, otherwise the left.
                frame.setAll(item.kind == ItemKind::Rectangle);
                if (item.kind == ItemKind::Line)
                    (item.height == 0 ? frame.top : frame.left) = true;
                const bool filled = item.kind == ItemKind::Rectangle && s.fill.isValid();
                out << "<div style=\"" << box << borderCss(frame)
                    << (filled ? QStringLiteral("background:%1;").arg(cssColor(s.fill)) : QString())
                    << "\"></div>\n";
                break;
            }
            case ItemKind::Picture:
                if (item.resource >= 0)
                    out << "<img style=\"" << box << "\" alt=\"\" src=\""
                        << pngDataUri(report.pictures[std::size_t(item.resource)]) << "\"/>\n";
                break;
            // Charts have no HTML form here and are left out of the page.
            case ItemKind::Chart:
                break;
            }
        }
        out << "</div>\n";
    }
    out << "</body>\n</html>\n";
    out.flush();
    file.commit();
}

QString pngPagePath(const QString &path, int index)
{
    // The first page uses the path as given. Later pages get their one-based number before the
    // suffix, so "report.png" at index 2 becomes "report_3.png".
    if (index == 0)
        return path;
    const QFileInfo info(path);
    return info.dir().filePath(
        QStringLiteral("%1_%2.%3").arg(info.completeBaseName()).arg(index + 1).arg(info.suffix()));
}

QStringList exportPng(const PreparedReport &report, const QString &path, double dpi,
                      const ExportProgress &progress)
{
    // The picture's size is checked before any file is made, so a too-high dpi fails at once. The
    // megabytes in the message are rounded up.
    const double bytes = pictureBytes(report.page, dpi);
    if (bytes > kMaxPictureBytes)
        throw err::FileCreateError(
            QStringLiteral("Cannot create file %1. A page's picture would need %2 MB, more than "
                           "the %3 MB allowed.")
                .arg(path)
                .arg(std::ceil(bytes / (1024 * 1024)), 0, 'f', 0)
                .arg(kMaxPictureBytes / (1024 * 1024), 0, 'f', 0));
    // Every page file is added to one series and committed together after the last page. A cancel
    // or a failed write throws before series.commit() runs.
    ExportSeries series(path);
    QStringList written;
    for (int i = 0; i < report.pageCount(); ++i) {
        tellProgress(progress, i, report.pageCount());
        const QString name = pngPagePath(path, i);
        ExportFile &file = series.add(name);
        if (!pageImage(report, i, dpi).save(&file, "PNG"))
            file.fail(QStringLiteral("The picture could not be written."));
        written << name;
    }
    series.commit();
    return written;
}

} // namespace report
