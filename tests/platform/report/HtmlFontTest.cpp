#include "TestFiles.h"

#include "platform/report/PreparedReport.h"
#include "platform/report/Report.h"

#include <QFontDatabase>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace report;

// The HTML page names for each text a family a browser can find, and the kind of type last: a
// browser that has no such family still shows a sans-serif text without serifs.
TEST(HtmlFontTest, EveryTextNamesARealFamilyAndItsGenericFamily)
{
    struct Case
    {
        const char *family; // in the template
        const char *generic;
    };
    const std::vector<Case> cases {
        {"Sans Serif", "sans-serif"},     {"Serif", "serif"},
        {"Monospace", "monospace"},       {"DejaVu Sans", "sans-serif"},
        {"No Such Family", "sans-serif"},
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
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].family);
        const QStringList names = families.at(qsizetype(i)).split(QLatin1Char(','));
        ASSERT_GE(names.size(), 2);
        EXPECT_EQ(names.last(), QString::fromLatin1(cases[i].generic));
        QString first = names.first();
        ASSERT_TRUE(first.startsWith(QLatin1Char('\'')) && first.endsWith(QLatin1Char('\'')));
        first = first.mid(1, first.size() - 2);
        EXPECT_TRUE(QFontDatabase::families().contains(first)) << first.toStdString();
        EXPECT_FALSE(families.at(qsizetype(i)).contains(QLatin1String("'Sans Serif'")));
    }
}
