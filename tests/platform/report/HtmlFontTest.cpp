#include "TestFiles.h"

#include "platform/report/PreparedReport.h"
#include "platform/report/Report.h"
#include "platform/report/export/CssFont.h"

#include <QFontDatabase>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace report;

// The generic family follows what the template asks for wherever that names a kind of type, and
// the printed font only where it does not: the machine's fonts change which font prints, never
// the kind of type the page names.
TEST(HtmlFontTest, GenericFamilyKeepsTheKindTheTemplateAsksFor)
{
    struct Case
    {
        const char *asked;
        QFont::StyleHint hint;
        const char *printed;
        bool printedFixedPitch;
        const char *generic;
    };
    const std::vector<Case> cases {
        // A machine whose fontconfig does not mark its monospace font as fixed pitch.
        {"Monospace", QFont::AnyStyle, "Noto Sans Mono", false, "monospace"},
        {"Monospace", QFont::AnyStyle, "DejaVu Sans", false, "monospace"},
        {"Courier New", QFont::AnyStyle, "Liberation Sans", false, "monospace"},
        {"DejaVu Sans Mono", QFont::AnyStyle, "DejaVu Sans Mono", true, "monospace"},
        {"Sans Serif", QFont::AnyStyle, "DejaVu Sans Mono", true, "sans-serif"},
        {"Serif", QFont::AnyStyle, "DejaVu Sans", false, "serif"},
        {"Times New Roman", QFont::AnyStyle, "Tinos", false, "serif"},
        {"DejaVu Sans", QFont::AnyStyle, "Noto Serif", false, "sans-serif"},
        // A family that names no kind: the style hint, then the printed font.
        {"Arial", QFont::TypeWriter, "Arimo", false, "monospace"},
        {"Garamond", QFont::Serif, "DejaVu Sans", false, "serif"},
        {"Arial", QFont::SansSerif, "DejaVu Serif", false, "sans-serif"},
        {"No Such Family", QFont::AnyStyle, "Unnamed", true, "monospace"},
        {"No Such Family", QFont::AnyStyle, "Noto Serif", false, "serif"},
        {"No Such Family", QFont::AnyStyle, "Noto Sans", false, "sans-serif"},
        {"No Such Family", QFont::AnyStyle, "Unnamed", false, "sans-serif"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.asked) + " printed as " + c.printed);
        EXPECT_EQ(genericFamily(QString::fromLatin1(c.asked), c.hint,
                                QString::fromLatin1(c.printed), c.printedFixedPitch)
                      .toStdString(),
                  c.generic);
    }
}

// The HTML page names for each text the family it printed with, which a browser can find, and
// the kind of type last: a browser that has no such family still shows a sans-serif text without
// serifs. Whatever fonts the machine has, the generic family is the one the template asks for.
TEST(HtmlFontTest, EveryTextNamesARealFamilyAndItsGenericFamily)
{
    struct Case
    {
        const char *family; // in the template
        const char *generic; // nullptr: the printed font decides
    };
    const std::vector<Case> cases {
        {"Sans Serif", "sans-serif"},  {"Serif", "serif"},           {"Monospace", "monospace"},
        {"DejaVu Sans", "sans-serif"}, {"Courier New", "monospace"}, {"No Such Family", nullptr},
    };
    PreparedReport report;
    report.page.width = 100;
    report.page.height = 100;
    PreparedPage &page = report.pages.emplace_back();
    for (const Case &c : cases) {
        TextStyle style;
        style.font.family = QString::fromLatin1(c.family);
        PageItem item;
        item.y = float(10 * page.items.size());
        item.width = 50;
        item.height = 6;
        item.style = report.styleIndex(style);
        item.text = style.font.family;
        page.items.push_back(item);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fonts.html"));
    exportReport(report, ExportFormat::Html, path);
    const QString html = QString::fromUtf8(testing_support::readFile(path));

    static const QRegularExpression named(QStringLiteral("font-family:([^;]*);"));
    QStringList families;
    for (const QRegularExpressionMatch &m : named.globalMatch(html))
        families << m.captured(1);
    ASSERT_EQ(families.size(), qsizetype(cases.size())) << html.toStdString();
    const QStringList generics {QStringLiteral("monospace"), QStringLiteral("serif"),
                                QStringLiteral("sans-serif")};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].family);
        const QStringList names = families.at(qsizetype(i)).split(QLatin1Char(','));
        ASSERT_LE(names.size(), 2);
        if (cases[i].generic)
            EXPECT_EQ(names.last(), QString::fromLatin1(cases[i].generic));
        else
            EXPECT_TRUE(generics.contains(names.last())) << names.last().toStdString();
        EXPECT_FALSE(families.at(qsizetype(i)).contains(QLatin1String("'Sans Serif'")));
        // A machine without any font prints with none, and the page names the generic alone.
        if (names.size() == 1)
            continue;
        QString first = names.first();
        ASSERT_TRUE(first.startsWith(QLatin1Char('\'')) && first.endsWith(QLatin1Char('\'')));
        first = first.mid(1, first.size() - 2);
        EXPECT_TRUE(QFontDatabase::families().contains(first)) << first.toStdString();
    }
}
