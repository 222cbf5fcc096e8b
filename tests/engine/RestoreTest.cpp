/*
 * Tests the data module's RestoreBackup from a zip archive: which entries it takes, what it checks
 * before replacing anything, and the state it leaves the folder and connection in. The Restore
 * fixture builds a data folder, snapshots its database and settings file as a backup, then changes
 * both. Each test can then tell from the Class keys and the settings text whether the backup or
 * the current data survived. restore() answers the confirmation dialog, runs RestoreBackup and
 * returns the dialog texts that follow. archiveOf and backupArchive pack files under chosen entry
 * names, so tests can add, rename or leave out entries.
 */
#include "DataFolderFixture.h"
#include "OldTables.h"

#include "foundation/Config.h"
#include "platform/db/Schema.h"
#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The only text shown after the confirmation when a restore succeeds.
const QString kRestored = QStringLiteral("Data restored.");

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // An ASSERT inside a void helper ends only this helper; the calling test still records the
    // failure.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty bytes, which never equals an expected settings
    // text.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A data folder whose classes are MATH1 and ART1, backed up as the data manager's backup does
// (the database and the shared settings file under their bare names), then changed: ART1 is
// gone and PHYS1 added, and the settings file rewritten.
class Restore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.createCurrentTables();
        folder.addRows(QStringLiteral("Classes"), {{"MATH1"}, {"ART1"}});
        writeFile(folder.dataDir() + ConfigFileName, "[Options]\nLanguage=English\n");
        TDM &dm = folder.openDataModule();
        backupDir = folder.root.filePath(QStringLiteral("backup"));
        QDir().mkpath(backupDir);
        // The snapshot is taken before the changes below, so the backup holds MATH1 and ART1.
        dm.DB.snapshotTo(backupDir + QLatin1Char('/') + db::kDatabaseFileName);
        QFile::copy(folder.dataDir() + ConfigFileName,
                    backupDir + QLatin1Char('/') + ConfigFileName);
        dm.tblClasses.open();
        ASSERT_TRUE(dm.tblClasses.findKey({QStringLiteral("ART1")}));
        dm.tblClasses.remove();
        dm.tblClasses.appendRecord({"PHYS1"});
        writeFile(folder.dataDir() + ConfigFileName, "[Options]\nLanguage=German\n");
    }

    QString archiveOf(const QList<archive::SourceFile> &files)
    {
        const QString path = folder.root.filePath(QStringLiteral("backup.zip"));
        // Removes any archive an earlier call left at this path before adding the files.
        QFile::remove(path);
        EXPECT_TRUE(archive::ZipArchive(path).add(files, {}).ok());
        return path;
    }
    QString backupArchive(const QList<archive::SourceFile> &extra = {})
    {
        // Entries carry the bare file names, as the data manager's backup writes them.
        QList<archive::SourceFile> files
            = {{backupDir + QLatin1Char('/') + db::kDatabaseFileName, db::kDatabaseFileName},
               {backupDir + QLatin1Char('/') + ConfigFileName, ConfigFileName}};
        return archiveOf(files + extra);
    }
    QStringList classes()
    {
        return folder.rowsOf(QStringLiteral("Classes"), QStringLiteral("Class"));
    }
    QStringList classKeys()
    {
        QStringList keys;
        for (const QString &row : classes())
            keys << row.section(QLatin1Char('|'), 0, 0);
        return keys;
    }
    QStringList restore(const QString &archivePath, ui::Answer answer = ui::Answer::Ok)
    {
        folder.dialogs->clear();
        folder.dialogs->answer(answer);
        folder.dm().RestoreBackup(archivePath);
        QStringList texts = folder.dialogs->texts();
        // The first text is the confirmation dialog; it is dropped so tests compare only what
        // follows it.
        texts.removeFirst(); // the confirmation
        return texts;
    }

    DataFolderFixture folder;
    QString backupDir;
};

TEST_F(Restore, BackupArchiveBringsBackTheDataAndTheSettings)
{
    // ART1 is back and PHYS1 is gone, the settings file is the English copy, and the database is
    // connected again with tblScheduleTmp open.
    EXPECT_EQ(restore(backupArchive()), QStringList({kRestored}));
    EXPECT_EQ(classKeys(), QStringList({"ART1", "MATH1"}));
    EXPECT_EQ(readFile(folder.dataDir() + ConfigFileName), "[Options]\nLanguage=English\n");
    EXPECT_TRUE(folder.dm().DB.isConnected());
    EXPECT_TRUE(folder.dm().tblScheduleTmp.active());
}

TEST_F(Restore, ConfirmationNamesTheDataFolderAndCancelChangesNothing)
{
    EXPECT_TRUE(restore(backupArchive(), ui::Answer::Cancel).isEmpty());
    ASSERT_FALSE(folder.dialogs->shown().empty());
    EXPECT_EQ(folder.dialogs->shown().front().text,
              QStringLiteral("Are you sure you want to overwrite your existing data in ")
                  + folder.dataDir() + QStringLiteral(" with this archived data?"));
    EXPECT_EQ(folder.dialogs->captions().front(), QStringLiteral("Confirmation"));
    // Cancel keeps the changed data: PHYS1 in place of ART1.
    EXPECT_EQ(classKeys(), QStringList({"MATH1", "PHYS1"}));
}

TEST_F(Restore, OnlyTheFilesABackupWritesAreTaken)
{
    const QString stray = folder.root.filePath(QStringLiteral("stray.txt"));
    writeFile(stray, "not data");
    // Sites.Dat is not a file the backup writes, so it is skipped while the database and settings
    // are still restored.
    EXPECT_EQ(restore(backupArchive({{stray, QStringLiteral("Sites.Dat")}})),
              QStringList({kRestored}));
    EXPECT_FALSE(QFile::exists(folder.dataDir() + QStringLiteral("Sites.Dat")));
    EXPECT_EQ(classKeys(), QStringList({"ART1", "MATH1"}));
}

TEST_F(Restore, EntryClimbingOutOfTheFolderRefusesTheWholeArchive)
{
    const QString stray = folder.root.filePath(QStringLiteral("stray.txt"));
    writeFile(stray, "not data");
    // An entry named with .. would land outside the data folder. The whole archive is refused with
    // an Error:100 text that names the entry, and neither the data nor the settings change.
    const QStringList texts = restore(backupArchive({{stray, QStringLiteral("../escaped.txt")}}));
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.first().startsWith(QStringLiteral("Error:100 ")));
    EXPECT_TRUE(texts.first().contains(QStringLiteral("../escaped.txt")));
    EXPECT_TRUE(texts.first().endsWith(QStringLiteral("\nNothing was restored.")));
    EXPECT_FALSE(QFile::exists(folder.root.filePath(QStringLiteral("escaped.txt"))));
    EXPECT_EQ(classKeys(), QStringList({"MATH1", "PHYS1"}));
    EXPECT_EQ(readFile(folder.dataDir() + ConfigFileName), "[Options]\nLanguage=German\n");
}

// An archive without the database is no backup: whatever else it holds, nothing is replaced.
TEST_F(Restore, AnArchiveWithoutADatabaseIsRefusedAndNothingIsReplaced)
{
    const QString notes = folder.root.filePath(QStringLiteral("notes.txt"));
    writeFile(notes, "not data");
    // One archive holds only an unrelated file and one only the settings. Both lack the database
    // and must be refused the same way, leaving the settings German.
    const QList<QList<archive::SourceFile>> archives = {
        {{notes, QStringLiteral("notes.txt")}},
        {{backupDir + QLatin1Char('/') + ConfigFileName, ConfigFileName}},
    };
    for (const QList<archive::SourceFile> &files : archives) {
        SCOPED_TRACE(files.front().storedName.toStdString());
        EXPECT_EQ(restore(archiveOf(files)),
                  QStringList({"This archive holds no database (Kesdat.db), so it is not a "
                               "backup of this program. Nothing was restored."}));
        EXPECT_EQ(classKeys(), QStringList({"MATH1", "PHYS1"}));
        EXPECT_EQ(readFile(folder.dataDir() + ConfigFileName), "[Options]\nLanguage=German\n");
        EXPECT_TRUE(folder.dm().DB.isConnected());
    }
}

// What an archive holds in place of the database, under which name.
struct ArchivedDatabase
{
    const char *name;
    const char *entryName;
    // Backup is the real snapshot; the other kinds replace its bytes before it is archived.
    enum Content { Backup, Damaged, Text, Empty } content;
    // Whether the restore is expected to succeed.
    bool restored;
};

void PrintTo(const ArchivedDatabase &c, std::ostream *out)
{
    *out << c.name;
}

class RestoreOf : public Restore, public testing::WithParamInterface<ArchivedDatabase>
{
};

// Only the very file that would replace the live database is checked, whatever the letter case
// of its name; anything but a sound database leaves the data and the settings as they were.
TEST_P(RestoreOf, TheArchivedDatabaseIsCheckedBeforeAnythingIsReplaced)
{
    const ArchivedDatabase &c = GetParam();
    QByteArray bytes = readFile(backupDir + QLatin1Char('/') + db::kDatabaseFileName);
    // Damaged keeps the first 4096 bytes and overwrites every seventh byte after them with 0xA5.
    if (c.content == ArchivedDatabase::Damaged)
        for (int i = 4096; i < bytes.size(); i += 7)
            bytes[i] = char(0xA5);
    else if (c.content == ArchivedDatabase::Text)
        bytes = "StudentID,Name\nS1,Ann\n";
    else if (c.content == ArchivedDatabase::Empty)
        bytes.clear();
    const QString path = folder.root.filePath(QStringLiteral("archived.db"));
    writeFile(path, bytes);
    // The settings entry is always present, so a refusal also shows that the check ran before the
    // settings file was replaced.
    const QStringList texts
        = restore(archiveOf({{path, QString::fromLatin1(c.entryName)},
                             {backupDir + QLatin1Char('/') + ConfigFileName, ConfigFileName}}));
    if (c.restored) {
        EXPECT_EQ(texts, QStringList({kRestored}));
        EXPECT_EQ(classKeys(), QStringList({"ART1", "MATH1"}));
        return;
    }
    EXPECT_EQ(texts,
              QStringList({"The database in this archive is damaged. Nothing was restored."}));
    EXPECT_EQ(classKeys(), QStringList({"MATH1", "PHYS1"}));
    EXPECT_EQ(readFile(folder.dataDir() + ConfigFileName), "[Options]\nLanguage=German\n");
}

// The entry names differ from Kesdat.db only in letter case. A sound database under KESDAT.DB is
// restored, and every broken or non-database file is reported as damaged.
INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreOf,
    testing::Values(
        ArchivedDatabase {"damaged", "Kesdat.db", ArchivedDatabase::Damaged, false},
        ArchivedDatabase {"damaged_in_capitals", "KESDAT.DB", ArchivedDatabase::Damaged, false},
        ArchivedDatabase {"not_a_database", "kesdat.DB", ArchivedDatabase::Text, false},
        ArchivedDatabase {"empty_file", "Kesdat.db", ArchivedDatabase::Empty, false},
        ArchivedDatabase {"sound_in_capitals", "KESDAT.DB", ArchivedDatabase::Backup, true}),
    [](const testing::TestParamInfo<ArchivedDatabase> &info) { return info.param.name; });

TEST_F(Restore, LeftoversOfKilledRestoresAreRemoved)
{
    // Restore-* folders in the data folder are what a killed restore leaves behind.
    const auto leftovers = [this] {
        return QDir(folder.dataDir()).entryList({QStringLiteral("Restore-*")}, QDir::Dirs);
    };
    const auto leaveOne = [this](const char *name) {
        QDir(folder.dataDir()).mkpath(QString::fromLatin1(name));
        writeFile(folder.dataDir() + QString::fromLatin1(name) + QStringLiteral("/Kesdat.db"),
                  "copy");
    };
    // A leftover present before a restore is removed by that restore.
    leaveOne("Restore-a1b2c3");
    EXPECT_EQ(restore(backupArchive()), QStringList({kRestored}));
    EXPECT_TRUE(leftovers().isEmpty());
    folder.closeDataModule();
    // A leftover created while the module is closed is removed when the data module opens.
    leaveOne("Restore-d4e5f6");
    folder.openDataModule();
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(Restore, RefusedWhileAnotherCopyIsConnected)
{
    // A second connection to the live folder stays open for the whole test, so the restore must
    // refuse rather than replace the data.
    db::Database otherCopy;
    otherCopy.setDirectory(folder.dataDir());
    otherCopy.connect();
    EXPECT_EQ(restore(backupArchive()),
              QStringList({"The data cannot be restored while another copy of the program is "
                           "using it. Close the program everywhere else and try again."}));
    EXPECT_EQ(classKeys(), QStringList({"MATH1", "PHYS1"}));
    EXPECT_EQ(readFile(folder.dataDir() + ConfigFileName), "[Options]\nLanguage=German\n");
}

TEST_F(Restore, OlderBackupIsUpgradedWhenTheDatabaseReopens)
{
    const QString oldFolder = folder.root.filePath(QStringLiteral("old"));
    QDir().mkpath(oldFolder);
    {
        // Built inside its own block, so the old database's lifetime ends before its file is
        // archived.
        db::Database old;
        old.setDirectory(oldFolder);
        old.connect();
        // The tables are at their earliest accepted structures and hold no rows.
        for (const db::TableDef &def : old_tables::Earliest())
            db::createTable(old, def);
    }
    // Only the database entry is archived here, with no settings file, and it still counts as a
    // backup.
    EXPECT_EQ(restore(archiveOf(
                  {{oldFolder + QLatin1Char('/') + db::kDatabaseFileName, db::kDatabaseFileName}})),
              QStringList({kRestored}));
    // Reopening after the restore upgraded Students to minor version 7; Classes is empty because
    // the old tables held no rows.
    EXPECT_EQ(db::readTableDef(folder.database(), QStringLiteral("Students")).versionMinor, 7);
    EXPECT_TRUE(classes().isEmpty());
}

} // namespace
