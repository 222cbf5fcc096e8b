/*
 * Tests the timetable builder, which turns Requirements rows into class sections, places each
 * section in a room and an hourly period, and replaces the Classes table with them. Each test
 * opens a SchoolFolder seeded with kSchool, adds requirement rows and closes the setup connection.
 * build then runs ExpandRequirements, PlaceRequirementLines and, only when placement succeeds,
 * WriteTimetable, in the order the menu command uses. Every case compares the Classes rows and the
 * dialog texts afterwards. A case that fails must leave the single OLD class untouched and no
 * transaction open.
 */
#include "SchoolFolder.h"

#include "CaseName.h"
#include "engine/RequirementsTimetable.h"
#include "platform/errors/Exceptions.h"

namespace {

using engine::PlacementOutcome;

// Two rooms, the class types and instructors the requirements name, hourly every-day periods
// from 08:00 to 12:00 and one class of an earlier timetable.
constexpr const char *kSchool = R"(
INSERT INTO Rooms (RoomID, RoomType, Capacity) VALUES ('R1', 'Lab', 20), ('R2', '', 30);
INSERT INTO ClassTypes (ClassType) VALUES ('MATH'), ('ART'), ('X'), ('NONE'), ('T'),
  ('ABCDEFGHIJKLMNO');
INSERT INTO Instructors (InstructorID) VALUES ('I1'), ('I2'), ('I3'), ('I4');
INSERT INTO ClassTimes (StartTime, EndTime, Day) VALUES
  ('08:00', '09:00', ''), ('09:00', '10:00', ''), ('10:00', '11:00', ''), ('11:00', '12:00', '');
INSERT INTO Classes (Class, ClassType, Term, Days, StartTime, EndTime, Room)
  VALUES ('OLD', 'Old', 'Fall', 'Fr', '13:00', '14:00', 'R2');
)";

// The Classes row of kSchool's OLD class as rowsOf returns it; any case that expects only this row
// expects Classes unchanged.
const QString kOldClasses = QStringLiteral("OLD|Old|||R2|||13:00|14:00|||Fr|Fall||||||");
const QString kNoRequirements = QStringLiteral(
    "No requirement asks for a class, so there is no timetable to build. The classes were not "
    "changed.");

// A Classes row of the builder: every field it does not set stays empty.
QString section(const char *name, const char *type, const char *room, const char *capacity,
                const char *start, const char *end, const char *days, const char *instructor)
{
    // Capacity is that of the placed room, so R1 sections carry 20 and R2 sections carry 30; Term
    // and every unset field stay empty.
    return QStringLiteral("%1|%2|||%3|%4||%5|%6|||%7||%8|||||")
        .arg(QLatin1String(name), QLatin1String(type), QLatin1String(room), QLatin1String(capacity),
             QLatin1String(start), QLatin1String(end), QLatin1String(days),
             QLatin1String(instructor));
}

struct BuildCase
{
    const char *name;
    const char *requirements; // rows of (ClassType, Days, StartTime, EndTime, InstructorID,
                              // ClassDuration, NumberOfClasses)
    QStringList classes; // afterwards, by Class
    // Dialog texts in the order shown; empty when the build succeeds without a message.
    QStringList messages;
};

void PrintTo(const BuildCase &c, std::ostream *os)
{
    *os << c.name;
}

class TimetableBuild : public SchoolFolder, public testing::WithParamInterface<BuildCase>
{
protected:
    // The builder's steps as the menu command runs them, without the window.
    void build()
    {
        std::vector<engine::RequirementLine> lines = engine::ExpandRequirements(*dm);
        // The progress callback always answers true, so placement never cancels here.
        if (engine::PlaceRequirementLines(*dm, lines, [](int) { return true; })
            == PlacementOutcome::Placed)
            engine::WriteTimetable(*dm, lines);
    }
};

TEST_P(TimetableBuild, ReplacesTheClassesOrLeavesThem)
{
    const BuildCase &c = GetParam();
    open(kSchool);
    // An empty requirements string inserts no rows, which gives the no-requirements case.
    if (*c.requirements)
        folder.setupDatabase().execute(
            QStringLiteral(
                "INSERT INTO Requirements (ClassType, Days, StartTime, EndTime, InstructorID, "
                "ClassDuration, NumberOfClasses) VALUES ")
            + QString::fromUtf8(c.requirements));
    folder.closeSetupDatabase();
    build();
    EXPECT_EQ(folder.rowsOf(QStringLiteral("Classes"), QStringLiteral("Class")), c.classes);
    EXPECT_EQ(folder.dialogs->texts(), c.messages);
    EXPECT_FALSE(dm->DB.inTransaction());
}

// MATH asks for 2 sections and then 1, so they become MATHA, MATHB and MATHC across both rows,
// while ART starts again at ARTA. All four sections land in R1, with MATHB at 09:00 because MATHA
// holds 08:00 on Monday. A 00:00–00:00 window means the whole day, so XA takes 00:00–01:00. XB
// also needs Tuesday 08:00, finds R1 taken by XA, and moves to R2. A third one-hour section has no
// room left, and a 30-minute window cannot hold a 60-minute class.
INSTANTIATE_TEST_SUITE_P(
    Requirements, TimetableBuild,
    testing::Values(
        BuildCase {"no requirements: the classes stay", "", {kOldClasses}, {kNoRequirements}},
        BuildCase {"requirements for no section: the classes stay",
                   "('NONE', 'Mo', '08:00', '12:00', 'I4', 60, 0)",
                   {kOldClasses},
                   {kNoRequirements}},
        BuildCase {"letters run on within a type, rooms and times by clash",
                   "('MATH', 'Mo', '08:00', '12:00', 'I1', 60, 2), "
                   "('ART', 'We', '08:00', '12:00', 'I2', 60, 1), "
                   "('MATH', 'Tu', '08:00', '12:00', 'I3', 60, 1), "
                   "('NONE', 'Mo', '08:00', '12:00', 'I4', 60, 0)",
                   {section("ARTA", "ART", "R1", "20", "08:00", "09:00", "We", "I2"),
                    section("MATHA", "MATH", "R1", "20", "08:00", "09:00", "Mo", "I1"),
                    section("MATHB", "MATH", "R1", "20", "09:00", "10:00", "Mo", "I1"),
                    section("MATHC", "MATH", "R1", "20", "08:00", "09:00", "Tu", "I3")},
                   {}},
        BuildCase {"no window given: the whole day",
                   "('X', 'Mo', '00:00', '00:00', 'I1', 60, 1)",
                   {section("XA", "X", "R1", "20", "00:00", "01:00", "Mo", "I1")},
                   {}},
        BuildCase {"a full window moves on to the next room",
                   "('X', 'Mo,Tu', '08:00', '09:00', 'I1', 60, 1), "
                   "('X', 'Tu', '08:00', '09:00', 'I2', 60, 1)",
                   {section("XA", "X", "R1", "20", "08:00", "09:00", "Mo,Tu", "I1"),
                    section("XB", "X", "R2", "30", "08:00", "09:00", "Tu", "I2")},
                   {}},
        BuildCase {"more sections than rooms: steps back, names the deepest section reached",
                   "('X', 'Mo', '08:00', '09:00', 'I1', 60, 3)",
                   {kOldClasses},
                   {"No rooms available for XC"}},
        BuildCase {"a window shorter than the class",
                   "('X', 'Mo', '08:00', '08:30', 'I1', 60, 1)",
                   {kOldClasses},
                   {"No rooms available for XA"}},
        BuildCase {"a window that ends where it starts: reported per section",
                   "('X', 'Mo', '08:00', '08:00', 'I1', 60, 2)",
                   {kOldClasses},
                   {"Error: start time cannot equal end time. Please ensure your requirements "
                    "each specify a valid class start and end time.",
                    "Error: start time cannot equal end time. Please ensure your requirements "
                    "each specify a valid class start and end time.",
                    "No rooms available for XA"}}),
    testing_support::CaseName());

using TimetableFailures = TimetableBuild;

// Both sections of this 15-letter type come out under one Class name, so the write fails. The
// first message names the duplicate, a further non-empty message follows, and the old class is
// back, so nothing of the new timetable stays.
TEST_F(TimetableFailures, DuplicateNamesRollTheWholeTimetableBack)
{
    open(kSchool);
    folder.setupDatabase().execute(QStringLiteral(
        "INSERT INTO Requirements (ClassType, Days, StartTime, EndTime, ClassDuration, "
        "NumberOfClasses) VALUES ('ABCDEFGHIJKLMNO', 'Mo', '08:00', '12:00', 60, 2)"));
    folder.closeSetupDatabase();
    build();
    EXPECT_EQ(folder.rowsOf(QStringLiteral("Classes"), QStringLiteral("Class")),
              QStringList {kOldClasses});
    const QStringList texts = folder.dialogs->texts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0],
              "Error: ABCDEFGHIJKLMNO already exists in table Classes. Please use shorter "
              "ClassTypes.");
    EXPECT_FALSE(texts[1].isEmpty());
    EXPECT_FALSE(dm->DB.inTransaction());
}

TEST_F(TimetableFailures, ABadDurationStopsBeforeAnythingIsWritten)
{
    open(kSchool);
    folder.setupDatabase().execute(QStringLiteral(
        "INSERT INTO Requirements (ClassType, Days, StartTime, EndTime, NumberOfClasses) "
        "VALUES ('X', 'Mo', '08:00', '12:00', 1)"));
    folder.closeSetupDatabase();
    // NULL, 1440 and -1 are each refused by build with a ConversionError before Classes is
    // touched.
    for (const char *duration : {"NULL", "1440", "-1"}) {
        SCOPED_TRACE(duration);
        // Each pass rewrites the duration of the one requirement and builds again from the same
        // Classes.
        dm->DB.execute(QStringLiteral("UPDATE Requirements SET ClassDuration = %1")
                           .arg(QLatin1String(duration)));
        EXPECT_THROW(build(), err::ConversionError);
        EXPECT_EQ(folder.rowsOf(QStringLiteral("Classes"), QStringLiteral("Class")),
                  QStringList {kOldClasses});
    }
}

TEST_F(TimetableFailures, SectionsAreLetteredPastZ)
{
    // No kSchool seed is needed here, since only ExpandRequirements runs and it names sections
    // without rooms or times.
    open("INSERT INTO Requirements (ClassType, NumberOfClasses) VALUES ('T', 27)");
    const std::vector<engine::RequirementLine> lines = engine::ExpandRequirements(*dm);
    ASSERT_EQ(lines.size(), 27u);
    EXPECT_EQ(lines[0].name, "TA");
    EXPECT_EQ(lines[25].name, "TZ");
    // Letters are consecutive character codes, so the 27th section follows Z with [.
    EXPECT_EQ(lines[26].name, "T[");
}

TEST_F(TimetableFailures, CancelLeavesTheClasses)
{
    open(kSchool);
    folder.setupDatabase().execute(QStringLiteral(
        "INSERT INTO Requirements (ClassType, Days, StartTime, EndTime, ClassDuration, "
        "NumberOfClasses) VALUES ('X', 'Mo', '08:00', '12:00', 60, 3)"));
    folder.closeSetupDatabase();
    std::vector<engine::RequirementLine> lines = engine::ExpandRequirements(*dm);
    std::vector<int> heard;
    // The callback hears the running count of placements and cancels by returning false. It
    // answers true at 1 and false at 2, so placement stops as Cancelled after the second
    // placement.
    EXPECT_EQ(engine::PlaceRequirementLines(*dm, lines,
                                            [&heard](int placements) {
                                                heard.push_back(placements);
                                                return placements < 2;
                                            }),
              PlacementOutcome::Cancelled);
    EXPECT_EQ(heard, std::vector<int>({1, 2}));
    // WriteTimetable is not reached when placement is cancelled, so the classes stay as they were.
    EXPECT_EQ(folder.rowsOf(QStringLiteral("Classes"), QStringLiteral("Class")),
              QStringList {kOldClasses});
}

} // namespace
