/*
 * Tests a data module's class time periods against a school folder database: CreateClassTimes
 * splitting a time range into periods, turning old scheduler settings into periods when the module
 * opens, and the lookups NextClassTimeStart and NextRoomID. Each test seeds tables with SQL
 * through open and queues dialog answers on folder.dialogs. It then reads the ClassTimes rows back
 * in insertion order, along with the texts the dialogs showed.
 */
#include "SchoolFolder.h"

#include "foundation/Config.h"

#include <QFile>

namespace {

// The data module takes times as milliseconds after midnight.
constexpr int kMinute = 60'000;
constexpr int kHour = 60 * kMinute;

// Every ClassTimes row as "start-end day", in the order they were stored.
const QString kPeriods = QStringLiteral(
    "SELECT StartTime || '-' || EndTime || ' ' || Day FROM ClassTimes ORDER BY rowid");

struct PeriodCase
{
    const char *name;
    // Minutes per period; zero or less is refused with kIntervalMessage.
    int interval;
    const char *days;
    int start;
    int end;
    std::optional<ui::Answer> answer; // to the delete question, when it is asked
    bool result;
    QStringList periods; // after the one every-day period 06:00-06:30 already there
    QString message = {}; // the start of the message shown after the question
};

void PrintTo(const PeriodCase &c, std::ostream *out)
{
    *out << c.name;
}

class ClassTimePeriods : public SchoolFolder, public testing::WithParamInterface<PeriodCase>
{
};

TEST_P(ClassTimePeriods, AreGeneratedFromStartToEnd)
{
    const PeriodCase &c = GetParam();
    open("INSERT INTO ClassTimes (StartTime, EndTime, Day) VALUES ('06:00', '06:30', '');");
    // Only rows expecting the delete question queue an answer; rows naming days, and rows with a
    // bad interval, are not asked.
    if (c.answer)
        folder.dialogs->answer(*c.answer);
    EXPECT_EQ(dm->CreateClassTimes(c.interval, QLatin1String(c.days), c.start, c.end), c.result);
    EXPECT_EQ(column(kPeriods), c.periods);
    const QStringList questions = c.answer
        ? QStringList {QStringLiteral("Would you like to delete any existing times?")}
        : QStringList();
    const QStringList texts = folder.dialogs->texts();
    // Dialogs must show the question first, when asked, then at most one message.
    ASSERT_EQ(texts.size(), questions.size() + (c.message.isEmpty() ? 0 : 1));
    EXPECT_EQ(texts.mid(0, questions.size()), questions);
    if (!c.message.isEmpty()) {
        EXPECT_TRUE(texts.last().startsWith(c.message)) << texts.last().toStdString();
    }
}

// Every row starts from this stored period; its empty Day means every day.
const QString kOld = QStringLiteral("06:00-06:30 ");

// Rows show that each period is the interval long and the last may run past the end (07:45-08:30).
// A start less than a minute before the end adds nothing, an existing period is skipped with a
// message, and no period ends after 23:59:59.999.
const ui::Answer No = ui::Answer::No;
const QString kIntervalMessage = QStringLiteral("The schedule interval must be greater than 0.");

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, ClassTimePeriods,
    testing::Values(
        PeriodCase {"HalfHoursAdded", 30, "", 7 * kHour, 8 * kHour, No, true,
                    {kOld, "07:00-07:30 ", "07:30-08:00 "}},
        PeriodCase {"LastPeriodMayRunOver", 45, "", 7 * kHour, 8 * kHour, No, true,
                    {kOld, "07:00-07:45 ", "07:45-08:30 "}},
        PeriodCase {"LessThanAMinuteLeft", 30, "", 8 * kHour - kMinute / 2, 8 * kHour, No, true,
                    {kOld}},
        PeriodCase {"OldPeriodsDeleted", 60, "", 7 * kHour, 8 * kHour, ui::Answer::Yes, true,
                    {"07:00-08:00 "}},
        PeriodCase {"Cancelled", 30, "", 7 * kHour, 8 * kHour, ui::Answer::Cancel, false,
                    {kOld}},
        PeriodCase {"OneSetPerDayNoQuestion", 60, "Mo,We", 8 * kHour, 10 * kHour, std::nullopt,
                    true, {kOld, "08:00-09:00 Mo", "09:00-10:00 Mo", "08:00-09:00 We",
                           "09:00-10:00 We"}},
        PeriodCase {"ExistingPeriodSkippedWithItsMessage", 30, "", 6 * kHour, 7 * kHour, No,
                    true, {kOld, "06:30-07:00 "},
                    "A class time every day from 06:00 to 06:30 already exists"},
        PeriodCase {"ZeroInterval", 0, "", 7 * kHour, 8 * kHour, std::nullopt, false, {kOld},
                    kIntervalMessage},
        PeriodCase {"NegativeInterval", -5, "Mo", 7 * kHour, 8 * kHour, std::nullopt, false,
                    {kOld}, kIntervalMessage},
        PeriodCase {"NoPeriodPastMidnight", 120, "Fr", 23 * kHour, 24 * kHour - 1, std::nullopt,
                    true, {kOld, "23:00-23:59:59.999 Fr"}}),
    [](const testing::TestParamInfo<PeriodCase> &info) { return info.param.name; });
// clang-format on

class ClassTimes : public SchoolFolder
{
};

// Starts of seven-minute periods are whole multiples of the interval after the first.
TEST_F(ClassTimes, PeriodStartsDoNotDrift)
{
    open("");
    folder.dialogs->answer(ui::Answer::No);
    // Starts are i * 7 minutes: 0 to 1435 gives 206 periods, period 100 starts at 700 minutes
    // (11:40), and the last, 23:55, is cut to 23:59:59.999.
    ASSERT_TRUE(dm->CreateClassTimes(7, QString(), 0, 24 * kHour - 1));
    const QStringList periods = column(kPeriods);
    ASSERT_EQ(periods.size(), 206);
    EXPECT_EQ(periods.last(), QStringLiteral("23:55-23:59:59.999 "));
    EXPECT_EQ(periods[100], QStringLiteral("11:40-11:47 "));
}

TEST_F(ClassTimes, OldSchedulerTimesBecomePeriodsWhenTheDataModuleOpens)
{
    folder.createCurrentTables();
    QFile old(folder.appDir() + ConfigFileName);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Opening the data module converts this 8:00 to 9:00 range at a 30-minute interval into two
    // half-hour periods, with No queued for the delete question.
    old.write("[Scheduler]\nStartTime=8:00\nEndTime=9:00\nInterval=30\n");
    old.close();
    AppConfig->Is24Hour = true;
    folder.dialogs->answer(ui::Answer::No);
    dm = &folder.openDataModule();
    EXPECT_EQ(column(kPeriods), QStringList({"08:00-08:30 ", "08:30-09:00 "}));
}

TEST_F(ClassTimes, NextPeriodStartAndNextRoom)
{
    open(R"(
INSERT INTO ClassTimes (StartTime, EndTime, Day) VALUES ('08:00', '08:50', ''),
  ('09:00', '09:50', ''), ('08:30', '09:00', 'Mo'), ('10:00', '10:50', 'Mo,We');
INSERT INTO Rooms (RoomID) VALUES ('R2'), ('R1'), ('R3');
)");
    // Periods with an empty Day apply to every day, and a day list matches any period sharing a
    // day. Mo at 8:10 finds the Mo-only 8:30, We finds the every-day 9:00, and Tu after the last
    // every-day start gets 24 * kHour - 1.
    const auto at = [](int h, int m) { return h * kHour + m * kMinute; };
    EXPECT_EQ(dm->NextClassTimeStart(QStringLiteral("Mo"), at(8, 10)), at(8, 30));
    EXPECT_EQ(dm->NextClassTimeStart(QStringLiteral("We"), at(8, 10)), at(9, 0));
    EXPECT_EQ(dm->NextClassTimeStart(QStringLiteral("Mo,We"), at(9, 10)), at(10, 0));
    EXPECT_EQ(dm->NextClassTimeStart(QStringLiteral("Tu"), at(9, 10)), 24 * kHour - 1);

    // NextRoomID steps through room ids in sorted order from the one passed, and after the last
    // returns false and clears the id. Starting from R0, which is not a room, it gives R1.
    QString room;
    QStringList visited;
    while (dm->NextRoomID(room))
        visited << room;
    EXPECT_EQ(visited, QStringList({"R1", "R2", "R3"}));
    EXPECT_EQ(room, QString());
    room = QStringLiteral("R0");
    EXPECT_TRUE(dm->NextRoomID(room));
    EXPECT_EQ(room, QStringLiteral("R1"));
}

} // namespace
