#pragma once

#include "platform/report/Template.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// A prepared report: pages of positioned items, ready to paint, print or export. Items keep
// their text and a style number rather than pictures, so a long report stays small in memory.
// Positions are millimetres from the paper's top left corner.
namespace report {

struct TextStyle
{
    FontSpec font;
    QColor textColor = Qt::black;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    bool clip = true; // false for stretched texts, whose box was measured to fit them
    bool keepAspect = true; // pictures
    Frame frame;
    QColor fill;
    bool operator==(const TextStyle &) const = default;
};

enum class ItemKind : std::uint8_t { Text, Line, Rectangle, Picture, Chart };

struct PageItem
{
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    ItemKind kind = ItemKind::Text;
    std::uint32_t style = 0; // index into PreparedReport::styles
    std::int32_t resource = -1; // picture or chart index
    QString text;
};

struct PreparedPage
{
    std::vector<PageItem> items;
};

struct ChartData
{
    ChartSpec spec;
    QStringList labels;
    std::vector<double> values;
};

struct PreparedReport
{
    QString title; // the report's name, for the titles of exported documents
    PageSetup page;
    std::vector<TextStyle> styles;
    std::vector<QImage> pictures;
    std::vector<ChartData> charts;
    std::vector<PreparedPage> pages;

    // The number of `style`, added when new.
    std::uint32_t styleIndex(const TextStyle &style);
    int pageCount() const { return int(pages.size()); }
};

// The style of an object's text, frame and fill as the template gives it.
TextStyle styleOf(const ReportObject &object);

} // namespace report
