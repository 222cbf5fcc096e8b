/*
 * Tests for TSchedule, which loads its filter fields from the [Defaults] section of the ini file
 * at the given path and, as these tests expect, writes them back when the object goes out of
 * scope. Most tests build the object in an inner block so that its destructor's write has happened
 * before the file is read or a second object is built. The fixture supplies a temporary home
 * folder and scripted dialogs, so a failed write shows up as a recorded dialog caption. The
 * caption test runs without the fixture and reuses one temporary folder for all its cases.
 */
#include "foundation/Schedule.h"
#include "foundation/VelTime.h"

#include "SettingsFixture.h"

#include <QDate>

namespace {

class ViewFilter : public SettingsFixture
{
protected:
    // homeDir() already ends with '/', so the file sits directly in the temporary home folder.
    QString iniPath() const { return homeDir() + QStringLiteral("Kestrova.Ini"); }
};

TEST_F(ViewFilter, WritesItsKeysInOrderAndReadsThemBackAtTheNextStart)
{
    {
        TSchedule filter(iniPath());
        filter.Filter = QStringLiteral("[Room] = 'B 12'");
        filter.RoomFilter = QStringLiteral("B 12");
        filter.ClassFilter = QStringLiteral("MATH-101");
        filter.StudentFilter = QStringLiteral("S0042");
        filter.InstructorFilter = QStringLiteral("Ilse");
        filter.DateFilterType = 1;
        filter.TermFilter = QStringLiteral("Fall");
        filter.DateFilter = QStringLiteral("2024-09-02");
        filter.SQLFilter = QStringLiteral("Days LIKE '%Mo%'");
    }
    // Comparing exact bytes pins the key order as well as the absence of any other section or key.
    EXPECT_EQ(readFile(iniPath()),
              QByteArray("[Defaults]\n"
                         "Filter=[Room] = 'B 12'\n"
                         "RoomFilter=B 12\n"
                         "ClassFilter=MATH-101\n"
                         "StudentFilter=S0042\n"
                         "InstructorFilter=Ilse\n"
                         "DateFilterType=1\n"
                         "TermFilter=Fall\n"
                         "DateFilter=2024-09-02\n"
                         "SQLFilter=Days LIKE '%Mo%'\n"));

    // A second object on the same path stands for the next start of the program.
    TSchedule again(iniPath());
    EXPECT_EQ(again.Filter, QStringLiteral("[Room] = 'B 12'"));
    EXPECT_EQ(again.RoomFilter, QStringLiteral("B 12"));
    EXPECT_EQ(again.ClassFilter, QStringLiteral("MATH-101"));
    EXPECT_EQ(again.StudentFilter, QStringLiteral("S0042"));
    EXPECT_EQ(again.InstructorFilter, QStringLiteral("Ilse"));
    EXPECT_EQ(again.DateFilterType, 1);
    EXPECT_EQ(again.TermFilter, QStringLiteral("Fall"));
    EXPECT_EQ(again.DateFilter, QStringLiteral("2024-09-02"));
    EXPECT_EQ(again.SQLFilter, QStringLiteral("Days LIKE '%Mo%'"));
}

TEST_F(ViewFilter, MissingFileGivesEmptyChoicesAndTodayWhichIsWrittenBack)
{
    // FormatIsoDate gives the expected text in the same form TSchedule stores, for example
    // "2024-09-02".
    const QString today = FormatIsoDate(QDate::currentDate());
    {
        TSchedule filter(iniPath());
        EXPECT_EQ(filter.Filter, QString());
        EXPECT_EQ(filter.DateFilterType, 0);
        EXPECT_EQ(filter.DateFilter, today);
        EXPECT_EQ(filter.GetFilterCaption(), QString());
    }
    // Proves the defaulted date is written to the file, not only held in memory.
    EXPECT_TRUE(readFile(iniPath()).contains("DateFilter=" + today.toLatin1()));
}

TEST_F(ViewFilter, OnlyTheFirstOldColumnNameIsReplacedAndOnlyInThatSpelling)
{
    // Three spellings of the old column: two bracketed ones and one lowercase unbracketed one.
    // Only the first bracketed one is expected to become [StudentID]. The non-numeric "x" is
    // expected to read back as 0.
    writeFile(iniPath(),
              "[Defaults]\nFilter=[LoginID] = 'a' OR [LoginID] = 'b' OR loginid = 'c'\n"
              "DateFilterType=x\n");
    TSchedule filter(iniPath());
    EXPECT_EQ(filter.Filter,
              QStringLiteral("[StudentID] = 'a' OR [LoginID] = 'b' OR loginid = 'c'"));
    EXPECT_EQ(filter.DateFilterType, 0);
}

TEST_F(ViewFilter, AMultiLineConditionIsStoredOnOneLine)
{
    {
        TSchedule filter(iniPath());
        // Mixes CRLF and LF; after reloading, each break is expected to become one space, so
        // "'A'\r\nOR" comes back as "'A' OR".
        filter.SQLFilter = QStringLiteral("Room = 'A'\r\nOR Room = 'B'\nOR Room = 'C'");
        filter.Filter = filter.SQLFilter;
    }
    TSchedule again(iniPath());
    EXPECT_EQ(again.SQLFilter, QStringLiteral("Room = 'A' OR Room = 'B' OR Room = 'C'"));
    EXPECT_EQ(again.Filter, again.SQLFilter);
    // Joining the lines must not be reported through a dialog.
    EXPECT_TRUE(dialogs->texts().isEmpty());
}

TEST_F(ViewFilter, AFailedWriteAtTheEndIsShown)
{
    {
        // The subfolder "missing" is never created, so the write at destruction fails and exactly
        // one "Write error" dialog is expected.
        TSchedule filter(homeDir() + QStringLiteral("missing/Kestrova.Ini"));
    }
    ASSERT_EQ(dialogs->captions(), QStringList {QStringLiteral("Write error")});
}

TEST(ViewFilterCaption, NamesTheFirstChoiceInItsOwnOrder)
{
    struct Case
    {
        QString student, room, className, instructor, sql, caption;
    };
    // The order of choices is Student, Room, Class, Instructor, then SQL, and each caption ends
    // with a space. Filter is non-empty in every case, yet the last case expects an empty caption,
    // so the caption depends only on these fields.
    const Case cases[] = {
        {"S1", "R1", "C1", "I1", "x", "Student: S1 "},
        {"", "R1", "C1", "I1", "x", "Room: R1 "},
        {"", "", "C1", "I1", "x", "Class: C1 "},
        {"", "", "", "I1", "x", "Instructor: I1 "},
        {"", "", "", "", "Days = 'Mo'", "SQL: Days = 'Mo' "},
        {"", "", "", "", "", ""},
    };
    QTemporaryDir folder;
    for (const Case &c : cases) {
        // Each iteration's object writes the same file on destruction and the next one loads it,
        // but every field the caption uses is assigned before the check.
        TSchedule filter(folder.filePath(QStringLiteral("Kestrova.Ini")));
        filter.StudentFilter = c.student;
        filter.RoomFilter = c.room;
        filter.ClassFilter = c.className;
        filter.InstructorFilter = c.instructor;
        filter.SQLFilter = c.sql;
        filter.Filter = QStringLiteral("[Class] = 'C1'");
        EXPECT_EQ(filter.GetFilterCaption(), c.caption);
    }
}

} // namespace
