/*
 * Tests the data module (TDM) against real data folders built through DataFolderFixture. The cases
 * cover: the user's LastIn/LastOut log at start and end; a start on a missing folder; a start on a
 * database file with an overwritten page, either repairable or not; password changes and the login
 * check; which tables AllDataFilesExist demands; the refresh hook; and the design-time queries and
 * datasets. Each test builds its own fixture, so no state is shared between tests except the
 * global hook, which a test resets.
 */
#include "DataFolderFixture.h"

#include "engine/Tables.h"
#include "foundation/Config.h"
#include "foundation/Velkor.h"
#include "platform/db/Crypto.h"
#include "platform/db/Query.h"
#include "platform/db/Schema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// LoginID|LastIn|LastOut of the user's own row.
QStringList userLog(DataFolderFixture &folder)
{
    // rowsOf joins each row's fields with '|', so fields[1] and fields[2] below are LastIn and
    // LastOut.
    return folder.rowsOf(QStringLiteral("Users"), QStringLiteral("LoginID"));
}

TEST(UserLog, StartWritesLastInAndClearsLastOutWhichTheEndWrites)
{
    DataFolderFixture folder;
    folder.createCurrentTables();
    // The own row is keyed by the current user's login name; the second row must stay untouched.
    const QString user = GetWindowsUserName();
    folder.addRows(QStringLiteral("Users"),
                   {{user, QDateTime(QDate(2020, 1, 1), QTime(8, 0)),
                     QDateTime(QDate(2020, 1, 1), QTime(17, 0))},
                    {"someone else", QDateTime(QDate(2020, 1, 2), QTime(9, 0))}});
    // One second earlier, so a LastIn stored to whole seconds still counts as written after this
    // point.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);

    folder.openDataModule();
    QStringList rows = userLog(folder);
    ASSERT_EQ(rows.size(), 2);
    // Filtering on the name followed by '|' matches the LoginID column only, not a login that
    // merely starts with the same text.
    const QStringList own = rows.filter(user + QLatin1Char('|'));
    ASSERT_EQ(own.size(), 1);
    const QStringList fields = own.first().split(QLatin1Char('|'));
    EXPECT_GE(QDateTime::fromString(fields[1], QStringLiteral("yyyy-MM-dd HH:mm:ss")), before);
    EXPECT_EQ(fields[2], QString());

    folder.closeDataModule();
    // A separate connection, opened after the module is gone, shows what destruction wrote.
    db::Database check;
    check.setDirectory(folder.dataDir());
    check.connect();
    db::Table users(check, QStringLiteral("Users"));
    users.open();
    ASSERT_TRUE(users.findKey({user}));
    EXPECT_GE(users.fieldByName(QStringLiteral("LastOut")).asDateTime(),
              users.fieldByName(QStringLiteral("LastIn")).asDateTime());
    // A normal start and end shows no dialog.
    EXPECT_TRUE(folder.dialogs->texts().isEmpty());
}

TEST(UserLog, DestructionWithoutConnectionWritesNothing)
{
    DataFolderFixture folder;
    // No data folder at all: creation fails at the opening and the error goes to the error
    // handling; destruction then has nothing to record.
    AppConfig->DataDir = folder.root.filePath(QStringLiteral("missing/"));
    // The module is still created, but unconnected, and exactly one "Error..." box is shown.
    TDM &dm = folder.openDataModule();
    EXPECT_FALSE(dm.DB.isConnected());
    EXPECT_EQ(folder.dialogs->captions(), QStringList({"Error..."}));
    folder.closeDataModule();
    // The failed start must not leave a new, empty database file behind.
    EXPECT_FALSE(QFile::exists(AppConfig->DataDir + db::kDatabaseFileName));
}

// A start on a data folder whose database file was damaged: `damage` overwrites one page.
struct DamagedStartCase
{
    const char *name;
    bool repairable;
};

void PrintTo(const DamagedStartCase &c, std::ostream *out)
{
    *out << c.name;
}

class DamagedStart : public testing::TestWithParam<DamagedStartCase>
{
};

// The number of the last page holding rows of Students, or (for damage beyond repair) page 1,
// which holds the file's catalogue.
qint64 pageToDamage(db::Database &database, bool repairable)
{
    if (!repairable)
        return 1;
    db::Query pages(database);
    // SQLite's dbstat table lists the file's pages. The highest leaf page of Students holds rows,
    // so damaging it loses some students but leaves the catalogue readable.
    pages.setSql("SELECT max(pageno) FROM dbstat WHERE name = 'Students' AND pagetype = 'leaf'");
    pages.open();
    return pages.field(0).asInteger();
}

TEST_P(DamagedStart, ShowsOneMessageAndKeepsTheDamagedFile)
{
    const DamagedStartCase &c = GetParam();
    DataFolderFixture folder;
    folder.createCurrentTables();
    std::vector<QVariantList> students;
    for (int i = 0; i < 300; ++i)
        students.push_back({QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0')),
                            QStringLiteral("Student %1 ").arg(i).repeated(4)});
    folder.addRows(QStringLiteral("Students"), students);
    const qint64 page = pageToDamage(folder.setupDatabase(), c.repairable);
    folder.closeSetupDatabase();
    QFile file(folder.dataDir() + db::kDatabaseFileName);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Pages of 4096 bytes are numbered from 1. On page 1 the first 100 bytes, the file header, are
    // left alone. So page 5 is overwritten from byte 16384 for 4096 bytes, and page 1 from byte
    // 100 for 3996 bytes.
    const qint64 offset = (page - 1) * 4096 + (page == 1 ? 100 : 0);
    file.seek(offset);
    file.write(QByteArray(int(page * 4096 - offset), char(0xA5)));
    file.seek(0);
    // The whole damaged file is kept in memory to compare with the copy that the start puts in
    // Backup.
    const QByteArray damaged = file.readAll();
    file.close();

    TDM &dm = folder.openDataModule();
    const QStringList texts = folder.dialogs->texts();
    // Exactly one message must appear, whether or not the repair succeeds.
    ASSERT_EQ(texts.size(), 1) << texts.join('|').toStdString();
    // The damaged file is kept under a "Kesdat-damaged-" name in the data folder's Backup folder,
    // byte for byte as the test left it.
    const QStringList kept = QDir(folder.dataDir() + QStringLiteral("Backup"))
                                 .entryList({QStringLiteral("Kesdat-damaged-*.db")});
    ASSERT_EQ(kept.size(), 1);
    const QString keptPath = folder.dataDir() + QStringLiteral("Backup/") + kept.first();
    QFile keptFile(keptPath);
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(keptFile.readAll(), damaged);
    if (!c.repairable) {
        EXPECT_TRUE(texts.first().contains("damaged beyond repair")) << texts.first().toStdString();
        EXPECT_FALSE(dm.DB.isConnected());
        return;
    }
    ASSERT_TRUE(dm.DB.isConnected());
    // One overwritten leaf page loses some of the 300 students but not most of them, so the count
    // lies strictly between 200 and 300.
    const int left
        = int(folder.rowsOf(QStringLiteral("Students"), QStringLiteral("StudentID")).size());
    EXPECT_GT(left, 200);
    EXPECT_LT(left, 300);
    // The message names the kept copy's full path and how many of the 300 student rows were lost.
    EXPECT_EQ(texts.first(),
              QStringLiteral("The database was damaged and has been repaired. The damaged file "
                             "was kept as \"%1\".\nStudents: %2 of 300 rows lost.")
                  .arg(keptPath)
                  .arg(300 - left));
    // After a repair the start goes on as normal, with the schedule work table open.
    EXPECT_TRUE(dm.tblScheduleTmp.active());
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedStart,
                         testing::Values(DamagedStartCase {"a_damaged_page", true},
                                         DamagedStartCase {"a_damaged_catalogue", false}),
                         [](const testing::TestParamInfo<DamagedStartCase> &info) {
                             return info.param.name;
                         });

struct PasswordCase
{
    const char *name;
    const char *login;
    const char *oldPassword;
    const char *newPassword;
    bool changed;
    // After the call: a password that logs in, and one that does not.
    const char *accepted;
    const char *refused;
};

class ChangePassword : public ::testing::TestWithParam<PasswordCase>
{
};

TEST_P(ChangePassword, ComparesAndStoresAsTheLoginReadsIt)
{
    const PasswordCase &c = GetParam();
    DataFolderFixture folder;
    folder.createCurrentTables();
    folder.addRows(QStringLiteral("Security"), {{"Administrator", "secret"}, {"Anna", "anna1"}});
    TDM &dm = folder.openDataModule();

    // Only Administrator's row is checked afterwards. A refused change must leave "secret"
    // working.
    EXPECT_EQ(dm.ChangePassword(QString::fromUtf8(c.login), QString::fromUtf8(c.oldPassword),
                                QString::fromUtf8(c.newPassword)),
              c.changed);

    ASSERT_TRUE(dm.tblSecure.findKey({QStringLiteral("Administrator")}));
    const QString stored = dm.tblSecurePassword().asString();
    // The stored value must differ from the plain password while still matching it through
    // LoginPasswordMatches.
    EXPECT_NE(stored, QString::fromUtf8(c.accepted)) << "stored in the clear";
    EXPECT_TRUE(LoginPasswordMatches(stored, QString::fromUtf8(c.accepted)));
    EXPECT_FALSE(LoginPasswordMatches(stored, QString::fromUtf8(c.refused)));
}

// The 120-character password is accepted and the 121-character one refused. Blanks around the old
// and new passwords are trimmed. A blank new password, a wrong-case old password and an unknown
// login all change nothing.
const PasswordCase kPasswordCases[] = {
    {"Changed", "Administrator", "secret", "newpass", true, "newpass", "secret"},
    {"OldTypedWithBlanks", "Administrator", "  secret ", "newpass", true, "newpass", "secret"},
    {"NewTrimmedAsTheLoginTrims", "Administrator", "secret", " new pass ", true, "new pass",
     "secret"},
    {"NewKeptWhole", "Administrator", "secret", "abcdefghijKLM", true, "abcdefghijKLM",
     "abcdefghij"},
    {"NewOfTheMostCharacters", "Administrator", "secret",
     "123456789012345678901234567890123456789012345678901234567890"
     "123456789012345678901234567890123456789012345678901234567890",
     true,
     "123456789012345678901234567890123456789012345678901234567890"
     "123456789012345678901234567890123456789012345678901234567890",
     "1234567890"},
    {"NewTooLongRefused", "Administrator", "secret",
     "123456789012345678901234567890123456789012345678901234567890"
     "1234567890123456789012345678901234567890123456789012345678901",
     false, "secret", "1234567890"},
    {"WrongOld", "Administrator", "Secret", "newpass", false, "secret", "newpass"},
    {"UnknownLogin", "Nobody", "secret", "newpass", false, "secret", "newpass"},
    {"BlankNewRefused", "Administrator", "secret", "   ", false, "secret", ""},
};

// A hash made before whole passwords were kept came from the password cut to ten characters:
// only such a hash opens with the typed password cut alike.
TEST(LoginPasswords, TheCutFormOpensOnlyHashesMadeFromCutPasswords)
{
    // The "cut" hash is made directly from a ten-character text. The "whole" hash goes through
    // StoredPasswordText first, as a stored password does.
    const QString cut = db::hashPassword(QStringLiteral("Kestrel-20"));
    const QString whole = db::hashPassword(StoredPasswordText(QStringLiteral("Kestrel-2027")));
    const struct
    {
        const QString *stored;
        const char *typed;
        bool opens;
    } cases[] = {
        {&cut, "Kestrel-2027", true},     {&cut, "Kestrel-20", true},
        {&cut, "Kestrel-2", false},       {&whole, "Kestrel-2027", true},
        {&whole, " Kestrel-2027 ", true}, {&whole, "Kestrel-20", false},
        {&whole, "Kestrel-2028", false},  {&whole, "", false},
    };
    // The stream output on failure names which hash and which typed text failed.
    for (const auto &c : cases)
        EXPECT_EQ(LoginPasswordMatches(*c.stored, QString::fromUtf8(c.typed)), c.opens)
            << (c.stored == &cut ? "cut " : "whole ") << c.typed;
}

INSTANTIATE_TEST_SUITE_P(Cases, ChangePassword, ::testing::ValuesIn(kPasswordCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct FolderCase
{
    const char *name;
    const char *missingTable; // "" = none; "*" = no database file at all
    bool complete;
};

class AllDataFilesExist : public ::testing::TestWithParam<FolderCase>
{
};

TEST_P(AllDataFilesExist, NeedsTheNineteenTablesButNotHolidays)
{
    const FolderCase &c = GetParam();
    DataFolderFixture folder;
    const QString missing = QString::fromLatin1(c.missingTable);
    // "*" stands for no database file at all. Otherwise every current table is created except the
    // one named, compared without regard to case.
    if (missing != QLatin1String("*")) {
        for (const db::TableDef &def : engine::CurrentTables())
            if (def.name.compare(missing, Qt::CaseInsensitive) != 0)
                folder.createTable(def);
        // The setup connection is closed before the check, and it was never opened for the "*"
        // case.
        folder.closeSetupDatabase();
    }
    // AllDataFilesExist is static and finds the folder through AppConfig->DataDir, which the
    // fixture set.
    EXPECT_EQ(TDM::AllDataFilesExist(), c.complete);
    // Checking for the file also shows that the "*" case created no database file.
    EXPECT_EQ(QFile::exists(folder.dataDir() + db::kDatabaseFileName),
              missing != QLatin1String("*"));
}

// Only Holidays may be missing; the other tables named here are each required.
const FolderCase kFolderCases[] = {
    {"Complete", "", true},           {"WithoutHolidays", "Holidays", true},
    {"WithoutTerms", "Terms", false}, {"WithoutAttendance", "Attendance", false},
    {"WithoutUsers", "Users", false}, {"NoDatabase", "*", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, AllDataFilesExist, ::testing::ValuesIn(kFolderCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DataModule, ClassesTableEmptyUntilAClassIsStored)
{
    DataFolderFixture folder;
    folder.createCurrentTables();
    TDM &dm = folder.openDataModule();
    EXPECT_TRUE(dm.ClassesTableEmpty());
    // A record with just the Class field is enough to make the table non-empty.
    dm.tblClasses.appendRecord({"MATH1"});
    EXPECT_FALSE(dm.ClassesTableEmpty());
}

TEST(DataModule, CreationCallsTheRefreshHookOnceTheDatabaseIsOpen)
{
    DataFolderFixture folder;
    folder.createCurrentTables();
    int refreshed = 0;
    // The hook is a global. It is reset right after the start, so it does not outlive the local
    // counter it captures.
    RefreshControlsHook = [&] { ++refreshed; };
    TDM &dm = folder.openDataModule();
    RefreshControlsHook = nullptr;
    EXPECT_EQ(refreshed, 1);
    EXPECT_TRUE(dm.DB.isConnected());
    EXPECT_TRUE(dm.tblScheduleTmp.active());
}

TEST(DataModule, DesignTimeQueriesOpenAndTheReportQueryReadsOnly)
{
    DataFolderFixture folder;
    folder.createCurrentTables();
    // RoomID, Description, RoomType
    folder.addRows(QStringLiteral("Rooms"),
                   {{"101", "Lab", "Lab"}, {"102", "Hall", "Hall"}, {"103", "Lab 2", "Lab"}});
    folder.addRows(QStringLiteral("Classes"), {{"M1"}, {"M2"}});
    TDM &dm = folder.openDataModule();
    // qry2 and qry3 must each give the distinct room types in order: three rooms, but only Hall
    // and Lab.
    for (db::Query *roomTypes : {&dm.qry2, &dm.qry3}) {
        QStringList types;
        roomTypes->open();
        for (; !roomTypes->eof(); roomTypes->next())
            types << roomTypes->fieldByName(QStringLiteral("RoomType")).asString();
        roomTypes->close();
        EXPECT_EQ(types, QStringList({"Hall", "Lab"}));
    }
    dm.qryReport.open();
    EXPECT_EQ(dm.qryReport.recordCount(), 2);
    // The report query accepts no writing statement: opening it with DELETE throws, and both
    // classes remain.
    dm.qryReport.setSql(QStringLiteral("DELETE FROM Classes"));
    EXPECT_ANY_THROW(dm.qryReport.open());
    EXPECT_EQ(folder.rowsOf(QStringLiteral("Classes"), QStringLiteral("Class")).size(), 2);
    // The report datasets read the schedule work table and the general query qry.
    EXPECT_EQ(dm.frxDBDataset1.dataSet(), &dm.tblScheduleTmp);
    EXPECT_EQ(dm.frxDBDataset2.dataSet(), &dm.qry);
}

} // namespace
