/*
 * Checks which planner entries engine::ClassEntries builds from a schedule filter, and how
 * engine::BreakEntries lays out break bars. The PlannerData fixture seeds four classes over two
 * terms, one student and three class times, then opens the data module. entriesFor copies a
 * ContentsCase into the shared TSchedule, runs ClassEntries and flattens each entry to
 * "key@position colour", so a case can compare the whole list in order. The parameterised test
 * also checks whether the condition was refused; when it was, the filter's condition strings must
 * have been cleared.
 */
#include "engine/PlannerContents.h"

#include "CaseName.h"
#include "DataFolderFixture.h"
#include "engine/DataMod.h"
#include "foundation/Config.h"
#include "foundation/Schedule.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

namespace {

// Day names in planner order. An entry's position is its day's index here, so M1 on Mo,We gives
// positions 1 and 3, and A2 on Fr gives 5.
const QStringList kDays = QString("Su,Mo,Tu,We,Th,Fr,Sa").split(',');

// One planner case: the filter it sets, plus the entries and refusal it expects.
struct ContentsCase
{
    const char *name;
    const char *condition;
    const char *studentFilter;
    const char *roomFilter;
    int dateFilterType;
    const char *termOrDate;
    bool showAll;
    // Expected entries in the exact order ClassEntries returns them, with the colour in lower-case
    // hex or the word none; MATH's type colour 65280 prints as ff00.
    QStringList entries; // "key@position colour"
    bool refused = false;
};

void PrintTo(const ContentsCase &c, std::ostream *out)
{
    *out << c.name;
}

// Four classes of two terms; student S1 takes M1 and A2. Enrolments come in key order.
class PlannerData : public testing::Test
{
protected:
    void SetUp() override
    {
        folder.createCurrentTables();
        db::Database &db = folder.setupDatabase();
        db.execute(R"(
INSERT INTO ClassTypes (ClassType, Color) VALUES ('MATH', 65280), ('ART', NULL);
INSERT INTO Classes (Class, ClassType, Description, Room, Instructor, Days, StartTime, EndTime,
                     Term, StartDate, EndDate, Capacity, Color) VALUES
  ('M1', 'MATH', 'M1', 'R1', 'I1', 'Mo,We', '08:00', '08:50', 'Fall', '2025-09-01', '2025-12-20', 10, 255),
  ('A1', 'ART', 'A1', 'R2', 'I2', 'Tu', '09:00', '09:50', 'Fall', '2025-09-01', '2025-12-20', 10, 1193046),
  ('A2', 'ART', 'A2', 'R1', 'I2', 'Fr', '10:00', '10:50', 'Spring', '2026-01-10', '2026-05-30', 10, NULL),
  ('M2', 'MATH', 'M2', 'R3', 'I1', 'Th', '11:00', '11:50', 'Spring', '2026-01-10', '2026-05-30', 10, NULL);
INSERT INTO Students (StudentID, Name) VALUES ('S1', 'Ann Lee');
INSERT INTO StudentClasses (StudentID, Class) VALUES ('S1', 'M1'), ('S1', 'A2');
INSERT INTO ClassTimes (StartTime, EndTime, Day, Description, Break) VALUES
  ('08:00', '08:50', '', '', 0), ('09:40', '10:00', '', 'Recess', 1), ('12:00', '12:40', 'Fr', 'Lunch', 1);
)");
        folder.openDataModule();
        // With this script, each entry's text is expected to be its class key alone, which
        // entriesFor checks.
        AppConfig->ScheduleScript = QStringLiteral("%Class%");
        AppConfig->IsAdmin = true;
        filter = std::make_unique<TSchedule>(AppConfig->IniPath);
    }

    QStringList entriesFor(const ContentsCase &c)
    {
        filter->Filter = QString::fromUtf8(c.condition);
        // Only a condition of the form [Class] IN ... is also passed as SQLFilter; any other
        // condition leaves SQLFilter empty.
        filter->SQLFilter = filter->Filter.startsWith("[Class] IN") ? filter->Filter : QString();
        filter->StudentFilter = QString::fromUtf8(c.studentFilter);
        filter->RoomFilter = QString::fromUtf8(c.roomFilter);
        // Date filter type 0 reads termOrDate as a term name; any other type reads it as a date.
        filter->DateFilterType = c.dateFilterType;
        (c.dateFilterType == 0 ? filter->TermFilter : filter->DateFilter)
            = QString::fromUtf8(c.termOrDate);
        const engine::PlannerClasses result = engine::ClassEntries(
            folder.dm(), *filter, filter->Filter, engine::TermCondition(*filter), kDays, c.showAll);
        // The refusal is kept as text, and the test treats any non-empty value as refused.
        refused = result.refusedCondition;
        QStringList out;
        for (const engine::PlannerEntry &e : result.entries) {
            EXPECT_EQ(e.text, QStringList {e.key});
            out << QStringLiteral("%1@%2 %3")
                       .arg(e.key)
                       .arg(e.position)
                       .arg(e.color ? QString::number(*e.color, 16) : QStringLiteral("none"));
        }
        return out;
    }

    DataFolderFixture folder;
    std::unique_ptr<TSchedule> filter;
    QString refused;
};

class PlannerContents : public PlannerData, public testing::WithParamInterface<ContentsCase>
{
};

TEST_P(PlannerContents, ShowsTheClassesTheFilterChooses)
{
    const ContentsCase &c = GetParam();
    EXPECT_EQ(entriesFor(c), c.entries);
    EXPECT_EQ(!refused.isEmpty(), c.refused);
    if (c.refused) {
        EXPECT_TRUE(filter->SQLFilter.isEmpty());
        EXPECT_TRUE(filter->Filter.isEmpty());
    }
}

// M1 carries its own colour 255 yet shows its type's ff00. A1 falls back to its own 1193046
// (123456) because ART has no colour, and A2, with no colour anywhere, shows none. With showAll,
// the chosen classes turn ffffff and the term's other classes c0c0c0. The term "fall" still
// matches Fall. The refused condition falls back to every class of the Spring term.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlannerContents,
    testing::Values(
        ContentsCase {"student in a term",
                      "[StudentID] = 'S1'",
                      "S1",
                      "",
                      0,
                      "Fall",
                      false,
                      {"M1@1 ff00", "M1@3 ff00"}},
        ContentsCase {"student in every term",
                      "[StudentID] = 'S1'",
                      "S1",
                      "",
                      0,
                      "",
                      false,
                      {"A2@5 none", "M1@1 ff00", "M1@3 ff00"}},
        ContentsCase {"instructor: the class's own colour when its type has none",
                      "[Instructor] = 'I2'",
                      "",
                      "",
                      0,
                      "Fall",
                      false,
                      {"A1@2 123456"}},
        ContentsCase {"room, term in another letter case",
                      "[Room] = 'R1'",
                      "",
                      "R1",
                      0,
                      "fall",
                      false,
                      {"M1@1 ff00", "M1@3 ff00"}},
        ContentsCase {
            "room on a date", "[Room] = 'R1'", "", "R1", 1, "2026-02-01", false, {"A2@5 none"}},
        ContentsCase {"show all without a student",
                      "[Room] = 'R1'",
                      "",
                      "R1",
                      0,
                      "Fall",
                      true,
                      {"A1@2 c0c0c0", "M1@1 ffffff", "M1@3 ffffff"}},
        ContentsCase {"show all for a student",
                      "[StudentID] = 'S1'",
                      "S1",
                      "",
                      0,
                      "",
                      true,
                      {"A2@5 ffffff", "M1@1 ffffff", "M1@3 ffffff", "A1@2 c0c0c0", "M2@4 c0c0c0"}},
        ContentsCase {"a condition on enrolments",
                      "[Class] IN (SELECT Class FROM StudentClasses WHERE StudentID = 'S1')",
                      "",
                      "",
                      0,
                      "",
                      false,
                      {"A2@5 none", "M1@1 ff00", "M1@3 ff00"}},
        ContentsCase {"a condition reading students is refused",
                      "[Class] IN (SELECT StudentID FROM Students)",
                      "",
                      "",
                      0,
                      "Spring",
                      false,
                      {"A2@5 none", "M2@4 ff00"},
                      true}),
    testing_support::CaseName());

TEST_F(PlannerData, BreakBarsInEveryPosition)
{
    // Only the two ClassTimes rows with Break set become bars, and each is repeated for all 5
    // positions, Lunch included although its Day is Fr. Bars 0–4 are Recess and bars 5–9 are
    // Lunch.
    const std::vector<engine::PlannerEntry> bars
        = engine::BreakEntries(folder.dm().tblClassTimes, 5);
    ASSERT_EQ(bars.size(), 10u);
    for (std::size_t i = 0; i < bars.size(); ++i) {
        EXPECT_TRUE(bars[i].background);
        EXPECT_EQ(bars[i].position, int(i % 5));
        EXPECT_EQ(bars[i].color, widgets::colorSilver);
        // Only the first bar of each break carries its description; for example, i = 5 is position
        // 0 of Lunch.
        EXPECT_EQ(bars[i].text.isEmpty(), i % 5 != 0);
    }
    EXPECT_EQ(bars[0].text, QStringList {"Recess"});
    EXPECT_EQ(bars[5].text, QStringList {"Lunch"});
}

} // namespace
