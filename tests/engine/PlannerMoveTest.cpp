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

constexpr int hm(int h, int m)
{
    return h * kMsPerHour + m * kMsPerMinute;
}

struct Other
{
    const char *room;
    const char *instructor;
    int start;
    int end;
    bool enrolled;
};

struct MoveCase
{
    const char *name;
    Other other;
    int newStart;
    int newEnd;
    MoveConflict expected;
};

void PrintTo(const MoveCase &c, std::ostream *out)
{
    *out << c.name;
}

// The moved class "M" meets in room R1 with instructor I1; one other class "O" is set per case.
class MoveCheck : public testing::TestWithParam<MoveCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        database.setDirectory(dir.path());
        database.connect();
        using db::FieldType;
        db::createTable(database,
                        {.name = "Classes",
                         .fields = {{.name = "Class", .size = 15},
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
        classes.open();
        addClass("M", "R1", "I1", hm(8, 0), hm(9, 0));
    }

    void addClass(const QString &cls, const QString &room, const QString &instructor, int start,
                  int end)
    {
        classes.appendRecord({cls, room, instructor, QStringLiteral("Mo"),
                              QTime::fromMSecsSinceStartOfDay(start),
                              QTime::fromMSecsSinceStartOfDay(end)});
    }

    QTemporaryDir dir;
    db::Database database;
    db::Table classes {database, QStringLiteral("Classes")};
    db::Query qry {database};
};

TEST_P(MoveCheck, FindsTheFirstConflict)
{
    const MoveCase &c = GetParam();
    addClass("O", c.other.room, c.other.instructor, c.other.start, c.other.end);
    if (c.other.enrolled)
        database.execute(QStringLiteral("INSERT INTO StudentClasses (StudentID, Class, Paid) "
                                        "VALUES ('S1', 'O', 0)"));
    EXPECT_EQ(engine::FindMoveConflict(classes, qry, QStringLiteral("M"), c.newStart, c.newEnd),
              c.expected);
    EXPECT_FALSE(qry.active());
}

INSTANTIATE_TEST_SUITE_P(Cases, MoveCheck,
                         testing::Values(MoveCase {"free time",
                                                   {"R1", "I1", hm(11, 0), hm(12, 0), true},
                                                   hm(9, 30),
                                                   hm(10, 30),
                                                   MoveConflict::None},
                                         MoveCase {"room: ends inside",
                                                   {"R1", "I2", hm(9, 0), hm(10, 0), false},
                                                   hm(9, 30),
                                                   hm(10, 30),
                                                   MoveConflict::Room},
                                         MoveCase {"room: starts inside",
                                                   {"R1", "I2", hm(10, 0), hm(11, 0), false},
                                                   hm(9, 30),
                                                   hm(10, 30),
                                                   MoveConflict::Room},
                                         MoveCase {"room: encloses the new span",
                                                   {"R1", "I2", hm(9, 0), hm(12, 0), false},
                                                   hm(9, 30),
                                                   hm(10, 30),
                                                   MoveConflict::Room},
                                         MoveCase {"room: inside the new span",
                                                   {"R1", "I2", hm(9, 45), hm(10, 0), false},
                                                   hm(9, 30),
                                                   hm(10, 30),
                                                   MoveConflict::Room},
                                         MoveCase {"ends at the new start",
                                                   {"R1", "I1", hm(8, 30), hm(9, 30), true},
                                                   hm(9, 30),
                                                   hm(10, 30),
                                                   MoveConflict::None},
                                         MoveCase {"starts at the new end",
                                                   {"R1", "I1", hm(10, 30), hm(11, 0), true},
                                                   hm(9, 30),
                                                   hm(10, 30),
                                                   MoveConflict::None},
                                         MoveCase {"instructor",
                                                   {"R2", "I1", hm(9, 0), hm(12, 0), true},
                                                   hm(9, 30),
                                                   hm(10, 30),
                                                   MoveConflict::Instructor},
                                         MoveCase {"students of another class",
                                                   {"R2", "I2", hm(10, 0), hm(10, 15), true},
                                                   hm(9, 30),
                                                   hm(10, 30),
                                                   MoveConflict::Students},
                                         MoveCase {"other class without students",
                                                   {"R2", "I2", hm(10, 0), hm(10, 15), false},
                                                   hm(9, 30),
                                                   hm(10, 30),
                                                   MoveConflict::None},
                                         MoveCase {"the class's own old times",
                                                   {"R2", "I2", hm(14, 0), hm(15, 0), false},
                                                   hm(8, 30),
                                                   hm(9, 30),
                                                   MoveConflict::None}),
                         testing_support::CaseName());

TEST_F(MoveCheck, EmptyRoomsMeetEachOtherAndTheWriteStoresTheTimes)
{
    addClass("E1", "", "I5", hm(10, 0), hm(11, 0));
    addClass("E2", "", "I6", hm(13, 0), hm(14, 0));
    EXPECT_EQ(engine::FindMoveConflict(classes, qry, QStringLiteral("E2"), hm(10, 30), hm(11, 30)),
              MoveConflict::Room);

    EXPECT_TRUE(engine::StoreClassTimes(classes, QStringLiteral("E2"), hm(15, 0), hm(15, 50)));
    ASSERT_TRUE(classes.findKey({QStringLiteral("E2")}));
    EXPECT_EQ(classes.fieldByName(QStringLiteral("StartTime")).asTime(), QTime(15, 0));
    EXPECT_EQ(classes.fieldByName(QStringLiteral("EndTime")).asTime(), QTime(15, 50));
    EXPECT_FALSE(engine::StoreClassTimes(classes, QStringLiteral("gone"), hm(15, 0), hm(16, 0)));
}

TEST(MoveConflictMessage, TextsOfTheChecks)
{
    EXPECT_EQ(engine::MoveConflictMessage(MoveConflict::Students),
              QStringLiteral("At least one student already has a class at this time."));
    EXPECT_TRUE(engine::MoveConflictMessage(MoveConflict::None).isEmpty());
}

} // namespace
