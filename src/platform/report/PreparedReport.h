#pragma once

#include "platform/report/Template.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

// Stands for the page count in texts laid out before the count is known.
inline const QString kCountPlaceholder = QStringLiteral("...");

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
    // Where the text shows kCountPlaceholder for the page count, while the count is not known.
    std::vector<std::int32_t> countAt {};
    // For a text of the report's table (PreparedReport::columns): its column, and the data row
    // it prints, counted from 0, or -1 for a group's value, which holds for the rows after it.
    // Both -1 for every other item.
    std::int32_t row = -1;
    std::int32_t column = -1;
    // For a group's text that the table splits: the value of each of its fields, for the columns
    // from `column` on; empty for every other item.
    std::vector<QString> cells {};
    bool operator==(const PageItem &) const = default;
};

struct PreparedPage
{
    std::vector<PageItem> items;
};

// The pages of a report. A page that is finished (a next one was started) is kept as a compact
// record, and the records go to a temporary file once they add up to a few megabytes, so a
// report of any length takes little memory; a page is read back whole when it is asked for.
// The last page stays as it is, since it may still grow.
class PageList
{
public:
    PageList();
    ~PageList();
    PageList(PageList &&) noexcept;
    PageList &operator=(PageList &&) noexcept;

    std::size_t size() const { return m_finished.size() + (m_hasLast ? 1 : 0); }
    bool empty() const { return size() == 0; }
    // A copy of page `index`; at() raises std::out_of_range for a page that does not exist.
    PreparedPage operator[](std::size_t index) const;
    PreparedPage at(std::size_t index) const;
    // The last page, the one that may still grow.
    PreparedPage &back() { return m_last; }
    const PreparedPage &back() const { return m_last; }
    // Finishes the last page and starts a new, empty one.
    PreparedPage &emplace_back();
    // From now on the placeholders of the page count (PageItem::countAt) show `total` instead.
    void setTotalPages(int total);
    // The bytes the finished pages take in memory (those written out to the file excluded).
    std::size_t heldBytes() const;

    class const_iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = PreparedPage;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = PreparedPage;

        const_iterator(const PageList *list, std::size_t index) : m_list(list), m_index(index) { }
        PreparedPage operator*() const { return (*m_list)[m_index]; }
        const_iterator &operator++()
        {
            ++m_index;
            return *this;
        }
        bool operator==(const const_iterator &) const = default;

    private:
        const PageList *m_list;
        std::size_t m_index;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    struct Store;

    std::unique_ptr<Store> m_store; // made when the first page is finished
    // Where each finished page's record starts in the store; its end is the next one's start.
    std::vector<std::uint64_t> m_finished;
    PreparedPage m_last;
    bool m_hasLast = false;
    QString m_total;
};

// A column of the report read as a table: a text of its data band.
struct TableColumn
{
    QString heading;
    double width = 0; // millimetres
    bool operator==(const TableColumn &) const = default;
};

// A table that a host gives a report for the exports that write one (CSV, workbook), in place of
// the table read from the texts of its data band: the data of a week grid, say, whose laid-out
// cells are no table a spreadsheet can sort.
class TableSource
{
public:
    virtual ~TableSource() = default;
    virtual QStringList headings() const = 0;
    virtual std::size_t rowCount() const = 0;
    // The cells of row `index` (from 0), one per heading.
    virtual QStringList row(std::size_t index) const = 0;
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
    // The texts of the first data band, left to right, for exports that write a table; empty
    // when the report has no data band with texts.
    std::vector<TableColumn> columns;
    // The host's table, when it gave one; exports that write a table write it rather than
    // `columns`.
    std::shared_ptr<const TableSource> table;
    PageList pages;

    // The number of `style`, added when new.
    std::uint32_t styleIndex(const TextStyle &style);
    int pageCount() const { return int(pages.size()); }
};

// The style of an object's text, frame and fill as the template gives it.
TextStyle styleOf(const ReportObject &object);

} // namespace report
