/*
 * Tests engine::assignInstructors and engine::assignRooms. Each returns a plan and a search
 * result: the plan has lines, each holding one class index and the offer indexes to try for it,
 * and the result picks one offer per line. Small helpers build classes and offers, with times in
 * milliseconds after midnight. assignmentOf turns a run back into a map from class key to offer id
 * for comparison. Table cases pin single rules, and fixed schools check proofs of impossibility,
 * step budgets and progress callbacks. Differential fixtures compare both the plan and the answer
 * with the transcription namespace's functions on seeded random schools.
 */
#include "engine/AssignmentSearch.h"

#include "CaseName.h"
#include "SearchTranscription.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

using engine::AssignmentClass;
using engine::AssignmentOutcome;
using engine::InstructorOffer;
using engine::RoomOffer;
using Assignment = std::map<QString, QString>;

// Milliseconds after midnight, the unit of startMs, endMs and availability windows; at(9, 30)
// gives (9 * 60 + 30) * 60000 = 34,200,000.
std::int32_t at(int hours, int minutes = 0)
{
    return (hours * 60 + minutes) * 60000;
}

// Only key, type, term, days and times are set; the term defaults to Fall, so classes count as the
// same term unless a case passes another.
AssignmentClass cls(const char *key, const char *type, const char *days, std::int32_t start,
                    std::int32_t end, const char *term = "Fall")
{
    AssignmentClass c;
    c.key = key;
    c.classType = type;
    c.term = term;
    c.days = days;
    c.startMs = start;
    c.endMs = end;
    return c;
}

// Qualifications are a comma-separated list of class types. Priority defaults to 1, and the cases
// below expect smaller priorities to be tried first.
InstructorOffer teacher(const char *id, const char *qualifications, int priority = 1)
{
    InstructorOffer offer;
    offer.id = id;
    offer.classQualifications = qualifications;
    offer.priority = priority;
    return offer;
}

// chosen[i] is an index into offers for plan line i, and that line's classIndex points into
// classes, so the map is keyed by class key whatever order the plan put lines in. An empty chosen
// list yields an empty map.
template<typename Offer>
Assignment assignmentOf(const engine::AssignmentRun &run,
                        const std::vector<AssignmentClass> &classes,
                        const std::vector<Offer> &offers)
{
    Assignment result;
    for (std::size_t i = 0; i < run.result.chosen.size(); ++i)
        result[classes[run.plan.lines[i].classIndex].key] = offers[run.result.chosen[i]].id;
    return result;
}

// One table row: the inputs to assignInstructors, the expected outcome and error text, and the
// expected class-to-instructor map, which is compared only when the outcome is Assigned.
struct InstructorCase
{
    const char *name;
    std::vector<AssignmentClass> classes;
    std::vector<InstructorOffer> instructors;
    bool teachMoreThanOnceADay;
    AssignmentOutcome outcome;
    Assignment assignment;
    QString errorText;
};

// Lets gtest print a failing row by its name instead of dumping its vectors.
void PrintTo(const InstructorCase &c, std::ostream *out)
{
    *out << c.name;
}

class InstructorRun : public testing::TestWithParam<InstructorCase>
{
};

TEST_P(InstructorRun, AssignsAsTheRulesSay)
{
    const InstructorCase &c = GetParam();
    const auto run = engine::assignInstructors(c.classes, c.instructors, c.teachMoreThanOnceADay);
    EXPECT_EQ(run.result.outcome, c.outcome);
    // Error text is checked whatever the outcome, because a class left out of the plan is reported
    // there while the rest can still be assigned.
    EXPECT_EQ(run.plan.errorText, c.errorText);
    if (c.outcome == AssignmentOutcome::Assigned) {
        EXPECT_EQ(assignmentOf(run, c.classes, c.instructors), c.assignment);
    }
}

// The availability case expects a class ending exactly at availableToMs (9:00-12:00 against
// 8:00-12:00) to be kept and one ending after it (11:00-12:30) to be left unassigned.
InstructorOffer windowed(InstructorOffer offer, std::int32_t from, std::int32_t to)
{
    offer.availableFromMs = from;
    offer.availableToMs = to;
    return offer;
}

// maxClassSize is compared with a class's roomCapacity, and maxClasses counts classes per term;
// the cases pass 0 for whichever limit they are not testing.
InstructorOffer limited(InstructorOffer offer, int maxClassSize, int maxClasses)
{
    offer.maxClassSize = maxClassSize;
    offer.maxClasses = maxClasses;
    return offer;
}

// The largest-room case expects a 25-seat room to exclude an instructor limited to 20 and a
// 20-seat room to admit them.
AssignmentClass inRoomOf(AssignmentClass c, int roomCapacity)
{
    c.roomCapacity = roomCapacity;
    return c;
}

// Worth tracing: in the earlier-line row, C2 and C3 both meet Tu 9:00-10:00 and only I2 teaches B,
// so I2 must take C3 and C2 falls to I1, while Monday's C1 still gets I2 for its priority 1. In
// the MaxClasses row I1 may take one class per term, so C2 goes to I2 but the Spring class C3
// returns to I1. A type nobody teaches keeps its classes out and is named once, yet the rest are
// assigned.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstructorRun,
    testing::Values(
        InstructorCase {"two overlapping classes, one instructor",
                        {cls("C1", "M", "Mo", at(9), at(10)), cls("C2", "E", "Mo,We", at(9, 30), at(11))},
                        {teacher("I1", "M,E")},
                        true,
                        AssignmentOutcome::Impossible,
                        {},
                        ""},
        InstructorCase {"same type twice a day, allowed",
                        {cls("C1", "M", "Mo", at(9), at(10)), cls("C2", "M", "Mo", at(11), at(12))},
                        {teacher("I1", "M")},
                        true,
                        AssignmentOutcome::Assigned,
                        {{"C1", "I1"}, {"C2", "I1"}},
                        ""},
        InstructorCase {"same type twice a day, not allowed",
                        {cls("C1", "M", "Mo", at(9), at(10)), cls("C2", "M", "Mo", at(11), at(12))},
                        {teacher("I1", "M")},
                        false,
                        AssignmentOutcome::Impossible,
                        {},
                        ""},
        InstructorCase {"availability window",
                        {cls("C1", "M", "Mo", at(9), at(12)), cls("C2", "M", "Tu", at(11), at(12, 30))},
                        {windowed(teacher("I1", "M"), at(8), at(12))},
                        true,
                        AssignmentOutcome::Assigned,
                        {{"C1", "I1"}},
                        ""},
        InstructorCase {"largest room the instructor takes",
                        {inRoomOf(cls("C1", "M", "Mo", at(9), at(10)), 25),
                         inRoomOf(cls("C2", "M", "Tu", at(9), at(10)), 20)},
                        {limited(teacher("I1", "M"), 20, 0)},
                        true,
                        AssignmentOutcome::Assigned,
                        {{"C2", "I1"}},
                        ""},
        InstructorCase {"qualification items compare exactly",
                        {cls("C1", "MATH101", "Mo", at(9), at(10))},
                        {teacher("I1", "MATH1010", 1), teacher("I2", "ENG, MATH101", 2)},
                        true,
                        AssignmentOutcome::Assigned,
                        {{"C1", "I2"}},
                        ""},
        InstructorCase {"earlier line moves on when a later one runs out",
                        {cls("C1", "A", "Mo", at(9), at(10)), cls("C2", "A", "Tu", at(9), at(10)),
                         cls("C3", "B", "Tu", at(9), at(10))},
                        {teacher("I1", "A", 2), teacher("I2", "A,B", 1)},
                        true,
                        AssignmentOutcome::Assigned,
                        {{"C1", "I2"}, {"C2", "I1"}, {"C3", "I2"}},
                        ""},
        InstructorCase {"type nobody teaches is named once",
                        {cls("C1", "X", "Mo", at(9), at(10)), cls("C2", "X", "Tu", at(9), at(10)),
                         cls("C3", "M", "Mo", at(9), at(10))},
                        {teacher("I1", "M")},
                        true,
                        AssignmentOutcome::Assigned,
                        {{"C3", "I1"}},
                        "X has no available instructors for it. "},
        InstructorCase {"no classes",
                        {},
                        {teacher("I1", "M")},
                        true,
                        AssignmentOutcome::Assigned,
                        {},
                        "There are no available classes to assign. "},
        InstructorCase {"MaxClasses counts this run's classes per term",
                        {cls("C1", "M", "Mo", at(9), at(10)), cls("C2", "M", "Tu", at(9), at(10)),
                         cls("C3", "M", "We", at(9), at(10), "Spring")},
                        {limited(teacher("I1", "M", 1), 0, 1), teacher("I2", "M", 2)},
                        true,
                        AssignmentOutcome::Assigned,
                        {{"C1", "I1"}, {"C2", "I2"}, {"C3", "I1"}},
                        ""},
        InstructorCase {"empty priority comes first",
                        {cls("C1", "M", "Mo", at(9), at(10))},
                        {teacher("I1", "M", 1), [] {
                             auto offer = teacher("I2", "M");
                             // Clearing the optional priority, rather than setting a number, is
                             // what this row tests; such an instructor is expected to be tried
                             // before priority 1.
                             offer.priority.reset();
                             return offer;
                         }()},
                        true,
                        AssignmentOutcome::Assigned,
                        {{"C1", "I2"}},
                        ""}),
    testing_support::CaseName());

// Fields are in the order id, room type, capacity; a nullopt capacity is a room the RoomRun test
// expects never to be offered.
RoomOffer room(const char *id, const char *type, std::optional<int> capacity)
{
    return {id, type, capacity};
}

// An empty roomType accepts rooms of any type, as C1 in the next test shows by being offered the
// Aud room.
AssignmentClass seats(AssignmentClass c, const char *roomType, int capacity)
{
    c.roomType = roomType;
    c.capacity = capacity;
    return c;
}

TEST(RoomRun, OrdersLinesAndRoomsByTypeThenCapacity)
{
    const std::vector<AssignmentClass> classes {
        seats(cls("C1", "M", "Mo", at(9), at(10)), "", 10),
        seats(cls("C2", "M", "Mo", at(9), at(10)), "Lab", 10),
        seats(cls("C3", "M", "Mo", at(9), at(10)), "Lab", 30),
        seats(cls("C4", "M", "Tu", at(9), at(10)), "Gym", 99)};
    // Rooms must hold the class's capacity and, when the class names a type, match it. So C3 (Lab
    // 30) gets only R2, C2 (Lab 10) gets R2 and R1, and untyped C1 gets R2, R1 and R3, while R4
    // never appears. The expected order puts Lab lines and rooms ahead of the others, with larger
    // capacities first within a type.
    const std::vector<RoomOffer> rooms {room("R1", "Lab", 20), room("R2", "Lab", 40),
                                        room("R3", "Aud", 50), room("R4", "Lab", std::nullopt)};
    // C4 needs a Gym, which no room is, so it is kept out of the plan and named in errorText
    // instead of making the run fail.
    const auto run = engine::assignRooms(classes, rooms);
    ASSERT_EQ(run.plan.lines.size(), 3u);
    EXPECT_EQ(run.plan.lines[0].classIndex, 2u); // Lab 30
    EXPECT_EQ(run.plan.lines[0].candidates, std::vector<std::uint32_t>({1}));
    EXPECT_EQ(run.plan.lines[1].classIndex, 1u); // Lab 10
    EXPECT_EQ(run.plan.lines[1].candidates, std::vector<std::uint32_t>({1, 0}));
    EXPECT_EQ(run.plan.lines[2].classIndex, 0u); // any type
    EXPECT_EQ(run.plan.lines[2].candidates, std::vector<std::uint32_t>({1, 0, 2}));
    EXPECT_EQ(run.plan.errorText, "C4 has no rooms available for it. ");
    ASSERT_EQ(run.result.outcome, AssignmentOutcome::Assigned);
    // The three planned classes all meet Mo 9:00-10:00, so each needs its own room: C3 takes its
    // only room R2, C2 falls back to R1, and C1 ends in R3.
    EXPECT_EQ(assignmentOf(run, classes, rooms),
              Assignment({{"C3", "R2"}, {"C2", "R1"}, {"C1", "R3"}}));
}

// More classes at one moment than rooms for them: proven at once, however many lines come first.
TEST(RoomRun, OverbookedSlotIsProvenImpossible)
{
    std::vector<AssignmentClass> classes;
    std::vector<RoomOffer> rooms;
    // Twelve Monday classes, two per hour from 8:00 to 13:00, which the twelve untyped 30-seat
    // rooms can all hold; they only add lines that can be satisfied.
    for (int i = 0; i < 12; ++i) {
        classes.push_back(cls(qPrintable(QStringLiteral("A%1").arg(i, 2, 10, QChar(u'0'))), "M",
                              "Mo", at(8 + i % 6), at(9 + i % 6)));
        rooms.push_back(room(qPrintable(QStringLiteral("R%1").arg(i)), "", 30));
    }
    // Thirteen classes share Tu 10:00-11:00 but there are twelve rooms, so no assignment exists.
    // Expecting zero steps means the run has to reach this without searching through the Monday
    // lines.
    for (int i = 0; i < 13; ++i)
        classes.push_back(cls(qPrintable(QStringLiteral("Z%1").arg(i, 2, 10, QChar(u'0'))), "M",
                              "Tu", at(10), at(11)));
    const auto run = engine::assignRooms(classes, rooms);
    EXPECT_EQ(run.result.outcome, AssignmentOutcome::Impossible);
    EXPECT_EQ(run.result.steps, 0u);
}

std::vector<AssignmentClass> busyWeek();

// Two clashing sections only one instructor teaches, at a moment when many others are free.
TEST(InstructorRunProof, ClashingPairForOneInstructorIsProvenImpossible)
{
    auto classes = busyWeek();
    // Y1 and Y2 overlap on Thursday 13:30-14:00, and I2 is the only instructor for X, so one of
    // them can't be staffed. Zero steps again means this is settled before any of the forty M
    // lines is searched.
    classes.push_back(cls("Y1", "X", "Tu,Th", at(13), at(14)));
    classes.push_back(cls("Y2", "X", "Th", at(13, 30), at(14)));
    const auto run = engine::assignInstructors(
        classes, {teacher("I1", "M"), teacher("I2", "M,X"), teacher("I3", "M")}, true);
    EXPECT_EQ(run.result.outcome, AssignmentOutcome::Impossible);
    EXPECT_EQ(run.result.steps, 0u);
}

// Forty M classes, one per weekday and hour: class i meets on days[i % 5] from 8 + i / 5 o'clock,
// so C27 is We 13:00-14:00, and no two of them overlap.
std::vector<AssignmentClass> busyWeek()
{
    std::vector<AssignmentClass> classes;
    const char *days[] = {"Mo", "Tu", "We", "Th", "Fr"};
    for (int i = 0; i < 40; ++i)
        classes.push_back(cls(qPrintable(QStringLiteral("C%1").arg(i, 2, 10, QChar(u'0'))), "M",
                              days[i % 5], at(8 + i / 5), at(9 + i / 5)));
    return classes;
}

TEST(AssignmentSearch, StopsWhenTheBudgetIsSpent)
{
    engine::SearchControl control;
    // Five steps is far below busyWeek's forty lines; the run must report BudgetSpent and leave
    // chosen empty rather than return a partial assignment.
    control.stepBudget = 5;
    const auto run = engine::assignInstructors(busyWeek(), {teacher("I1", "M"), teacher("I2", "M")},
                                               true, control);
    EXPECT_EQ(run.result.outcome, AssignmentOutcome::BudgetSpent);
    EXPECT_TRUE(run.result.chosen.empty());
}

TEST(AssignmentSearch, ReportsProgressAndStopsOnCancel)
{
    std::vector<std::pair<std::size_t, std::size_t>> calls;
    engine::SearchControl control;
    control.progressInterval = 10;
    control.progress = [&](std::size_t line, std::size_t lines) {
        calls.emplace_back(line, lines);
        return calls.size() < 3;
    };
    const auto run = engine::assignInstructors(busyWeek(), {teacher("I1", "M"), teacher("I2", "M")},
                                               true, control);
    EXPECT_EQ(run.result.outcome, AssignmentOutcome::Cancelled);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], std::make_pair(std::size_t(0), std::size_t(40)));
    EXPECT_EQ(run.result.steps, 20u);
    // By the third report the search has moved past the first line.
    EXPECT_GT(calls[2].first, 0u);
}

// Random schools: the plan must be the transcription's lines and, whenever the transcription
// finds an assignment, the search must find the same one, line for line.
class Differential : public testing::Test
{
protected:
    // Every test reseeds per case, so a failure's printed seed reproduces its school exactly.
    void SetUp() override { random.seed(0); }
    // Returns 0 to n - 1, so n must be positive. The order of pick calls decides each seed's
    // school, and reordering them changes every case.
    int pick(int n) { return static_cast<int>(random() % unsigned(n)); }

    // Up to most classes, possibly none. Each starts on the half hour from 8:00 to 12:30 and lasts
    // 30, 60 or 90 minutes, one in four is in Spring, and types run A to D. capacity and
    // roomCapacity are each 0 to 40 in steps of ten. The day lists include a blank-separated one
    // and lists that share days.
    std::vector<AssignmentClass> randomClasses(int most)
    {
        const QStringList dayLists {"Mo", "Tu", "Mo,We", "Tu Th", "We", "Mo,Fr"};
        std::vector<AssignmentClass> classes;
        for (int i = 0, n = pick(most + 1); i < n; ++i) {
            const int start = 8 * 60 + 30 * pick(10);
            AssignmentClass c = cls("", "", "", (start)*60000, (start + 30 + 30 * pick(3)) * 60000,
                                    pick(4) == 0 ? "Spring" : "Fall");
            c.key = QStringLiteral("C%1").arg(i, 2, 10, QChar(u'0'));
            c.classType = types[pick(types.size())];
            c.days = dayLists[pick(dayLists.size())];
            c.capacity = 10 * pick(5);
            c.roomType = roomTypes[pick(roomTypes.size())];
            c.roomCapacity = 10 * pick(5);
            classes.push_back(c);
        }
        return classes;
    }

    // One to most instructors with priority 0 to 2 and one to three qualifications, which may
    // repeat. One in four gets a window from 8:00 to between 12:00 and 15:00, and each limit is
    // set in about one case in three.
    std::vector<InstructorOffer> randomInstructors(int most)
    {
        std::vector<InstructorOffer> instructors;
        for (int i = 0, n = 1 + pick(most); i < n; ++i) {
            InstructorOffer offer = teacher("", "", pick(3));
            offer.id = QStringLiteral("I%1").arg(i);
            for (int q = 0, m = 1 + pick(3); q < m; ++q)
                offer.classQualifications += (q ? "," : "") + types[pick(types.size())];
            if (pick(4) == 0)
                offer = windowed(offer, at(8), at(12 + pick(4)));
            offer = limited(offer, pick(3) == 0 ? 10 * pick(5) : 0, pick(3) == 0 ? 1 + pick(3) : 0);
            instructors.push_back(offer);
        }
        return instructors;
    }

    // One to most rooms of a random type; one in six has no capacity and the rest hold 0 to 50.
    // Ids are filled in a second loop that draws no random numbers.
    std::vector<RoomOffer> randomRooms(int most)
    {
        std::vector<RoomOffer> rooms;
        for (int i = 0, n = 1 + pick(most); i < n; ++i)
            rooms.push_back(room("", qPrintable(roomTypes[pick(roomTypes.size())]),
                                 pick(6) == 0 ? std::nullopt : std::optional<int>(10 * pick(6))));
        for (int i = 0; i < int(rooms.size()); ++i)
            rooms[i].id = QStringLiteral("R%1").arg(i);
        return rooms;
    }

    // Declared before types and roomTypes, which pick indexes into; roomTypes includes an empty
    // type, so some rooms and classes carry none.
    std::mt19937 random;
    const QStringList types {"A", "B", "C", "D"};
    const QStringList roomTypes {"", "Lab", "Hall"};
};

// Writes each plan line in the transcription's builtLines form: the quoted class key, a 0, then
// the quoted candidate ids in try order, e.g. "C3",0,"R2".
QStringList linesAsText(const engine::AssignmentPlan &plan,
                        const std::vector<AssignmentClass> &classes, const auto &offers)
{
    QStringList lines;
    for (const auto &line : plan.lines) {
        QString text = u'"' + classes[line.classIndex].key + QStringLiteral("\",0");
        for (const std::uint32_t offer : line.candidates)
            text += QStringLiteral(",\"") + offers[offer].id + u'"';
        lines << text;
    }
    return lines;
}

// Compares one run with the transcription's; false when the transcription ran out of time and
// had no answer to compare with.
template<typename Offer>
bool expectSameRun(const engine::AssignmentRun &ours, const transcription::RunResult &theirs,
                   const std::vector<AssignmentClass> &classes, const std::vector<Offer> &offers,
                   unsigned seed)
{
    // Error text and plan lines are compared before the outcome is looked at, so they are checked
    // even for seeds where the transcription timed out.
    EXPECT_EQ(ours.plan.errorText, theirs.errorText) << "seed " << seed;
    EXPECT_EQ(linesAsText(ours.plan, classes, offers), theirs.builtLines) << "seed " << seed;
    if (theirs.outcome == transcription::Outcome::TimedOut)
        return false;
    // The transcription's Failed outcome must match Impossible here, not a budget or cancel
    // outcome.
    if (theirs.outcome == transcription::Outcome::Failed) {
        EXPECT_EQ(ours.result.outcome, AssignmentOutcome::Impossible) << "seed " << seed;
        return true;
    }
    EXPECT_EQ(ours.result.outcome, AssignmentOutcome::Assigned) << "seed " << seed;
    // Both must agree on the exact offer for each class, not just on whether one exists, which
    // holds only if candidates are tried in the same order.
    Assignment expected;
    for (const auto &[key, id] : theirs.assignment)
        expected[key] = id;
    EXPECT_EQ(assignmentOf(ours, classes, offers), expected) << "seed " << seed;
    return true;
}

TEST_F(Differential, InstructorRunsMatchTheTranscription)
{
    // 400 seeds of up to 15 classes and 7 instructors; the transcription gets a one-second
    // deadline per seed, and running out only skips the outcome check.
    for (unsigned seed = 1; seed <= 400; ++seed) {
        random.seed(seed);
        const auto classes = randomClasses(15);
        const auto instructors = randomInstructors(7);
        const bool teachMore = pick(2) == 0;
        const auto deadline = transcription::Clock::now() + std::chrono::seconds(1);
        expectSameRun(engine::assignInstructors(classes, instructors, teachMore),
                      transcription::assignInstructors(classes, instructors, teachMore, deadline),
                      classes, instructors, seed);
    }
}

TEST_F(Differential, RoomRunsMatchTheTranscription)
{
    // Reuses randomClasses, so class roomType and capacity, drawn for every class, drive the room
    // candidates here.
    for (unsigned seed = 1; seed <= 400; ++seed) {
        random.seed(seed);
        const auto classes = randomClasses(15);
        const auto rooms = randomRooms(7);
        const auto deadline = transcription::Clock::now() + std::chrono::seconds(1);
        expectSameRun(engine::assignRooms(classes, rooms),
                      transcription::assignRooms(classes, rooms, deadline), classes, rooms, seed);
    }
}

// A crowded school with a solution planted in it: each class is placed at a time when a room and
// an instructor are both still free, so both runs can succeed, but their first choices in line
// order seldom make up a solution and the search has to step back.
struct CrowdedSchool
{
    std::vector<AssignmentClass> classes;
    std::vector<InstructorOffer> instructors;
    std::vector<RoomOffer> rooms;
    bool teachMore = true;
};

class CrowdedDifferential : public Differential
{
protected:
    // Draws classes with a chosen room and instructor, keeping only those that clash with no
    // earlier kept class using the same room or instructor, so the kept pairs form a valid
    // assignment. Rooms are Lab or Hall with 20 to 50 seats.
    CrowdedSchool plantedSchool()
    {
        CrowdedSchool school;
        school.teachMore = pick(2) == 0;
        for (int i = 0, n = 3 + pick(4); i < n; ++i)
            school.rooms.push_back(room(qPrintable(QStringLiteral("R%1").arg(i)),
                                        qPrintable(roomTypes[1 + pick(roomTypes.size() - 1)]),
                                        20 + 10 * pick(4)));
        for (int i = 0, n = 3 + pick(4); i < n; ++i) {
            InstructorOffer offer = teacher(qPrintable(QStringLiteral("I%1").arg(i)), "", pick(3));
            for (int q = 0, m = 1 + pick(3); q < m; ++q)
                offer.classQualifications += (q ? "," : "") + types[pick(types.size())];
            // A 40-seat limit still admits the planted classes, because roomCapacity is capped at
            // 40 below.
            if (pick(4) == 0)
                offer.maxClassSize = 40;
            school.instructors.push_back(offer);
        }
        const QStringList dayLists {"Mo", "Tu", "Mo,We", "Tu,We", "We"};
        std::vector<std::pair<std::size_t, std::size_t>> planted; // room, instructor per class
        std::vector<int> load(school.instructors.size(), 0);
        // Seventy attempts, each starting 8:00 to 10:30 on the half hour; rejected attempts still
        // use up their key number, so kept keys have gaps.
        for (int attempt = 0; attempt < 70; ++attempt) {
            const int start = 8 * 60 + 30 * pick(6);
            AssignmentClass c = cls("", "", "", start * 60000, (start + 30 + 30 * pick(3)) * 60000);
            c.key = QStringLiteral("C%1").arg(attempt, 2, 10, QChar(u'0'));
            c.days = dayLists[pick(dayLists.size())];
            const std::size_t r = std::size_t(pick(int(school.rooms.size())));
            const std::size_t t = std::size_t(pick(int(school.instructors.size())));
            const QStringList teaches = school.instructors[t].classQualifications.split(u',');
            // The type comes from the planted instructor's own qualifications, so that instructor
            // always qualifies.
            c.classType = teaches[pick(teaches.size())];
            // One class in three accepts any room type; the rest need exactly the planted room's
            // type.
            c.roomType = pick(3) == 0 ? QString() : school.rooms[r].roomType;
            // Capacity is the planted room's seats or ten fewer, so that room always fits; every
            // room here was given a capacity.
            c.capacity = *school.rooms[r].capacity - 10 * pick(2);
            c.roomCapacity = std::min(c.capacity, 40);
            const engine::SectionFields &fields = c;
            bool free = true;
            // A class is rejected when, on a shared day with overlapping times, it would share a
            // room or instructor with a kept class. When teachMore is false, it is also rejected
            // if the same instructor already has a same-type class that day. planted[k] belongs to
            // school.classes[k].
            for (std::size_t k = 0; k < planted.size() && free; ++k) {
                const AssignmentClass &other = school.classes[k];
                const bool sameDay = engine::listsIntersect(fields.days, other.days);
                const bool overlap = sameDay
                    && engine::timesOverlap(c.startMs, c.endMs, other.startMs, other.endMs);
                free = !(overlap && planted[k].first == r)
                    && !((overlap
                          || (!school.teachMore && sameDay && c.classType == other.classType))
                         && planted[k].second == t);
            }
            if (!free)
                continue;
            school.classes.push_back(c);
            planted.emplace_back(r, t);
            ++load[t];
        }
        // About one instructor in three gets maxClasses equal to its planted load or one more. The
        // planted answer still meets it, since every class here is in the Fall term.
        for (std::size_t t = 0; t < school.instructors.size(); ++t)
            if (pick(3) == 0)
                school.instructors[t].maxClasses = load[t] + pick(2);
        return school;
    }
};

TEST_F(CrowdedDifferential, RunsMatchTheTranscription)
{
    // compared counts runs whose transcription finished within 500 ms. Over 150 seeds with two
    // runs each, more than three quarters (over 225 of 300) must finish, or the differential
    // checks too little.
    int compared = 0;
    int tried = 0;
    for (unsigned seed = 1; seed <= 150; ++seed) {
        random.seed(seed);
        const CrowdedSchool school = plantedSchool();
        const auto instructorDeadline
            = transcription::Clock::now() + std::chrono::milliseconds(500);
        compared += expectSameRun(
            engine::assignInstructors(school.classes, school.instructors, school.teachMore),
            transcription::assignInstructors(school.classes, school.instructors, school.teachMore,
                                             instructorDeadline),
            school.classes, school.instructors, seed);
        const auto roomDeadline = transcription::Clock::now() + std::chrono::milliseconds(500);
        compared
            += expectSameRun(engine::assignRooms(school.classes, school.rooms),
                             transcription::assignRooms(school.classes, school.rooms, roomDeadline),
                             school.classes, school.rooms, seed);
        tried += 2;
    }
    std::printf("crowded schools compared: %d of %d\n", compared, tried);
    EXPECT_GT(compared, tried * 3 / 4);
}

} // namespace
