#include "platform/report/PreparedReport.h"

#include <gtest/gtest.h>

using namespace report;

namespace {

// Items of every kind and kind of text: Latin-1, other scripts, empty, the page count's
// placeholder, and a text that only looks like it.
PreparedPage samplePage(int number)
{
    PreparedPage page;
    const QString count = QStringLiteral("Page %1 of ").arg(number);
    const QString texts[] = {QStringLiteral("Row %1").arg(number),
                             QStringLiteral("Größe %1 — 日本 \U0001F600").arg(number), QString(),
                             count + kCountPlaceholder, kCountPlaceholder};
    for (int i = 0; i < 40; ++i) {
        PageItem item;
        item.x = float(i) * 1.25f;
        item.y = float(number) / 3.0f;
        item.width = 40.5f;
        item.height = 5;
        item.kind = ItemKind(i % 5);
        item.style = std::uint32_t(i % 7) * 300;
        item.resource = item.kind == ItemKind::Picture ? i : -1;
        item.text = texts[i % 5];
        if (i % 5 == 3)
            item.countAt = {std::int32_t(count.size())};
        page.items.push_back(item);
    }
    return page;
}

PreparedPage withTotal(PreparedPage page, int total)
{
    for (PageItem &item : page.items) {
        if (!item.countAt.empty())
            item.text.replace(item.countAt.front(), kCountPlaceholder.size(),
                              QString::number(total));
        item.countAt.clear();
    }
    return page;
}

} // namespace

// Enough pages that the finished ones go out to the file: each page reads back as it was
// written, with the page count filled in, while the memory they hold stays small.
TEST(PageListTest, FinishedPagesReadBackAsTheyWereWritten)
{
    constexpr int kPages = 12000;
    PageList pages;
    std::size_t mostHeld = 0;
    for (int p = 0; p < kPages; ++p) {
        pages.emplace_back() = samplePage(p);
        mostHeld = std::max(mostHeld, pages.heldBytes());
    }
    ASSERT_EQ(pages.size(), std::size_t(kPages));
    // Read while the count is unknown: the placeholder stays.
    EXPECT_EQ(pages[7].items, samplePage(7).items);
    pages.setTotalPages(kPages);
    EXPECT_LT(mostHeld, std::size_t(12) << 20);
    int p = 0;
    for (const PreparedPage &page : pages) {
        ASSERT_EQ(page.items, withTotal(samplePage(p), kPages).items) << "page " << p;
        ++p;
    }
    EXPECT_EQ(p, kPages);
    EXPECT_EQ(pages.back().items, withTotal(samplePage(kPages - 1), kPages).items);
    EXPECT_THROW(pages.at(kPages), std::out_of_range);
}

// A report handed over (the preview takes the finished one) leaves an empty list behind that
// can be filled again.
TEST(PageListTest, ListMovedFromIsEmptyAndUsable)
{
    PageList pages;
    pages.emplace_back() = samplePage(0);
    pages.emplace_back() = samplePage(1);
    PageList taken = std::move(pages);
    EXPECT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].items, samplePage(0).items);
    EXPECT_TRUE(pages.empty());
    pages.emplace_back() = samplePage(2);
    pages.emplace_back() = samplePage(3);
    EXPECT_EQ(pages[0].items, samplePage(2).items);
    EXPECT_EQ(pages.back().items, samplePage(3).items);
}
