/*
 * Tests engine::buildClassCombinationLines and engine::CombinationSearch on small, hand-built sets
 * of sections. It checks the order of the lines, which clashes, full sections, admin-only sections
 * and kept classes drop, and what empty inputs give. Each CombinationRequest is built from the
 * sections, the wanted types in column order, the administrator flag and the kept classes. The
 * filter and kept-class cases also check that CombinationSearch::firstLine is the first line of
 * the full list. A randomized case checks that the lines equal
 * transcription::buildClassCombinations, in the same order.
 */
#include "engine/CombinationSearch.h"

#include "CaseName.h"
#include "SearchTranscription.h"

#include <QSet>

#include <gtest/gtest.h>

#include <random>

namespace {

using engine::CombinationRequest;
using engine::CombinationSection;

std::int32_t at(int hours, int minutes = 0)
{
    // Milliseconds since midnight, as the section times hold them. For example, at(9, 30) = (540 +
    // 30) * 60000 = 34,200,000.
    return (hours * 60 + minutes) * 60000;
}

// A section of term "Fall"; `hour` starts a one-hour meeting.
CombinationSection section(const char *key, const char *type, const char *days, int hour)
{
    // Both trailing flags are false, so the section is neither full nor admin-only; an aggregate
    // cannot give them names here.
    return {{key, type, "Fall", days, at(hour), at(hour + 1)}, false, false};
}

QStringList wanted(std::initializer_list<const char *> types)
{
    QStringList list;
    for (const char *type : types)
        list << type;
    return list;
}

// A1..A3 and B1..B2 on different days never clash.
std::vector<CombinationSection> twoTypes()
{
    // The positions matter: s[0] is A1, s[1] is A2 and s[3] is B1 in the filter cases below. A's
    // sections meet only on Mondays and B's only on Tuesdays, so every pairing is legal.
    return {section("A1", "A", "Mo", 9), section("A2", "A", "Mo", 10), section("A3", "A", "Mo", 11),
            section("B1", "B", "Tu", 9), section("B2", "B", "Tu", 10)};
}

TEST(CombinationSearch, FirstWantedTypeVariesFastest)
{
    const CombinationRequest request {twoTypes(), wanted({"A", "B"}), false, {}};
    // There are 3 A sections × 2 B sections = 6 lines. Each line has one column per wanted type,
    // separated by a tab. A runs through A1..A3 before B moves on to B2.
    EXPECT_EQ(engine::buildClassCombinationLines(request),
              QStringList({"A1\tB1", "A2\tB1", "A3\tB1", "A1\tB2", "A2\tB2", "A3\tB2"}));
    // The count must agree with the six lines built above.
    EXPECT_EQ(engine::CombinationSearch(request).combinationCount(), 6u);
}

TEST(CombinationSearch, ThreeTypesGiveEveryCombinationOnce)
{
    auto sections = twoTypes();
    // The C sections all meet Wednesday at nine, so they clash with no A or B section. They give 3
    // × 3 × 2 = 18 lines, even though all three C sections overlap each other.
    for (const char *key : {"C1", "C2", "C3"})
        sections.push_back(section(key, "C", "We", 9));
    const CombinationRequest request {sections, wanted({"A", "C", "B"}), false, {}};
    const QStringList lines = engine::buildClassCombinationLines(request);
    EXPECT_EQ(lines.size(), 18);
    // A set of the same size proves that no line appears twice.
    EXPECT_EQ(QSet<QString>(lines.begin(), lines.end()).size(), 18);
    // The columns follow the wanted order A, C, B and not the order of the sections. The last line
    // holds the last section of each type.
    EXPECT_EQ(lines.first(), "A1\tC1\tB1");
    EXPECT_EQ(lines.last(), "A3\tC3\tB2");
}

struct FilterCase
{
    const char *name;
    // Edits a fresh copy of twoTypes() before the request is built, so each case starts from the
    // same five sections.
    std::function<void(std::vector<CombinationSection> &)> change;
    bool admin;
    QStringList lines;
};

// Lets gtest name a failing case by its name, instead of dumping the struct's bytes.
void PrintTo(const FilterCase &c, std::ostream *out)
{
    *out << c.name;
}

class CombinationFilter : public testing::TestWithParam<FilterCase>
{
};

TEST_P(CombinationFilter, RemovesExactlyTheFailingLines)
{
    auto sections = twoTypes();
    GetParam().change(sections);
    const CombinationRequest request {sections, wanted({"A", "B"}), GetParam().admin, {}};
    EXPECT_EQ(engine::buildClassCombinationLines(request), GetParam().lines);
    // firstLine must give the first line that the full build gives, and nullopt exactly when there
    // are no lines.
    const std::optional<QString> first = engine::CombinationSearch(request).firstLine();
    EXPECT_EQ(first.has_value(), !GetParam().lines.isEmpty());
    // QStringList::value(0) gives an empty QString on an empty list, which matches
    // value_or(QString()) for nullopt.
    EXPECT_EQ(first.value_or(QString()), GetParam().lines.value(0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CombinationFilter,
    testing::Values(
        FilterCase {"clash",
                    [](auto &s) { s[1].days = "Mo,Tu"; }, // A2 now meets B1 on Tuesday at 10
                    false,
                    {"A1\tB1", "A2\tB1", "A3\tB1", "A1\tB2", "A3\tB2"}},
        FilterCase {"clash in another term",
                    [](auto &s) {
                        // A2 now also meets on Tuesday from 10:00 to 11:00, like B2.
                        s[1].days = "Mo,Tu";
                        // In another term the overlap is not a clash, so all six lines stay.
                        s[1].term = "Spring";
                    },
                    false,
                    {"A1\tB1", "A2\tB1", "A3\tB1", "A1\tB2", "A2\tB2", "A3\tB2"}},
        FilterCase {
            "full", [](auto &s) { s[3].full = true; }, true, {"A1\tB2", "A2\tB2", "A3\tB2"}},
        FilterCase {"protected, ordinary user",
                    [](auto &s) { s[0].adminOnly = true; },
                    false,
                    {"A2\tB1", "A3\tB1", "A2\tB2", "A3\tB2"}},
        FilterCase {"protected, administrator",
                    [](auto &s) { s[0].adminOnly = true; },
                    true,
                    {"A1\tB1", "A2\tB1", "A3\tB1", "A1\tB2", "A2\tB2", "A3\tB2"}},
        FilterCase {"everything full",
                    [](auto &s) {
                        // With every section full there are no lines, even for an administrator.
                        // firstLine must then be nullopt.
                        for (auto &one : s)
                            one.full = true;
                    },
                    true,
                    {}}),
    testing_support::CaseName());

struct KeptCase
{
    const char *name;
    // The kept class uses the same field order as section(): key, type, term, days, start, end.
    engine::SectionFields kept;
    QStringList lines;
};

void PrintTo(const KeptCase &c, std::ostream *out)
{
    *out << c.name;
}

class CombinationWithKeptClass : public testing::TestWithParam<KeptCase>
{
};

// The student keeps one class; A1 meets Mo 09:00-10:00, B1 Tu 09:00-10:00.
TEST_P(CombinationWithKeptClass, LeavesOutTheSectionsThatClashWithIt)
{
    // Only the kept class differs between cases; the wanted types are A then B, for an ordinary
    // user.
    const CombinationRequest request {twoTypes(), wanted({"A", "B"}), false, {GetParam().kept}};
    EXPECT_EQ(engine::buildClassCombinationLines(request), GetParam().lines);
    EXPECT_EQ(engine::CombinationSearch(request).firstLine().value_or(QString()),
              GetParam().lines.value(0));
}

// The full product, used by the kept-class cases that remove nothing.
const QStringList kAllLines {"A1\tB1", "A2\tB1", "A3\tB1", "A1\tB2", "A2\tB2", "A3\tB2"};

// "every weekday at nine" (08:55-09:45) overlaps A1 on Monday and B1 on Tuesday, so only A2/A3
// with B2 remain. An end equal to A1's start is no clash. A kept section with A1's own key and
// times leaves A1 in. Monday 09:00-12:00 covers A1..A3, which empties the list.
INSTANTIATE_TEST_SUITE_P(
    Cases, CombinationWithKeptClass,
    testing::Values(KeptCase {"overlaps A1",
                              {"K", "K", "Fall", "Mo", at(9, 30), at(10)},
                              {"A2\tB1", "A3\tB1", "A2\tB2", "A3\tB2"}},
                    KeptCase {"every weekday at nine",
                              {"K", "K", "Fall", "Mo,Tu,We,Th,Fr", at(8, 55), at(9, 45)},
                              {"A2\tB2", "A3\tB2"}},
                    KeptCase {
                        "ends when A1 starts", {"K", "K", "Fall", "Mo", at(8), at(9)}, kAllLines},
                    KeptCase {"another term", {"K", "K", "Spring", "Mo", at(9), at(10)}, kAllLines},
                    KeptCase {"another day", {"K", "K", "Fall", "We", at(9), at(10)}, kAllLines},
                    KeptCase {"is A1 itself", {"A1", "A", "Fall", "Mo", at(9), at(10)}, kAllLines},
                    KeptCase {"clashes with every A", {"K", "K", "Fall", "Mo", at(9), at(12)}, {}}),
    testing_support::CaseName());

TEST(CombinationSearch, EmptyWantedListOrTypeWithoutSectionsGivesNothing)
{
    // An empty wanted list gives no lines at all, not one empty line.
    EXPECT_TRUE(engine::buildClassCombinationLines({twoTypes(), {}, true, {}}).isEmpty());
    // Z has no section, so the product is empty even though A has three.
    const CombinationRequest missing {twoTypes(), wanted({"A", "Z"}), true, {}};
    EXPECT_TRUE(engine::buildClassCombinationLines(missing).isEmpty());
    EXPECT_EQ(engine::CombinationSearch(missing).combinationCount(), 0u);
}

// A type wanted twice may take one section twice; two of its sections that clash may not meet.
TEST(CombinationSearch, TypeWantedTwiceKeepsOneSectionTwice)
{
    // A1 and A2 overlap exactly on Monday at nine. A1\tA2 and A2\tA1 drop out as clashes, while
    // A1\tA1 and A2\tA2 stay.
    std::vector<CombinationSection> sections {section("A1", "A", "Mo", 9),
                                              section("A2", "A", "Mo", 9)};
    EXPECT_EQ(engine::buildClassCombinationLines({sections, wanted({"A", "A"}), false, {}}),
              QStringList({"A1\tA1", "A2\tA2"}));
}

TEST(CombinationSearch, VisitorCanStopAtTheFirstLine)
{
    const engine::CombinationSearch search({twoTypes(), wanted({"A", "B"}), false, {}});
    QString first;
    // Each line arrives as indexes into the request's sections, which keyOf turns back into keys.
    // Returning false stops the walk, so visited counts just the one line handed over.
    const auto visited = search.forEachLine([&](std::span<const std::uint32_t> line) {
        first = search.keyOf(line[0]) + u'\t' + search.keyOf(line[1]);
        return false;
    });
    EXPECT_EQ(visited, 1u);
    EXPECT_EQ(first, "A1\tB1");
}

// Random small schools: the search must give the transcription's lines in its order.
TEST(CombinationSearch, MatchesTheTranscriptionOnRandomSchools)
{
    // The day lists include blank separators, an empty item and a leading comma, so the
    // day-splitting rules are exercised too.
    const QStringList dayLists {"Mo", "Tu", "Mo,We", "Tu Th", "Mo,,Fr", ",Fr", "We"};
    const QStringList types {"A", "B", "C", "D", "E"};
    // Fixed seeds 1 to 300 make each random school reproducible; a failure prints its seed.
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 random(seed);
        // pick(n) gives a number from 0 to n - 1.
        const auto pick = [&](int n) { return static_cast<int>(random() % unsigned(n)); };
        std::vector<CombinationSection> sections;
        // Between 0 and 15 sections, so an empty school occurs too.
        const int count = pick(16);
        for (int i = 0; i < count; ++i) {
            // Starts run from 08:00 to 13:30 in 30-minute steps. Lengths of 0 to 90 minutes make
            // zero-length sections possible. About one section in six is full and one in six
            // admin-only.
            const int start = 8 * 60 + 30 * pick(12);
            sections.push_back({{QStringLiteral("S%1").arg(i), types[pick(types.size())],
                                 pick(4) == 0 ? "Spring" : "Fall", dayLists[pick(dayLists.size())],
                                 start * 60000, (start + 30 * pick(4)) * 60000},
                                pick(6) == 0,
                                pick(6) == 0});
        }
        QStringList want;
        // Counting w from pick(5) down to 0 gives 1 to 5 wanted types, possibly with repeats.
        for (int w = pick(5); w >= 0; --w)
            want << types[pick(types.size())];
        const bool admin = pick(2) == 0;
        // The transcription is the reference: the lines and their order must match exactly.
        EXPECT_EQ(engine::buildClassCombinationLines({sections, want, admin, {}}),
                  transcription::buildClassCombinations(sections, want, admin))
            << "seed " << seed;
    }
}

} // namespace
