/*
 * Checks the data module's lookups, list fillers, schedule script expansion, grid copying and
 * class info text against one small folder built in SetUp. Each test calls a TDM method directly.
 * It then checks both the result and what the call leaves behind: the current index, ranges,
 * filters, the shared query and the dialog texts. The script cases run the same input through
 * ExpandScheduleScript and through ScheduleScriptExpander and expect the same text from both.
 */
#include "DataFolderFixture.h"

#include "engine/ScheduleScript.h"
#include "foundation/Config.h"
#include "foundation/Security.h"
#include "platform/db/Schema.h"
#include "platform/errors/Exceptions.h"
#include "platform/widgets/ScheduleGridModel.h"

#include <QTime>

#include <gtest/gtest.h>

namespace {

// Classes M1, M2 and M3 of type Math (M3 with a room and notes), A1 of type Art with no room;
// types Math (grade 3, colour 255) and Art (no grade, no colour); rooms 101 (capacity 30) and 102
// (no capacity); enrolments of S1 and S2 in M1.
class Lookups : public ::testing::Test
{
protected:
    // Tables are created and filled before the data module is opened, so the module opens on these
    // rows. dm points into the fixture's folder and is valid only as long as the folder is.
    void SetUp() override
    {
        folder.createCurrentTables();
        // Class, ClassType, Description, Notes, Room, Capacity
        folder.addRows(QStringLiteral("Classes"),
                       {{"M2", "Math", "Algebra 2"},
                        {"M1", "Math", "Algebra", "", "101", 20},
                        {"M3", "Math", "Algebra 3", "bring a ruler", "101"},
                        {"A1", "Art", "Drawing"}});
        folder.addRows(QStringLiteral("ClassTypes"),
                       {{"Math", "Mathematics", "", 3, 255}, {"Art", "Art"}});
        folder.addRows(QStringLiteral("Rooms"), {{"101", "Lab", "", 30}, {"102", "Hall"}});
        folder.addRows(QStringLiteral("Students"), {{"S1", "Ann"}, {"S2", "Bob"}, {"S3", "Ann"}});
        folder.addRows(QStringLiteral("StudentClasses"), {{"S1", "M1"}, {"S2", "M1"}});
        folder.addRows(QStringLiteral("Instructors"), {{"I1", "Iris"}});
        dm = &folder.openDataModule();
    }

    DataFolderFixture folder;
    TDM *dm = nullptr;
};

TEST_F(Lookups, FoundRowsGiveTheirFieldsAndMissesTheEmptyResult)
{
    // A miss gives an empty string, 0 or -1 depending on the lookup. A type with no grade or
    // colour gives the same result as a type that does not exist.
    EXPECT_EQ(dm->GetClassEmail(QStringLiteral("nope")), QString());
    EXPECT_EQ(dm->GetClassType(QStringLiteral("M1")), QStringLiteral("Math"));
    EXPECT_EQ(dm->GetClassType(QStringLiteral("nope")), QString());
    EXPECT_EQ(dm->GetClassTypeGrade(QStringLiteral("Math")), QStringLiteral("3"));
    EXPECT_EQ(dm->GetClassTypeGrade(QStringLiteral("Art")), QString());
    EXPECT_EQ(dm->GetClassTypeGrade(QStringLiteral("nope")), QString());
    EXPECT_EQ(dm->GetClassTypeColor(QStringLiteral("Math")), 255);
    EXPECT_EQ(dm->GetClassTypeColor(QStringLiteral("Art")), -1);
    EXPECT_EQ(dm->GetClassTypeColor(QStringLiteral("nope")), -1);
    EXPECT_EQ(dm->GetInstructorName(QStringLiteral("I1")), QStringLiteral("Iris"));
    EXPECT_EQ(dm->GetInstructorName(QStringLiteral("nope")), QString());
    EXPECT_EQ(dm->GetRoomCapacity(QStringLiteral("101")), 30);
    EXPECT_EQ(dm->GetRoomCapacity(QStringLiteral("102")), 0);
    EXPECT_EQ(dm->GetRoomCapacity(QString()), 0);
    EXPECT_EQ(dm->GetRoomCapacity(QStringLiteral("nope")), 0);
    // S1 and S3 are both named Ann, and the lookup returns S1.
    EXPECT_EQ(dm->GetStudentIDByName(QStringLiteral("Ann")), QStringLiteral("S1"));
    EXPECT_EQ(dm->GetStudentIDByName(QStringLiteral("nobody")), QString());
    EXPECT_EQ(dm->GetClassEnrolmentCount(QStringLiteral("M1")), 2);
    EXPECT_EQ(dm->GetClassEnrolmentCount(QStringLiteral("M2")), 0);
    // Sections of one type come in the order they were stored.
    EXPECT_EQ(dm->GetClassesOfType(QStringLiteral("Math")), QStringLiteral("M2\tM1\tM3"));
    EXPECT_EQ(dm->GetClassesOfType(QStringLiteral("Drama")), QString());
    // Every lookup leaves the primary index current, so a search on the current index after it
    // is a search by key.
    EXPECT_EQ(dm->tblClasses.indexName(), QString());
    EXPECT_EQ(dm->tblStudents.indexName(), QString());
    EXPECT_FALSE(dm->tblClasses.hasRange());
    EXPECT_EQ(dm->GetClassType(QStringLiteral("A1")), QStringLiteral("Art"));
}

TEST_F(Lookups, AMissingTableShowsItsMessageOncePerLookup)
{
    // The table is closed and then dropped, and earlier texts are cleared, so only the messages
    // from this one lookup are counted.
    dm->tblInstructors.close();
    db::deleteTable(dm->DB, QStringLiteral("Instructors"));
    folder.dialogs->clear();
    try {
        dm->GetInstructorName(QStringLiteral("I1"));
    } catch (const err::KesError &) {
        // The closed table's own error after the box is the caller's to meet.
    }
    // Exactly one text must name Instructors. On failure, all texts are printed joined by bars.
    EXPECT_EQ(folder.dialogs->texts().filter(QStringLiteral("Instructors")).size(), 1)
        << folder.dialogs->texts().join('|').toStdString();
}

TEST_F(Lookups, ExtraConditionOfClassExistsIsASecondLine)
{
    EXPECT_TRUE(dm->ClassExists(QStringLiteral("M1"), QString()));
    // A key holding a quote and an SQL comment marker is compared as a plain key and finds no
    // class.
    EXPECT_FALSE(dm->ClassExists(QStringLiteral("M1'--"), QString()));
    // The second argument narrows the match: M1 is in room 101, while M2 has no room.
    EXPECT_TRUE(dm->ClassExists(QStringLiteral("M1"), QStringLiteral(" AND Room = '101'")));
    EXPECT_FALSE(dm->ClassExists(QStringLiteral("M2"), QStringLiteral(" AND Room = '101'")));
    EXPECT_FALSE(dm->qry.active());
}

TEST_F(Lookups, ListsAndTheirLeftState)
{
    QStringList list = {"stale"};
    dm->FillClassList(list);
    // The stale entry is replaced, and the classes come sorted by key, not in the stored order
    // that put M2 first.
    EXPECT_EQ(list, QStringList({"A1", "M1", "M2", "M3"}));
    dm->FillRoomList(list);
    EXPECT_EQ(list, QStringList({"101", "102"}));
    // The filter text limits the enrolments to those of S2, and the table is not left filtered
    // afterwards.
    dm->FillStudentClassList(list, QStringLiteral("[StudentID] = 'S2'"));
    EXPECT_EQ(list, QStringList({"M1"}));
    EXPECT_FALSE(dm->tblStudentClasses.filtered());
    dm->FillStudentList(list);
    EXPECT_EQ(list, QStringList({"S1", "S2", "S3"}));

    // An ordinary user under login security sees only the student of the login name.
    Secure = std::make_unique<TSecure>();
    Secure->Enabled = true;
    AppConfig->IsAdmin = false;
    Secure->UserName = QStringLiteral("S2");
    dm->FillStudentList(list);
    EXPECT_EQ(list, QStringList({"S2"}));
    // A login name that matches no student gives an empty list, not all students.
    Secure->UserName = QStringLiteral("clerk");
    dm->FillStudentList(list);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_FALSE(dm->tblStudents.hasRange());
    Secure.reset();
}

struct ScriptCase
{
    const char *name;
    const char *script;
    const char *classKey;
    const char *expected;
};

class ExpandScheduleScript : public Lookups, public ::testing::WithParamInterface<ScriptCase>
{
};

TEST_P(ExpandScheduleScript, ExpandsTheCurrentClass)
{
    const ScriptCase &c = GetParam();
    AppConfig->ScheduleScript = QString::fromUtf8(c.script);
    dm->tblClasses.open();
    // Both expanders read the current row of the classes table, so the row is positioned by key
    // first.
    ASSERT_TRUE(dm->tblClasses.findKey({QString::fromUtf8(c.classKey)}));
    EXPECT_EQ(dm->ExpandScheduleScript(), QString::fromUtf8(c.expected));
    engine::ScheduleScriptExpander expander(*dm);
    EXPECT_EQ(expander.expandCurrentRow(), QString::fromUtf8(c.expected));
}

// %Class% gives the class description. A braced block is dropped whole when its token is empty, so
// A1, which has no room, gives only Drawing and a CRLF.
const char *const kDefaultScript = "%Class%\r\n{Rm: %Room%\r\n}{Notes: %Notes%}";

// In OnlyTheFirstTokenOfABlockDecides, M1 has no notes and room 101. The block led by %Notes% is
// dropped. The block led by %Room% stays and turns its empty %Notes% into nothing, giving '|101 '.
// A token in a different letter case is unknown and vanishes.
const ScriptCase kScripts[] = {
    {"DefaultWithRoom", kDefaultScript, "M1", "Algebra\r\nRm: 101\r\n"},
    {"DefaultWithoutRoom", kDefaultScript, "A1", "Drawing\r\n"},
    {"DefaultWithNotes", kDefaultScript, "M3", "Algebra 3\r\nRm: 101\r\nNotes: bring a ruler"},
    {"BlockWithoutToken", "{no token}%Class%", "M1", "Algebra"},
    {"BlockWithUnknownToken", "{x %Teacher%}%Class%", "M1", "Algebra"},
    {"EmptyBlockEndsTheBlockPass", "{}{Rm: %Room%}", "M1", "{Rm: 101}"},
    {"UnclosedBrace", "{Rm: %Room%", "M1", "{Rm: 101"},
    {"BraceAsTheLastCharacter", "%Class%{", "M1", "Algebra{"},
    {"ClosingBraceBeforeTheBlock", "}{%Room%}", "M1", "}101"},
    {"MarkAsTheLastCharacterOfABlock", "{a%}%Class%", "M1", "Algebra"},
    {"TokenTwice", "%Class%/%Class%", "M1", "Algebra/Algebra"},
    {"OnlyTheFirstTokenOfABlockDecides", "{%Notes% %Room%}|{%Room% %Notes%}", "M1", "|101 "},
    {"UnknownTokenVanishes", "a%Unknown%b", "M1", "ab"},
    {"LetterCaseCounts", "%class%", "M1", ""},
    {"ValueBetweenMarksIsNoToken", "%{%Room%}%", "M1", ""},
    {"MarkBeforeABlock", "50% {%Room%} %Class%", "M1", "50Class%"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ExpandScheduleScript, ::testing::ValuesIn(kScripts),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Lookups, ExpansionEndsOnValuesThatReproduceTheirToken)
{
    // The room value holds its own token and the notes hold %Notes%, so each substitution writes
    // its token back. The test finishing at all shows that expansion stops, and both expanders
    // must give the same text.
    dm->DB.execute(QStringLiteral("INSERT INTO Rooms (RoomID) VALUES ('{R %Room%}')"));
    dm->tblClasses.open();
    ASSERT_TRUE(dm->tblClasses.findKey({QStringLiteral("M2")}));
    dm->tblClasses.edit();
    dm->tblClasses.fieldByName(QStringLiteral("Notes")).setAsString(QStringLiteral("%Notes%"));
    dm->tblClasses.fieldByName(QStringLiteral("Room")).setAsString(QStringLiteral("{R %Room%}"));
    dm->tblClasses.post();
    AppConfig->ScheduleScript = QStringLiteral("%Notes%{R %Room%}");
    const QString text = dm->ExpandScheduleScript();
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(engine::ScheduleScriptExpander(*dm).expandCurrentRow(), text);
}

TEST_F(Lookups, GridRowsGoToTheScheduleTableWithColourAndWholeText)
{
    // Longer than any field size the table once had: nothing may be cut.
    const QString key = QStringLiteral("Grade ten morning group");
    const QString cell = QStringLiteral("English 10 10A Rm: R102 Instructor I03");
    widgets::ScheduleGridModel grid;
    grid.setColumnCount(9);
    grid.setRowCount(5);
    grid.setCell(0, 0, QStringLiteral("Start"));
    grid.setCell(2, 0, QStringLiteral("Su"));
    // setCell takes the column, then the row. Each record keeps the key in field 0 and column c in
    // field c+1, so cell (3,2) lands in field 4 of the third record.
    grid.setCell(3, 2, cell);
    grid.setCellColor(3, 2, 255);
    grid.setRowColor(4, 0xC0C0C0);
    dm->tblScheduleTmp.open();
    dm->CopyGridToScheduleTable(grid, key);

    EXPECT_EQ(dm->tblScheduleTmp.recordCount(), 5);
    dm->tblScheduleTmp.first();
    EXPECT_EQ(dm->tblScheduleTmp.field(0).asString(), key);
    // Each cell is stored as colour, tab, text. Uncoloured cells carry 16777215, which is
    // 0xFFFFFF.
    EXPECT_EQ(dm->tblScheduleTmp.field(1).asString(), QStringLiteral("16777215\tStart"));
    EXPECT_EQ(dm->tblScheduleTmp.field(3).asString(), QStringLiteral("16777215\tSu"));
    dm->tblScheduleTmp.next();
    dm->tblScheduleTmp.next();
    EXPECT_EQ(dm->tblScheduleTmp.field(4).asString(), QStringLiteral("255\t") + cell);
    dm->tblScheduleTmp.last();
    // The row colour 0xC0C0C0 is 12632256, and it reaches even the empty last cell of row 4.
    EXPECT_EQ(dm->tblScheduleTmp.field(9).asString(), QStringLiteral("12632256\t"));
}

TEST_F(Lookups, ClassInfoTextShowsTenLinesWithTheEnrolment)
{
    AppConfig->ClassTerm = QStringLiteral("Class");
    AppConfig->RoomTerm = QStringLiteral("Room");
    AppConfig->InstructorTerm = QStringLiteral("Instructor");
    AppConfig->TermTerm = QStringLiteral("Term");
    dm->GetClassInfoText(QStringLiteral("M1"));
    ASSERT_EQ(folder.dialogs->texts().size(), 1);
    const QStringList lines = folder.dialogs->texts().first().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], QStringLiteral("Class: M1 Algebra"));
    EXPECT_EQ(lines[1], QStringLiteral("Room: 101"));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("End time ")));
    // The capacity line uses the class's own 20, not the 30 of room 101. The enrolment line
    // matches the count lookup, which is 2 for M1.
    EXPECT_EQ(lines[7], QStringLiteral("Capacity: 20"));
    EXPECT_EQ(lines[8],
              QStringLiteral("Enrolled: %1").arg(dm->GetClassEnrolmentCount(QStringLiteral("M1"))));
}

} // namespace
