#pragma once

#include "platform/report/DataSource.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/Template.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace reporttest {

// The script time limit of a case that checks another limit or message: no run on a loaded
// machine comes near it, so the case's own limit always ends the run first.
constexpr int kUnreachableTimeLimitMs = 10 * 60 * 1000;

// The time limit a case runs under: `limitMs` when the time limit is what the case checks
// (its expected reason names it), else one it cannot reach.
inline int timeLimitFor(const char *reason, int limitMs)
{
    return QString::fromUtf8(reason).startsWith(QLatin1String("stopped after running longer than"))
        ? limitMs
        : kUnreachableTimeLimitMs;
}

// Rows kept in memory, read through the engine's row-by-row interface; counts how far the
// engine read.
class MemoryDataSource : public report::DataSource
{
public:
    MemoryDataSource(QStringList fields, std::vector<QVariantList> rows)
        : m_fields(std::move(fields)), m_rows(std::move(rows))
    {
    }

    QStringList fieldNames() override { return m_fields; }
    void first() override { m_pos = 0; }
    void next() override { ++m_pos; }
    bool eof() override { return m_pos >= m_rows.size(); }
    QVariant value(int field) override { return m_rows.at(m_pos).value(field); }

private:
    QStringList m_fields;
    std::vector<QVariantList> m_rows;
    std::size_t m_pos = 0;
};

// A text object.
inline report::ReportObject text(const QString &name, double x, double y, double w, double h,
                                 const QString &content)
{
    report::ReportObject o;
    o.name = name;
    o.geometry = QRectF(x, y, w, h);
    o.text = content;
    return o;
}

inline report::Band band(report::BandKind kind, const QString &name, double height,
                         std::vector<report::ReportObject> objects = {})
{
    report::Band b;
    b.kind = kind;
    b.name = name;
    b.height = height;
    b.objects = std::move(objects);
    return b;
}

inline report::Band masterData(const QString &name, const QString &dataSet, double height,
                               std::vector<report::ReportObject> objects)
{
    report::Band b = band(report::BandKind::MasterData, name, height, std::move(objects));
    b.dataSet = dataSet;
    return b;
}

// A template on a page 100 mm high with 10 mm margins: 80 mm for bands.
inline report::Template smallPage()
{
    report::Template t;
    t.page.width = 100;
    t.page.height = 100;
    return t;
}

// The texts of a page, top to bottom then left to right.
inline QStringList pageTexts(const report::PreparedPage &page)
{
    std::vector<const report::PageItem *> items;
    for (const report::PageItem &item : page.items) {
        if (item.kind == report::ItemKind::Text)
            items.push_back(&item);
    }
    std::stable_sort(items.begin(), items.end(),
                     [](auto *a, auto *b) { return a->y < b->y || (a->y == b->y && a->x < b->x); });
    QStringList texts;
    for (const report::PageItem *item : items)
        texts << item->text;
    return texts;
}

// Every page's texts with their positions rounded to whole millimetres, one line per item.
inline QString dump(const report::PreparedReport &report)
{
    QString out;
    for (int p = 0; p < report.pageCount(); ++p) {
        out += QStringLiteral("page %1\n").arg(p + 1);
        for (const report::PageItem &item : report.pages[std::size_t(p)].items) {
            const QColor fill = report.styles[item.style].fill;
            out += QStringLiteral("  %1 %2,%3 %4x%5%6 %7\n")
                       .arg(int(item.kind))
                       .arg(qRound(item.x))
                       .arg(qRound(item.y))
                       .arg(qRound(item.width))
                       .arg(qRound(item.height))
                       .arg(fill.isValid() ? QLatin1Char(' ') + fill.name() : QString())
                       .arg(item.kind == report::ItemKind::Text ? QString(item.text).replace(
                                QLatin1Char('\n'), QLatin1String("\\n"))
                                                                : QString());
        }
    }
    return out;
}

} // namespace reporttest
