/*
 * Tests the sample school builder end to end. The fixture creates the tables, writes the sample
 * description through the setup database and closes it, then opens the data module on the same
 * folder and reads the options. One test checks the row counts of each table against the
 * description and expects SchoolFaults to report nothing. Another builds the Fall2026 planner and
 * matches every entry's day and start time with the Classes rows. A parameterised suite edits one
 * piece of the description per case and expects MakeSampleSchool to throw a KesError naming the
 * fault while leaving the tables empty.
 */
#include "engine/SampleSchool.h"

#include "CaseName.h"
#include "DataFolderFixture.h"
#include "engine/ClassClash.h"
#include "engine/PlannerContents.h"
#include "engine/SchoolFaults.h"
#include "foundation/Config.h"
#include "foundation/Schedule.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/errors/Exceptions.h"

#include <QSet>
#include <QTime>

#include <gtest/gtest.h>

namespace {

// Returns the first field of the first row as an int, so `sql` must yield a row with a numeric
// first column, as a COUNT(*) always does.
int count(db::Database &database, const QString &sql)
{
    db::Query query(database);
    query.setSql(sql);
    query.open();
    return int(query.field(0).asInteger());
}

// The sample school written into the fixture's data folder, then opened as the program opens it.
class SampleSchool : public testing::Test
{
protected:
    // The setup database is closed before the data module opens the same folder. IsAdmin is set
    // after ReadOptions, so the tests run as administrator whatever the options hold.
    void SetUp() override
    {
        folder.createCurrentTables();
        engine::MakeSampleSchool(folder.setupDatabase(), engine::SampleSchoolDescription());
        folder.closeSetupDatabase();
        folder.openDataModule();
        AppConfig->ReadOptions();
        AppConfig->IsAdmin = true;
    }

    // Counts in the database the data module opened, not in the setup database used to write the
    // sample.
    int count(const QString &sql) { return ::count(folder.database(), sql); }

    DataFolderFixture folder;
};

TEST_F(SampleSchool, HoldsTheDescribedSchool)
{
    // Each pair is a query and the count the sample description must produce. For example, 120
    // distinct students over 600 StudentClasses rows averages five enrolments each, and the 15
    // class types use 15 distinct colours.
    const std::pair<const char *, int> counts[] = {
        {"SELECT COUNT(*) FROM Terms", 1},
        {"SELECT COUNT(*) FROM Buildings", 2},
        {"SELECT COUNT(*) FROM ClassTimes WHERE Day = '' AND Break = 0", 6},
        {"SELECT COUNT(*) FROM ClassTimes WHERE Break = 1", 2},
        {"SELECT COUNT(*) FROM ClassTypes", 15},
        {"SELECT COUNT(DISTINCT Color) FROM ClassTypes WHERE Color > 0", 15},
        {"SELECT COUNT(DISTINCT Grade) FROM ClassTypes WHERE Grade IS NOT NULL", 4},
        {"SELECT COUNT(*) FROM ClassTypes WHERE PreReqs <> ''", 4},
        {"SELECT COUNT(*) FROM Classes", 40},
        {"SELECT COUNT(*) FROM Rooms", 10},
        {"SELECT COUNT(DISTINCT RoomType) FROM Rooms", 3},
        {"SELECT COUNT(*) FROM Instructors WHERE ClassQualifications <> ''", 8},
        {"SELECT COUNT(*) FROM Groups", 8},
        {"SELECT COUNT(*) FROM Students WHERE \"Group\" <> ''", 120},
        {"SELECT COUNT(DISTINCT Name) FROM Students", 120},
        {"SELECT COUNT(DISTINCT StudentID) FROM StudentClasses", 120},
        {"SELECT COUNT(*) FROM StudentClasses", 600},
        {"SELECT COUNT(DISTINCT StudentID) FROM StudentPreReqs", 90},
        {"SELECT COUNT(*) FROM GradeBook", 5},
        {"SELECT COUNT(*) FROM Attendance", 4},
    };
    // The query text is streamed with each failure, so a mismatch names its table and condition.
    for (const auto &[sql, expected] : counts)
        EXPECT_EQ(count(QString::fromUtf8(sql)), expected) << sql;
    EXPECT_EQ(AppConfig->DaysOfWeek, QStringLiteral("Mo,Tu,We,Th,Fr"));
    // An empty list means SchoolFaults found nothing to report in the built data.
    EXPECT_EQ(engine::SchoolFaults(folder.database()), QStringList());
}

// Compares the planner with the Classes table as sorted texts of the form "class@day hh:mm". It
// also checks that each entry starts at a non-break period and carries a colour.
TEST_F(SampleSchool, ThePlannerOfItsTermShowsEverySectionInItsDaysAndPeriod)
{
    TSchedule filter(AppConfig->IniPath);
    filter.TermFilter = QStringLiteral("Fall2026");
    const QStringList days = AppConfig->DaysOfWeek.split(QLatin1Char(','));
    const engine::PlannerClasses planner = engine::ClassEntries(
        folder.dm(), filter, QString(), engine::TermCondition(filter), days, false);
    // An empty refusedCondition means the term condition was accepted.
    EXPECT_EQ(planner.refusedCondition, QString());

    // Start times are kept as milliseconds since midnight, so they compare directly with
    // entry.startMs.
    QSet<int> periodStarts;
    db::Query periods(folder.database());
    periods.setSql(QStringLiteral("SELECT StartTime FROM ClassTimes WHERE Break = 0"));
    periods.open();
    for (periods.first(); !periods.eof(); periods.next())
        periodStarts << periods.field(0).asTime().msecsSinceStartOfDay();

    QStringList shown;
    for (const engine::PlannerEntry &entry : planner.entries) {
        EXPECT_TRUE(periodStarts.contains(entry.startMs)) << entry.key.toStdString();
        EXPECT_TRUE(entry.color.has_value()) << entry.key.toStdString();
        // entry.position indexes the day list. QStringList::value yields an empty day for an
        // out-of-range position instead of failing, so a bad position surfaces as a mismatch
        // below.
        shown << entry.key + QLatin1Char('@') + days.value(entry.position) + QLatin1Char(' ')
                + QTime::fromMSecsSinceStartOfDay(entry.startMs).toString(QStringLiteral("hh:mm"));
    }
    QStringList expected;
    db::Query classes(folder.database());
    classes.setSql(QStringLiteral("SELECT Class, Days, StartTime FROM Classes"));
    classes.open();
    // Each day in a class's comma-separated Days gives one expected text. A class on "Mo,We,Fr" at
    // 11:55 yields three texts.
    for (classes.first(); !classes.eof(); classes.next())
        for (const QString &day : engine::splitCommaText(classes.field(1).asString()))
            expected << classes.field(0).asString() + QLatin1Char('@') + day + QLatin1Char(' ')
                    + classes.field(2).asTime().toString(QStringLiteral("hh:mm"));
    // Both lists are sorted because planner order and query order differ, so they are compared as
    // multisets.
    shown.sort();
    expected.sort();
    EXPECT_EQ(shown, expected);

    // No section of the week conflicts with another in its room, by the data module's own test.
    for (classes.first(); !classes.eof(); classes.next())
        EXPECT_FALSE(folder.dm().FindClassConflict(classes.field(0).asString(), QString()))
            << classes.field(0).asString().toStdString();
}

// One edit of the sample description. QString::replace changes every occurrence of `from` into
// `to`, and `fault` only has to appear somewhere in the thrown message.
struct BrokenCase
{
    const char *name;
    const char *from; // a text of the description
    const char *to; // what it becomes
    const char *fault; // a part of the error's message
};

// Has no SetUp, because each case must edit the description before anything is written.
class BrokenDescription : public testing::TestWithParam<BrokenCase>
{
protected:
    DataFolderFixture folder;
};

// The edited description must throw, and afterwards Classes, Students, StudentClasses and
// ClassTypes must all still be empty, so a refusal leaves no partial school behind.
TEST_P(BrokenDescription, IsRefusedAndWritesNothing)
{
    const BrokenCase &c = GetParam();
    QString description = engine::SampleSchoolDescription();
    // Without this check, a `from` text missing from the description would leave it unedited and
    // the case would fail only with "accepted".
    ASSERT_TRUE(description.contains(QString::fromUtf8(c.from))) << c.from;
    description.replace(QString::fromUtf8(c.from), QString::fromUtf8(c.to));
    folder.createCurrentTables();
    db::Database &database = folder.setupDatabase();
    try {
        engine::MakeSampleSchool(database, description);
        // Reached only when MakeSampleSchool returned normally.
        FAIL() << "accepted";
    } catch (const err::KesError &e) {
        // A substring match, so each case pins just the part of the message it names, such as the
        // table and line.
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.fault))) << e.message().toStdString();
    }
    // Counted on the setup database, since the data module is never opened in this suite.
    for (const char *table : {"Classes", "Students", "StudentClasses", "ClassTypes"})
        EXPECT_EQ(count(database, QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)),
                  0)
            << table;
}

// In "a full class", ALG2-11A's capacity falls from 20 to 10 while its 15 students stay enrolled,
// hence "15 students for 10 seats". In "two classes in one room", moving CALC-12A into R102 meets
// ENG10-10B there.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenDescription,
    testing::Values(
        BrokenCase {"a value that is not a time", "08:55,09:45,,Period 2", "08:55,nine,,Period 2",
                    "table ClassTimes, line 30: "},
        BrokenCase {"a repeated key", "R102,Room 102", "R101,Room 102", "table Rooms"},
        BrokenCase {"a text longer than its field", "GYM,Gymnasium",
                    "GYM,Gymnasium of the North wing with its changing rooms",
                    "table Rooms, line 67: a text is longer than its field."},
        BrokenCase {"a class in a room that does not exist", ",R104,Classroom,I02,",
                    ",R199,Classroom,I02,", "Classes.Room \"R199\" names no row of Rooms"},
        BrokenCase {"a prerequisite that is not a class type", "GEOM,Geometry,10,ALG1",
                    "GEOM,Geometry,10,ALG0", "lists the class type \"ALG0\""},
        BrokenCase {"two classes in one room at one time", "Calculus 12A,Fall2026,MAIN,R103",
                    "Calculus 12A,Fall2026,MAIN,R102",
                    "Room \"R102\" has classes \"CALC-12A\" and \"ENG10-10B\" at one time"},
        BrokenCase {"an instructor in two classes at once",
                    "ENG9-9B,ENG9,English 9 "
                    "9B,Fall2026,MAIN,R102,Classroom,I01,20,\"Mo,Tu,We,Th,Fr\",08:55",
                    "ENG9-9B,ENG9,English 9 "
                    "9B,Fall2026,MAIN,R102,Classroom,I01,20,\"Mo,Tu,We,Th,Fr\",08:00",
                    "Instructor \"I01\" has classes"},
        BrokenCase {
            "a group in two classes at once",
            "HIST-9A,HIST,History 9A,Fall2026,MAIN,R101,Classroom,I07,20,\"Mo,We,Fr\",11:55,12:45",
            "HIST-9A,HIST,History 9A,Fall2026,MAIN,R101,Classroom,I07,20,\"Mo,We,Fr\",08:00,08:50",
            "has classes \"ENG9-9A\" and \"HIST-9A\" at one time"},
        BrokenCase {"a full class",
                    "ALG2-11A,ALG2,Algebra II 11A,Fall2026,MAIN,R103,Classroom,I04,20",
                    "ALG2-11A,ALG2,Algebra II 11A,Fall2026,MAIN,R103,Classroom,I04,10",
                    "Class \"ALG2-11A\" has 15 students for 10 seats"},
        BrokenCase {"a prerequisite not met", "PHYS-11A\",\"ALG1,BIO,GEOM,CHEM\"",
                    "PHYS-11A\",\"ALG1,BIO,CHEM\"", "without having met GEOM"}),
    testing_support::CaseName());

} // namespace
