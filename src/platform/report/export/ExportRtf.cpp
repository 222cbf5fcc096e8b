// The RTF export: a document for word processors with every text of the prepared report in a
// frame at its place on its page, in its font, size, colour and alignment. Lines, rectangles,
// pictures and charts are not carried over.
#include "platform/report/export/ExportFile.h"
#include "platform/report/export/ExportText.h"
#include "platform/report/export/Exports.h"

#include <cmath>
#include <map>

namespace report {
namespace {

int twips(double mm)
{
    return int(std::lround(mm * 1440 / 25.4));
}

// RTF text: the special characters escaped, everything past ASCII as Unicode escapes (a
// character past U+FFFF as its surrogate pair) with a question mark for readers that know none.
QByteArray rtfText(const QString &text)
{
    QByteArray out;
    for (QChar c : exportableText(text)) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n' || c == QChar::LineSeparator) {
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u >= 0x80) {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

// The font and colour tables, numbered in the order first met.
class Tables
{
public:
    explicit Tables(const PreparedReport &report)
    {
        for (const TextStyle &style : report.styles) {
            m_fonts.try_emplace(style.font.family, int(m_fonts.size()));
            m_colors.try_emplace(style.textColor.rgb() & 0xffffff, int(m_colors.size()) + 1);
        }
    }
    int font(const TextStyle &s) const { return m_fonts.at(s.font.family); }
    int color(const TextStyle &s) const { return m_colors.at(s.textColor.rgb() & 0xffffff); }

    QByteArray header() const
    {
        std::vector<QString> fonts(m_fonts.size());
        for (const auto &[family, n] : m_fonts)
            fonts[std::size_t(n)] = family;
        QByteArray out = "{\\fonttbl";
        for (std::size_t n = 0; n < fonts.size(); ++n) {
            QString name = fonts[n];
            name.remove(QLatin1Char(';'));
            out += "{\\f" + QByteArray::number(qulonglong(n)) + "\\fnil " + rtfText(name) + ";}";
        }
        out += "}\n{\\colortbl;";
        std::vector<QRgb> colors(m_colors.size());
        for (const auto &[rgb, n] : m_colors)
            colors[std::size_t(n - 1)] = rgb;
        for (QRgb rgb : colors)
            out += "\\red" + QByteArray::number(qRed(rgb)) + "\\green"
                + QByteArray::number(qGreen(rgb)) + "\\blue" + QByteArray::number(qBlue(rgb)) + ';';
        return out + "}\n";
    }

private:
    std::map<QString, int> m_fonts;
    std::map<QRgb, int> m_colors;
};

QByteArray frame(const PageItem &item, const TextStyle &s, const Tables &tables)
{
    static const char *const aligns[] = {"\\ql", "\\qc", "\\qr", "\\qj"};
    QByteArray out = "{\\pard\\pvpg\\phpg\\posx" + QByteArray::number(twips(item.x)) + "\\posy"
        + QByteArray::number(twips(item.y)) + "\\absw" + QByteArray::number(twips(item.width))
        + "\\absh-" + QByteArray::number(twips(item.height)) + "\\dxfrtext0" + aligns[int(s.hAlign)]
        + "\\plain\\f" + QByteArray::number(tables.font(s)) + "\\fs"
        + QByteArray::number(int(std::lround(s.font.size * 2))) + "\\cf"
        + QByteArray::number(tables.color(s));
    if (s.font.bold)
        out += "\\b";
    if (s.font.italic)
        out += "\\i";
    if (s.font.underline)
        out += "\\ul";
    return out + ' ' + rtfText(item.text) + "\\par}\n";
}

} // namespace

void exportRtf(const PreparedReport &report, const QString &path, const ExportProgress &progress)
{
    ExportFile file(path);
    const Tables tables(report);
    const PageSetup &page = report.page;
    file.write("{\\rtf1\\ansi\\deff0\\uc1\n" + tables.header() + "{\\info{\\title "
               + rtfText(report.title) + "}}\n\\paperw"
               + QByteArray::number(twips(page.paperWidth())) + "\\paperh"
               + QByteArray::number(twips(page.paperHeight())) + "\\margl0\\margr0\\margt0\\margb0"
               + (page.landscape ? "\\landscape" : "") + '\n');
    for (int i = 0; i < report.pageCount(); ++i) {
        tellProgress(progress, i, report.pageCount());
        // Frames anchor to the paragraph that follows them; that paragraph starts the page.
        QByteArray body;
        for (const PageItem &item : report.pages[std::size_t(i)].items) {
            if (item.kind == ItemKind::Text)
                body += frame(item, report.styles[item.style], tables);
        }
        body += i > 0 ? "\\pard\\plain\\pagebb\\par\n" : "\\pard\\plain\\par\n";
        file.write(body);
    }
    file.write("}\n");
    file.commit();
}

} // namespace report
