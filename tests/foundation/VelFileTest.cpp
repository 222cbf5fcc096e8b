/*
 * Tests for the file helpers. MakeTempFileName reserves names in GetTempDir(). MoveFileReplace
 * renames a file or copies it across file systems, replacing the target. AppendLineToFile writes
 * CRLF lines and reports failure through a dialog, and LoadStringsGuarded does the same for
 * reading. ListFileNames, DeleteMatchingFiles, ExtractFileBaseName and NormalizeDir handle names
 * and folders. The local writeFile truncates an existing file, and readFile returns an empty array
 * when the file cannot be opened.
 */
#include "foundation/VelFile.h"

#include "ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using testing_support::ScopedScriptedDialogs;

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(MakeTempFileName, ReservesADifferentEmptyFileOnEveryCall)
{
    // A number of 0 asks for a new name on each call, and the file is expected to be created
    // empty. A nonzero number gives a fixed name from its hex digits, for example 0x2A gives
    // "_QV2A.tmp", without creating the file.
    const QString first = MakeTempFileName(0);
    const QString second = MakeTempFileName(0);
    const QString page = MakeTempFileName(0, QStringLiteral(".html"));
    for (const QString &name : {first, second, page}) {
        SCOPED_TRACE(name.toStdString());
        const QFileInfo info(name);
        EXPECT_TRUE(info.exists());
        EXPECT_EQ(info.size(), 0);
        // GetTempDir() ends with '/', so a slash is added to absolutePath before comparing.
        EXPECT_EQ(info.absolutePath() + QLatin1Char('/'), GetTempDir());
        EXPECT_TRUE(info.fileName().startsWith(QLatin1String("_QV")));
    }
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.endsWith(QLatin1String(".tmp")));
    EXPECT_TRUE(page.endsWith(QLatin1String(".html")));

    // Using the full file name as the pattern removes just that one file.
    DeleteMatchingFiles(GetTempDir(), QFileInfo(page).fileName());
    EXPECT_FALSE(QFile::exists(page));
    QFile::remove(first);
    QFile::remove(second);

    const QString numbered = MakeTempFileName(0x2A);
    EXPECT_EQ(numbered, GetTempDir() + QStringLiteral("_QV2A.tmp"));
    EXPECT_FALSE(QFile::exists(numbered));
}

class MoveFileReplaceTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }
};

TEST_F(MoveFileReplaceTest, MovesAndReplacesAnExistingFile)
{
    writeFile(path("new.ini"), "new");
    writeFile(path("old.ini"), "old");
    EXPECT_TRUE(MoveFileReplace(path("new.ini"), path("old.ini")));
    EXPECT_FALSE(QFile::exists(path("new.ini")));
    EXPECT_EQ(readFile(path("old.ini")), "new");

    // A missing source returns false and leaves the existing target untouched.
    EXPECT_FALSE(MoveFileReplace(path("missing.ini"), path("old.ini")));
    EXPECT_EQ(readFile(path("old.ini")), "new");
}

TEST_F(MoveFileReplaceTest, CopiesAcrossFileSystemsAndRemovesTheSource)
{
    QTemporaryDir other(QStringLiteral("/dev/shm/kes-move-XXXXXX"));
    struct stat a
    {
    };
    struct stat b
    {
    };
    // /dev/shm is normally a separate memory file system. The test is skipped when it is
    // unavailable or when both folders share a device number.
    if (!other.isValid() || ::stat(QFile::encodeName(dir.path()).constData(), &a) != 0
        || ::stat(QFile::encodeName(other.path()).constData(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system for the test";

    writeFile(path("Kestrova.Ini"), "[Options]\nLanguage=Deutsch\n");
    QFile::setPermissions(path("Kestrova.Ini"), QFile::ReadOwner | QFile::WriteOwner);
    const QString dest = other.filePath(QStringLiteral("Kestrova.Ini"));
    writeFile(dest, "old");

    EXPECT_TRUE(MoveFileReplace(path("Kestrova.Ini"), dest));
    EXPECT_FALSE(QFile::exists(path("Kestrova.Ini")));
    EXPECT_EQ(readFile(dest), "[Options]\nLanguage=Deutsch\n");
    // The owner-only permissions must survive the cross-device copy. Listing with QDir::Hidden
    // also catches a leftover hidden temporary file, so exactly one file must remain.
    EXPECT_FALSE(QFileInfo(dest).permissions() & QFile::ReadOther);
    EXPECT_EQ(QDir(other.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(AppendLineToFile, AppendsLinesAndReportsAnUnreachableFile)
{
    ScopedScriptedDialogs dialogs;
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("QuMail.log"));
    // The function returns 0xFFFF on success and 0 on failure, and each line is written with a
    // CRLF ending.
    EXPECT_EQ(AppendLineToFile(log, QStringLiteral("To: a@b.de")), 0xFFFF);
    EXPECT_EQ(AppendLineToFile(log, QStringLiteral("Subject: Größe")), 0xFFFF);
    EXPECT_EQ(readFile(log), QByteArray("To: a@b.de\r\nSubject: Größe\r\n"));
    EXPECT_TRUE(dialogs->shown().empty());

    const QString nowhere = dir.filePath(QStringLiteral("missing/QuMail.log"));
    EXPECT_EQ(AppendLineToFile(nowhere, QStringLiteral("x")), 0);
    // A file that cannot be reached gives the return 0 and one "Access Error" dialog naming the
    // path.
    EXPECT_EQ(dialogs->texts(), QStringList {QStringLiteral("Could not access ") + nowhere});
    EXPECT_EQ(dialogs->captions(), QStringList {QStringLiteral("Access Error")});
}

TEST(LoadStringsGuarded, LoadsLinesOrShowsTheErrorAndKeepsTheList)
{
    ScopedScriptedDialogs dialogs;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tips.txt"));
    writeFile(file, "one\r\ntwo\n");
    QStringList list {QStringLiteral("old")};
    // Lines split on both CRLF and LF, and they replace the list's previous contents rather than
    // adding to them.
    LoadStringsGuarded(list, file);
    EXPECT_EQ(list, (QStringList {QStringLiteral("one"), QStringLiteral("two")}));

    // When the file is missing, the list keeps what it had and an "Exception" dialog is shown.
    LoadStringsGuarded(list, dir.filePath(QStringLiteral("missing.txt")));
    EXPECT_EQ(list, (QStringList {QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_EQ(dialogs->captions(), QStringList {QStringLiteral("Exception")});
}

TEST(FileNames, ListDeleteAndBaseNames)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    for (const char *name : {"Roster.krp", "frCard.KRP", "notes.txt"})
        writeFile(folder + QLatin1String(name), "x");
    QDir(folder).mkdir(QStringLiteral("Old.krp"));

    // Matching ignores case, so frCard.KRP is listed, and the directory Old.krp is listed too.
    // Extensions are dropped and names are joined with CRLF, with no trailing separator. Sorting
    // also ignores case, which puts "frCard" before "Old" even though 'O' precedes 'f' in ASCII.
    EXPECT_EQ(ListFileNames(folder, QStringLiteral("*.krp")),
              QStringLiteral("frCard\r\nOld\r\nRoster"));
    EXPECT_EQ(ListFileNames(folder, QStringLiteral("*.pdf")), QString());

    // With an empty folder argument nothing is deleted, so all four entries remain.
    DeleteMatchingFiles(QString(), QStringLiteral("*"));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 4);
    // The folder may lack its trailing slash. Both .krp files go regardless of case, while the
    // directory Old.krp is kept.
    DeleteMatchingFiles(dir.path(), QStringLiteral("*.krp"));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList {QStringLiteral("notes.txt"), QStringLiteral("Old.krp")}));

    // The base name ends at the first dot, so "a.b.tar.b" gives "a". A path ending in '/' gives an
    // empty name, and a bare name without a dot comes back whole.
    const std::vector<std::pair<QString, QString>> baseNames = {
        {QStringLiteral("/opt/kes/Deutsch.lng"), QStringLiteral("Deutsch")},
        {QStringLiteral("README"), QStringLiteral("README")},
        {QStringLiteral("/opt/kes/"), QString()},
        {QStringLiteral("a.b.tar.b"), QStringLiteral("a")},
    };
    for (const auto &[path, base] : baseNames)
        EXPECT_EQ(ExtractFileBaseName(path), base) << path.toStdString();
}

TEST(NormalizeDir, TrimsAndAddsOneSlash)
{
    // Surrounding spaces are trimmed and '/' is added only when missing, so a blank input becomes
    // "/".
    EXPECT_EQ(NormalizeDir(QStringLiteral("  /srv/school ")), QStringLiteral("/srv/school/"));
    EXPECT_EQ(NormalizeDir(QStringLiteral("/srv/school/")), QStringLiteral("/srv/school/"));
    EXPECT_EQ(NormalizeDir(QStringLiteral("   ")), QStringLiteral("/"));
}

} // namespace
