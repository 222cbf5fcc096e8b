/*
 * Tests the window-free report rules: which filter boxes a template's SQL enables, the conditions
 * built from the boxes, the key field, which template names are listed, and the one-time move of
 * old template files. The boxes and conditions run as parameterised suites, each case named by its
 * name field. The file move works in a temporary folder, so nothing outside the test is touched.
 */
#include "records/ReportRules.h"

#include "foundation/VelFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct BoxCase
{
    const char *name;
    const char *sql;
    // In the order student, instructor, class, room: each is true when that box applies to the
    // SQL.
    TReportBoxes boxes; // student, instructor, class, room
};

// The boxes follow the tables the SQL names, whatever their case ("ROOMS" still enables room). SQL
// with no table enables none.
const BoxCase kBoxCases[] = {
    {"ClassesEnableClassRoomInstructor", "SELECT * FROM Classes", {false, true, true, true}},
    {"StudentClassesEnableStudentAndClass",
     "SELECT StudentID FROM StudentClasses GROUP BY StudentID",
     {true, false, true, false}},
    {"NoSqlEnablesNothing", "", {false, false, false, false}},
    {"RoomsEnableRoom", "select RoomID from ROOMS", {false, false, false, true}},
    {"RequirementsEnableInstructor", "SELECT * FROM Requirements", {false, true, false, false}},
    {"GradeBookEnablesStudent", "SELECT * FROM GradeBook", {true, false, false, false}},
    {"AttendanceEnablesStudent", "SELECT * FROM Attendance", {true, false, false, false}},
    {"InstructorsEnableInstructor", "SELECT * FROM Instructors", {false, true, false, false}},
};

class ReportBoxes : public ::testing::TestWithParam<BoxCase>
{
};

TEST_P(ReportBoxes, FollowTheTablesTheSqlNames)
{
    EXPECT_EQ(ReportBoxesFor(QString::fromUtf8(GetParam().sql)), GetParam().boxes);
}

// Each test instance is named after its case.
INSTANTIATE_TEST_SUITE_P(Cases, ReportBoxes, ::testing::ValuesIn(kBoxCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct ConditionCase
{
    const char *name;
    const char *sql;
    TReportFilterValues values;
    const char *conditions;
};

// Each applying box gives "[Column] = 'value'", joined by AND in the order student, instructor,
// class, room, and the memo follows last, as typed. The student box gives nothing on Classes. A
// table pair such as GradeBook and Students gives the same condition twice. A quote in a value is
// doubled, and with no SQL only the memo is kept.
const ConditionCase kConditionCases[] = {
    {"NothingChosen", "SELECT * FROM Classes", {}, ""},
    {"ClassesTakeInstructorClassRoom",
     "SELECT * FROM Classes",
     {"S1", "I1", "C1", "R1", ""},
     "[Instructor] = 'I1' AND [Class] = 'C1' AND [Room] = 'R1'"},
    {"ClassesAndInstructorsTakeBothInstructorConditions",
     "SELECT * FROM Classes C JOIN Instructors I ON I.InstructorID = C.Instructor",
     {"", "I1", "", "", ""},
     "[Instructor] = 'I1' AND [InstructorID] = 'I1'"},
    {"StudentClassesTakeStudentAndClass",
     "SELECT StudentID FROM StudentClasses",
     {"S1", "", "C1", "", ""},
     "[StudentID] = 'S1' AND [Class] = 'C1'"},
    {"StudentsAndGradeBookTakeTheStudentTwice",
     "SELECT * FROM GradeBook G JOIN Students S ON S.StudentID = G.StudentID",
     {"S1", "", "", "", ""},
     "[StudentID] = 'S1' AND [StudentID] = 'S1'"},
    {"RequirementsAndRooms",
     "SELECT * FROM Requirements, Rooms",
     {"", "I1", "", "R1", ""},
     "[InstructorID] = 'I1' AND [RoomID] = 'R1'"},
    {"QuotesDoubledAndMemoLastAsTyped",
     "SELECT * FROM Classes",
     {"", "O'Neil", "", "", "Capacity > 3"},
     "[Instructor] = 'O''Neil' AND Capacity > 3"},
    {"MemoAloneWithoutSql", "", {"S1", "I1", "C1", "R1", "1=1"}, "1=1"},
};

class ReportConditionsTest : public ::testing::TestWithParam<ConditionCase>
{
};

TEST_P(ReportConditionsTest, JoinTheApplyingBoxesInOrder)
{
    const ConditionCase &c = GetParam();
    EXPECT_EQ(ReportConditions(QString::fromUtf8(c.sql), c.values),
              QString::fromUtf8(c.conditions));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReportConditionsTest, ::testing::ValuesIn(kConditionCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ReportRules, KeyFieldIsTheWordAfterSelectUnquoted)
{
    // The key is the first word after SELECT, with its quotes removed; an empty SQL gives an empty
    // key.
    EXPECT_EQ(ReportKeyField(QStringLiteral("SELECT StudentID FROM StudentClasses")),
              QStringLiteral("StudentID"));
    EXPECT_EQ(ReportKeyField(QStringLiteral("select  \"Room\" from Classes")),
              QStringLiteral("Room"));
    EXPECT_EQ(ReportKeyField(QStringLiteral("SELECT Instructor, Name FROM Instructors")),
              QStringLiteral("Instructor"));
    EXPECT_EQ(ReportKeyField(QString()), QString());
}

TEST(ReportRules, NamesBeginningWithLowerCaseFrAreNotListed)
{
    // Only names starting with lowercase "fr" are dropped, so "French club" and "FRx" stay.
    EXPECT_EQ(ListedReports(QStringLiteral("Class list\r\nfrReportCard\r\nFrench club\r\nFRx")),
              QStringList({"Class list", "French club", "FRx"}));
    // The folder gives "Class list long.krp" before "Class list.krp".
    EXPECT_EQ(ListedReports(QStringLiteral("Class list long\r\nattendance\r\nClass list")),
              QStringList({"attendance", "Class list", "Class list long"}));
    EXPECT_TRUE(ListedReports(QString()).isEmpty());
}

TEST(ReportRules, OldTemplateFilesMoveOncePerInstallation)
{
    QTemporaryDir root;
    const QString reports = root.filePath(QStringLiteral("Reports/"));
    QDir().mkpath(reports);
    // ASSERT inside the lambda ends only the lambda, not the test.
    const auto write = [](const QString &path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    };
    for (const char *name : {"ClassesDemo.frf", "Group.frf", "Template.frf", "Mine.frf"})
        write(reports + QString::fromLatin1(name));
    // ClassesDemo and Group go to Old, Template goes to Examples, and the user's own Mine stays
    // where it was.
    ASSERT_TRUE(MoveOldReportFiles(reports));
    EXPECT_EQ(ListFileNames(reports + QStringLiteral("Old/"), QStringLiteral("*.frf")),
              QStringLiteral("ClassesDemo\r\nGroup"));
    EXPECT_TRUE(QFile::exists(reports + QStringLiteral("Examples/Template.frf")));
    EXPECT_EQ(ListFileNames(reports, QStringLiteral("*.frf")), QStringLiteral("Mine"));

    // A second call leaves a newly written Group.frf in place, so the move happens only once for
    // the folder.
    write(reports + QStringLiteral("Group.frf"));
    ASSERT_TRUE(MoveOldReportFiles(reports));
    EXPECT_TRUE(QFile::exists(reports + QStringLiteral("Group.frf")));
}

} // namespace
