/*
 * Tests engine::splitCommaText and the rule for when two sections clash. Comma-text cases fix how
 * items are split, trimmed and unquoted. Clash cases build ClashTimes from term and day codes,
 * check sectionsClash in both argument orders, and check that listsIntersect on raw day text
 * agrees with the coded day sets. A last test covers day sets holding codes past 64.
 */
#include "engine/ClassClash.h"
#include "CaseName.h"

#include <gtest/gtest.h>

namespace {

using engine::DayCodes;
using engine::splitCommaText;

struct CommaCase
{
    const char *text;
    QStringList items;
};

void PrintTo(const CommaCase &c, std::ostream *out)
{
    *out << '[' << c.text << ']';
}

class CommaText : public testing::TestWithParam<CommaCase>
{
};

TEST_P(CommaText, SplitsLikeTheClassLibrary)
{
    EXPECT_EQ(splitCommaText(QString::fromUtf8(GetParam().text)), GetParam().items);
}

// Commas, blanks and tabs separate items, and surrounding blanks are trimmed. Empty items between
// or before commas are kept, but a trailing comma adds none. Quotes group text including commas, a
// doubled quote inside them is one quote, text after a closing quote starts a new item, a quote
// mid-item is literal, and an unclosed quote runs to the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommaText,
    testing::Values(CommaCase {"", {}}, CommaCase {"   ", {}}, CommaCase {"Mo", {"Mo"}},
                    CommaCase {"Mo,We,Fr", {"Mo", "We", "Fr"}}, CommaCase {"We Fr", {"We", "Fr"}},
                    CommaCase {"  Mo ,  We", {"Mo", "We"}}, CommaCase {"Mo,,Tu", {"Mo", "", "Tu"}},
                    CommaCase {",Fr", {"", "Fr"}}, CommaCase {"Mo,", {"Mo"}},
                    CommaCase {"Mo\tTu", {"Mo", "Tu"}},
                    CommaCase {"\"Mo, We\",Fr", {"Mo, We", "Fr"}},
                    CommaCase {"\"a\"\"b\"", {"a\"b"}}, CommaCase {"\"Mo\"x,Tu", {"Mo", "x", "Tu"}},
                    CommaCase {"M\"o", {"M\"o"}}, CommaCase {"\"open", {"open"}},
                    CommaCase {"\"\",Tu", {"", "Tu"}}),
    testing_support::PrintedName());

struct ClashCase
{
    const char *name;
    const char *termA, *daysA;
    int startA, endA; // minutes
    const char *termB, *daysB;
    int startB, endB;
    bool clash;
};

void PrintTo(const ClashCase &c, std::ostream *out)
{
    *out << c.name;
}

class SectionClash : public testing::TestWithParam<ClashCase>
{
};

TEST_P(SectionClash, FollowsTheRule)
{
    const ClashCase &c = GetParam();
    DayCodes days;
    engine::TextCodes terms;
    // One TextCodes and one DayCodes serve both sections, so equal text gets equal codes and text
    // differing only in case gets different ones.
    const engine::ClashTimes a {terms.codeOf(c.termA), days.setOf(c.daysA), c.startA * 60000,
                                c.endA * 60000};
    const engine::ClashTimes b {terms.codeOf(c.termB), days.setOf(c.daysB), c.startB * 60000,
                                c.endB * 60000};
    EXPECT_EQ(engine::sectionsClash(a, b), c.clash) << c.name;
    EXPECT_EQ(engine::sectionsClash(b, a), c.clash) << c.name << " (swapped)";
    EXPECT_EQ(engine::listsIntersect(c.daysA, c.daysB), a.days.intersects(b.days)) << c.name;
}

// Minutes after midnight; the test multiplies by 60000 to get the milliseconds ClashTimes holds.
constexpr int h(int hours, int minutes = 0)
{
    return hours * 60 + minutes;
}

// Times are half-open, so touching sections don't clash. Yet an empty section clashes with a real
// one starting at its instant, while two empty ones at one instant don't. Empty day items count as
// a shared day, and sections with no days never clash.
INSTANTIATE_TEST_SUITE_P(
    Cases, SectionClash,
    testing::Values(
        ClashCase {"touching", "F", "Mo", h(9), h(10), "F", "Mo", h(10), h(11), false},
        ClashCase {"one minute in", "F", "Mo", h(9), h(10), "F", "Mo", h(9, 59), h(11), true},
        ClashCase {"same start, one empty", "F", "Mo", h(9), h(9), "F", "Mo", h(9), h(9, 30), true},
        ClashCase {"both empty", "F", "Mo", h(9), h(9), "F", "Mo", h(9), h(9), false},
        ClashCase {"inside", "F", "Tu", h(8), h(12), "F", "Tu", h(9), h(10), true},
        ClashCase {"blank separates days", "F", "Mo,We", h(9), h(10), "F", "We Fr", h(9), h(10),
                   true},
        ClashCase {"day case matters", "F", "Mo", h(9), h(10), "F", "mo", h(9), h(10), false},
        ClashCase {"empty day items", "F", "Mo,,Tu", h(9), h(10), "F", ",Fr", h(9), h(10), true},
        ClashCase {"no shared day", "F", "Mo,We", h(9), h(10), "F", "Tu,Th", h(9), h(10), false},
        ClashCase {"term case matters", "Fall", "Mo", h(9), h(10), "fall", "Mo", h(9), h(10),
                   false},
        ClashCase {"no days", "F", "", h(9), h(10), "F", "", h(9), h(10), false}),
    testing_support::CaseName());

// Codes beyond the first 64 of a run must still compare exactly.
TEST(DaySets, StayExactBeyondSixtyFourCodes)
{
    DayCodes days;
    // Registering d0 to d69 first gives d65 code 65, which contains(65) relies on; sets must still
    // tell d66, d67 and d68 apart past the 64th code.
    for (int i = 0; i < 70; ++i)
        days.setOf(QStringLiteral("d%1").arg(i));
    const auto a = days.setOf(QStringLiteral("d1,d65,d67"));
    const auto b = days.setOf(QStringLiteral("d66,d67"));
    const auto c = days.setOf(QStringLiteral("d66,d68"));
    EXPECT_TRUE(a.intersects(b));
    EXPECT_FALSE(a.intersects(c));
    EXPECT_TRUE(b.intersects(c));
    EXPECT_TRUE(a.contains(65));
    EXPECT_FALSE(a.contains(66));
}

} // namespace
