/*
 * Tests the engine's checks for moving a class to new times. FindMoveConflict reports the first
 * clash with another class by room, instructor or shared student; StoredClassLength,
 * StoreClassTimes and MoveConflictMessage are tested alongside it. The MoveCheck fixture builds a
 * database in a temporary folder with only the Classes and StudentClasses fields these functions
 * read, adds the class M that gets moved, and enrols S1 in it. Each parameterised case adds one
 * other class O with its own room, instructor, span, term, days and enrolment, then expects one
 * MoveConflict. The query passed in must be inactive afterwards.
 */
#include "engine/PlannerMove.h"

#include "CaseName.h"
#include "foundation/VelTime.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"
#include "platform/db/Table.h"

#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

namespace {

using engine::MoveConflict;

// Time of day in milliseconds, the unit of QTime::fromMSecsSinceStartOfDay and of the moved span;
// hm(9, 30) is 9 × kMsPerHour + 30 × kMsPerMinute.
constexpr int hm(int h, int m)
{
    return h * kMsPerHour + m * kMsPerMinute;
}

// Whom the other class enrols: nobody, S1 (who also takes M), or only S2.
enum class Students { None, Shared, OwnOnly };

// The one other class a case adds next to M.
struct Other
{
    const char *room;
    const char *instructor;
    int start;
    int end;
    Students students;
    // The defaults match M's term and M's Monday, so a case only states a term or days when it
    // means to differ.
    const char *term = "Fall";
    const char *days = "Mo";
};

struct MoveCase
{
    const char *name;
    Other other;
    int newStart;
    int newEnd;
    // The conflict the case expects FindMoveConflict to return, or None.
    MoveConflict expected;
};

void PrintTo(const MoveCase &c, std::ostream *out)
{
    *out << c.name;
}

// The moved class "M" meets on Monday and Wednesday of term Fall in room R1 with instructor I1;
// S1 takes it. One other class "O" is set per case: S1 takes it too (Shared), or S2 only.
class MoveCheck : public testing::TestWithParam<MoveCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        database.setDirectory(dir.path());
        database.connect();
        using db::FieldType;
        // addClass fills these fields by position, so their order here must match the order of the
        // values there.
        db::createTable(database,
                        {.name = "Classes",
                         .fields = {{.name = "Class", .size = 15},
                                    {.name = "ClassType", .size = 15},
                                    {.name = "Term", .size = 10},
                                    {.name = "Room", .size = 10},
                                    {.name = "Instructor", .size = 10},
                                    {.name = "Days", .size = 20},
                                    {.name = "StartTime", .type = FieldType::Time},
                                    {.name = "EndTime", .type = FieldType::Time}},
                         .indexes = {{.fields = "Class", .primary = true}}});
        db::createTable(database,
                        {.name = "StudentClasses",
                         .fields = {{.name = "StudentID", .size = 15},
                                    {.name = "Class", .size = 15},
                                    {.name = "Paid", .type = FieldType::Boolean}},
                         .indexes = {{.fields = "StudentID;Class", .primary = true}}});
        // The table must be open before addClass appends to it.
        classes.open();
        // M sits at 08:00–09:00. The last case moves it to 08:30–09:30, overlapping its own old
        // span, to show that the class is not checked against itself.
        addClass("M", "R1", "I1", hm(8, 0), hm(9, 0), "Fall", "Mo,We");
        enrol("S1", "M");
    }

    void addClass(const QString &cls, const QString &room, const QString &instructor, int start,
                  int end, const QString &term = QStringLiteral("Fall"),
                  const QString &days = QStringLiteral("Mo"))
    {
        // Values follow the Classes field order; ClassType is the same T for every class.
        classes.appendRecord({cls, QStringLiteral("T"), term, room, instructor, days,
                              QTime::fromMSecsSinceStartOfDay(start),
                              QTime::fromMSecsSinceStartOfDay(end)});
    }
    void enrol(const char *student, const char *cls)
    {
        database.execute(QStringLiteral("INSERT INTO StudentClasses (StudentID, Class, Paid) "
                                        "VALUES ('%1', '%2', 0)")
                             .arg(QLatin1String(student), QLatin1String(cls)));
    }

    QTemporaryDir dir;
    // Must stay declared before classes and qry, which are constructed holding a reference to it.
    db::Database database;
    db::Table classes {database, QStringLiteral("Classes")};
    db::Query qry {database};
};

TEST_P(MoveCheck, FindsTheFirstConflict)
{
    const MoveCase &c = GetParam();
    addClass("O", c.other.room, c.other.instructor, c.other.start, c.other.end,
             QString::fromUtf8(c.other.term), QString::fromUtf8(c.other.days));
    if (c.other.students != Students::None)
        enrol(c.other.students == Students::Shared ? "S1" : "S2", "O");
    EXPECT_EQ(engine::FindMoveConflict(classes, qry, QStringLiteral("M"), c.newStart, c.newEnd),
              c.expected);
    // FindMoveConflict must leave the shared query closed, whichever result it returns.
    EXPECT_FALSE(qry.active());
}

// Spans clash only when they overlap; a span ending exactly at the other's start, as at 09:30 or
// 10:30 here, is no clash. A single shared day is enough, so Tu We, though written with a space,
// clashes with M's Mo,We; another term or disjoint days clear any clash. In the instructor case, O
// also shares S1 and overlaps, yet Instructor is returned, so the instructor clash is reported
// before the student one.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveCheck,
    testing::Values(MoveCase {"free time",
                              {"R1", "I1", hm(11, 0), hm(12, 0), Students::Shared},
                              hm(9, 30),
                              hm(10, 30),
                              MoveConflict::None},
                    MoveCase {"room: ends inside",
                              {"R1", "I2", hm(9, 0), hm(10, 0), Students::None},
                              hm(9, 30),
                              hm(10, 30),
                              MoveConflict::Room},
                    MoveCase {"room: starts inside",
                              {"R1", "I2", hm(10, 0), hm(11, 0), Students::None},
                              hm(9, 30),
                              hm(10, 30),
                              MoveConflict::Room},
                    MoveCase {"room: encloses the new span",
                              {"R1", "I2", hm(9, 0), hm(12, 0), Students::None},
                              hm(9, 30),
                              hm(10, 30),
                              MoveConflict::Room},
                    MoveCase {"room: inside the new span",
                              {"R1", "I2", hm(9, 45), hm(10, 0), Students::None},
                              hm(9, 30),
                              hm(10, 30),
                              MoveConflict::Room},
                    MoveCase {"room: on one shared day of two",
                              {"R1", "I2", hm(9, 0), hm(10, 0), Students::None, "Fall", "Tu We"},
                              hm(9, 30),
                              hm(10, 30),
                              MoveConflict::Room},
                    MoveCase {"room on another day",
                              {"R1", "I1", hm(9, 0), hm(10, 0), Students::Shared, "Fall", "Tu,Th"},
                              hm(9, 30),
                              hm(10, 30),
                              MoveConflict::None},
                    MoveCase {"room in another term",
                              {"R1", "I1", hm(9, 0), hm(10, 0), Students::Shared, "Spring"},
                              hm(9, 30),
                              hm(10, 30),
                              MoveConflict::None},
                    MoveCase {"ends at the new start",
                              {"R1", "I1", hm(8, 30), hm(9, 30), Students::Shared},
                              hm(9, 30),
                              hm(10, 30),
                              MoveConflict::None},
                    MoveCase {"starts at the new end",
                              {"R1", "I1", hm(10, 30), hm(11, 0), Students::Shared},
                              hm(9, 30),
                              hm(10, 30),
                              MoveConflict::None},
                    MoveCase {"instructor",
                              {"R2", "I1", hm(9, 0), hm(12, 0), Students::Shared},
                              hm(9, 30),
                              hm(10, 30),
                              MoveConflict::Instructor},
                    MoveCase {"a student of the class",
                              {"R2", "I2", hm(10, 0), hm(10, 15), Students::Shared},
                              hm(9, 30),
                              hm(10, 30),
                              MoveConflict::Students},
                    MoveCase {"students of another class only",
                              {"R2", "I2", hm(10, 0), hm(10, 15), Students::OwnOnly},
                              hm(9, 30),
                              hm(10, 30),
                              MoveConflict::None},
                    MoveCase {"a student of the class, on another day",
                              {"R2", "I2", hm(10, 0), hm(10, 15), Students::Shared, "Fall", "Fr"},
                              hm(9, 30),
                              hm(10, 30),
                              MoveConflict::None},
                    MoveCase {"other class without students",
                              {"R2", "I2", hm(10, 0), hm(10, 15), Students::None},
                              hm(9, 30),
                              hm(10, 30),
                              MoveConflict::None},
                    MoveCase {"the class's own old times",
                              {"R2", "I2", hm(14, 0), hm(15, 0), Students::None},
                              hm(8, 30),
                              hm(9, 30),
                              MoveConflict::None}),
    testing_support::CaseName());

TEST_F(MoveCheck, NoRoomOrInstructorMeetsNobodyAndTheWriteStoresTheTimes)
{
    // E1 and E2 have an empty room and instructor. Moving E2 onto 10:30–11:30 overlaps E1's
    // 10:00–11:00, yet no conflict is found, so blank values are not treated as a shared room or
    // instructor.
    addClass("E1", "", "", hm(10, 0), hm(11, 0));
    addClass("E2", "", "", hm(13, 0), hm(14, 0));
    EXPECT_EQ(engine::FindMoveConflict(classes, qry, QStringLiteral("E2"), hm(10, 30), hm(11, 30)),
              MoveConflict::None);
    // 13:00–14:00 is stored, so the length is hm(1, 0), which is 3,600,000 ms.
    EXPECT_EQ(engine::StoredClassLength(classes, QStringLiteral("E2")), hm(1, 0));

    EXPECT_TRUE(engine::StoreClassTimes(classes, QStringLiteral("E2"), hm(15, 0), hm(15, 50)));
    ASSERT_TRUE(classes.findKey({QStringLiteral("E2")}));
    EXPECT_EQ(classes.fieldByName(QStringLiteral("StartTime")).asTime(), QTime(15, 0));
    EXPECT_EQ(classes.fieldByName(QStringLiteral("EndTime")).asTime(), QTime(15, 50));
    // An unknown class key writes nothing and returns false, and its length likewise reads as
    // false.
    EXPECT_FALSE(engine::StoreClassTimes(classes, QStringLiteral("gone"), hm(15, 0), hm(16, 0)));
    EXPECT_FALSE(engine::StoredClassLength(classes, QStringLiteral("gone")));
}

TEST(MoveConflictMessage, TextsOfTheChecks)
{
    EXPECT_EQ(engine::MoveConflictMessage(MoveConflict::Students),
              QStringLiteral("At least one student already has a class at this time."));
    // None maps to an empty text.
    EXPECT_TRUE(engine::MoveConflictMessage(MoveConflict::None).isEmpty());
}

} // namespace
