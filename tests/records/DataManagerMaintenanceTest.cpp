/*
 * Checks the data manager form's maintenance commands: re-indexing, CSV export, Replace with its
 * backup, Backup and Restore. Each test builds the form through the fixture with openForm or
 * showView. It queues answers on the scripted dialogs before the command that will ask for them,
 * then calls the form's click handlers directly. The results are read from the texts and dialogs
 * the scripted service recorded, from the rows in the database and from the zip files in the data
 * folder's Backup directory.
 */
#include "DataManagerFixture.h"

#include "EventLoopRun.h"
#include "TestFiles.h"

#include "engine/DataMod.h"
#include "platform/db/Table.h"
#include "platform/widgets/FindDialog.h"
#include "platform/zip/ZipArchive.h"

#include <QAction>
#include <QDir>
#include <QTabWidget>

namespace {

using Kind = testing_support::ScriptedDialogs::Kind;

// Expected when a record command runs on a form that openForm left off the detail view.
const QString kDetailOnly = QStringLiteral("This operation can only be performed in detail view.");

class DataManagerMaintenance : public DataManagerTest
{
protected:
    // Returns only the names of .zip files directly inside Backup, not their paths. Tests compare
    // the count before and after a command to tell whether it wrote an archive.
    QStringList archives() const
    {
        return QDir(folder.dataDir() + QStringLiteral("Backup"))
            .entryList({QStringLiteral("*.zip")}, QDir::Files);
    }
};

TEST_F(DataManagerMaintenance, ReindexRunsOnlyOnTheDetailTabAndNotOnAnSqlFile)
{
    TfrmTables &f = openForm();
    // The form as openForm leaves it is not on a detail tab, so the repair is refused.
    f.Repair1Click();
    EXPECT_EQ(folder.dialogs->texts(), QStringList({kDetailOnly}));

    // Clearing here keeps each later expectation down to the messages of the one command that
    // follows.
    folder.dialogs->clear();
    showView(TfrmTables::vRooms).Repair1Click();
    EXPECT_EQ(folder.dialogs->texts(), QStringList({"Re-Indexing successful."}));
    EXPECT_TRUE(folder.dm().tblRooms.active());
    // The fixture's five rooms are still listed after the table is re-indexed and reopened.
    EXPECT_EQ(gridRows().size(), 5);

    folder.dialogs->clear();
    // An empty path is a cancelled file dialog, queued in case the SQL File view asks for a file
    // before it refuses.
    folder.dialogs->answerPath(QString());
    showView(TfrmTables::vSQLFile).Repair1Click();
    EXPECT_EQ(folder.dialogs->texts(), QStringList({"Cannot repair this dataset"}));
}

TEST_F(DataManagerMaintenance, ExportOfTheStudentsTabSuggestsItsComponentName)
{
    TfrmTables &f = openForm();
    f.PageControl1->setCurrentWidget(f.EditTab(TfrmTables::vStudents));
    const QString chosen = folder.root.filePath(QStringLiteral("students.csv"));
    folder.dialogs->answerPath(chosen);
    f.ExporttoCSV1Click();
    ASSERT_EQ(folder.dialogs->shown().size(), 1u);
    EXPECT_EQ(folder.dialogs->shown().front().kind, Kind::SaveFile);
    // The save dialog suggests the data folder plus the component name tblStudents, with no
    // extension.
    EXPECT_EQ(folder.dialogs->shown().front().text, folder.dataDir() + "tblStudents");
    // SkipEmptyParts drops the empty piece after the final newline, so exactly two lines means two
    // data rows and no header line.
    const QStringList lines
        = QString::fromUtf8(testing_support::readFile(chosen)).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("S1,Ann Smithson,"));
    EXPECT_TRUE(lines[1].startsWith("S2,Bob,"));
}

// The backup is the Replace command's; a Replace All that is refused or finds nothing writes none
// of its own.
TEST_F(DataManagerMaintenance, ReplaceWritesABackupFirst)
{
    // Class C1 in room 101 puts that key in use, so replacing 101 with 901 is refused, and 999
    // then matches nothing.
    folder.addRows(QStringLiteral("Classes"), {{"C1", "Math", "Algebra", "", "101"}});
    TfrmTables &f = showView(TfrmTables::vRooms);
    f.Replace1Click();
    EXPECT_EQ(archives().size(), 1);
    folder.dialogs->clear();
    // Field 0 of the Rooms grid is the RoomID key column.
    f.DBGrid1->setSelectedField(0);
    f.ReplaceDialog1->setFindText(QStringLiteral("101"));
    f.ReplaceDialog1->setReplaceText(QStringLiteral("901"));
    f.ReplaceDialog1ReplaceAll();
    f.ReplaceDialog1->setFindText(QStringLiteral("999"));
    f.ReplaceDialog1ReplaceAll();
    EXPECT_EQ(folder.dialogs->texts().size(), 2);
    EXPECT_TRUE(folder.dialogs->texts().front().endsWith(QStringLiteral("Nothing was replaced.")));
    EXPECT_EQ(archives().size(), 1);
    // The Replace dialog opened by Replace1Click is still open at this point.
    form->ReplaceDialog1->close();
}

TEST_F(DataManagerMaintenance, BackupReportsTheArchiveAndRestoreWithoutAFileReopensTheTable)
{
    TfrmTables &f = showView(TfrmTables::vRooms);
    f.Backup1Click();
    ASSERT_EQ(archives().size(), 1);
    EXPECT_EQ(folder.dialogs->texts(),
              QStringList({"Data backed up to " + folder.dataDir() + "Backup/" + archives().first()
                           + "."}));

    folder.dialogs->clear();
    // Kept so the test can show that pointing the open dialog at Backup does not change InitialDir
    // afterwards.
    const QString initialFolder = f.OpenDialog1.InitialDir;
    // With the table closed, an active table after a cancelled restore shows that Restore reopened
    // it.
    folder.dm().tblRooms.close();
    folder.dialogs->answerPath(QString());
    f.RestoreData1Click();
    ASSERT_EQ(folder.dialogs->shown().size(), 1u);
    EXPECT_EQ(folder.dialogs->shown().front().text, folder.dataDir() + "Backup");
    EXPECT_EQ(f.OpenDialog1.InitialDir, initialFolder);
    EXPECT_TRUE(folder.dm().tblRooms.active());
}

// Records > Restore Data with an archive that holds only a text file, in the program's loop.
TEST_F(DataManagerMaintenance, RestoreOfAnArchiveWithoutADatabaseSaysSoAndReplacesNothing)
{
    const QString notes = folder.root.filePath(QStringLiteral("notes.txt"));
    testing_support::writeFile(notes, "not data");
    const QString zip = folder.root.filePath(QStringLiteral("notes.zip"));
    ASSERT_TRUE(archive::ZipArchive(zip).add({{notes, QStringLiteral("notes.txt")}}, {}).ok());
    const QStringList roomsBefore
        = folder.rowsOf(QStringLiteral("Rooms"), QStringLiteral("RoomID"));
    TfrmTables &f = showView(TfrmTables::vRooms);
    folder.dialogs->answerPath(zip);
    // Ok answers the first box Restore shows, so it goes on to open the archive and the refusal
    // follows as the second text.
    folder.dialogs->answer(ui::Answer::Ok);
    // Triggers the menu action inside a running event loop, and the run's result must come back
    // true.
    const bool alive = testing_support::RunInEventLoop([&] {
        f.show();
        f.RestoreData1->trigger();
        f.close();
    });
    EXPECT_TRUE(alive);
    const QStringList texts = folder.dialogs->texts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts.last(),
              QStringLiteral("This archive holds no database (Kesdat.db), so it is "
                             "not a backup of this program. Nothing was restored."));
    // The Rooms rows are compared in full to show that nothing was replaced.
    EXPECT_EQ(folder.rowsOf(QStringLiteral("Rooms"), QStringLiteral("RoomID")), roomsBefore);
}

} // namespace
