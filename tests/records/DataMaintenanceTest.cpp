/*
 * Tests data backup, restore, reindexing, CSV export and emailed backup against a temporary data
 * folder. The fixture creates the tables, adds two holidays, writes a settings file and opens the
 * data module. The tests then call the maintenance functions and check the files written, the
 * dialog texts captured by folder.dialogs, and the table rows. archivedHolidays unpacks an archive
 * aside and opens it as a separate database, so a backup's content is checked without touching the
 * live data. In the mail tests a QTimer fires while EmailDataBackup runs and acts on the mail
 * window whenever it is visible.
 */
#include "DataFolderFixture.h"

#include "foundation/Config.h"
#include "foundation/Installation.h"
#include "foundation/Velkor.h"
#include "foundation/fMail.h"
#include "platform/db/Query.h"
#include "platform/zip/ZipArchive.h"
#include "records/DataMaintenance.h"

#include "SmtpSink.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLocale>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using testing_support::readFile;
using testing_support::writeFile;

// A data folder with two holidays and a shared settings file, opened by the data module.
class DataMaintenance : public ::testing::Test
{
protected:
    // Tables must exist before rows are added, and the settings file must be written before the
    // data module opens.
    DataMaintenance()
    {
        folder.createCurrentTables();
        folder.addRows("Holidays",
                       {{QDate(2004, 1, 1), "New Year"}, {QDate(2004, 12, 25), "Xmas"}});
        // dataDir() ends with a separator, so file names are appended to it directly.
        writeFile(folder.dataDir() + ConfigFileName, "[Options]\nLanguage=English\n");
        folder.openDataModule();
    }

    TDM &dm() { return folder.dm(); }
    QString backupDir() const { return folder.dataDir() + QStringLiteral("Backup"); }
    QStringList holidays() { return folder.rowsOf("Holidays", "HolidayDate"); }

    // The rows of Holidays in the database of `archivePath`, read from a copy unpacked aside.
    QStringList archivedHolidays(const QString &archivePath)
    {
        // Any earlier unpacked copy is removed first, so files from a previous archive cannot mix
        // in.
        const QString unpacked = folder.root.filePath(QStringLiteral("unpacked"));
        QDir(unpacked).removeRecursively();
        QDir().mkpath(unpacked);
        EXPECT_TRUE(archive::ZipArchive(archivePath).extract(unpacked).ok());
        db::Database archived;
        archived.setDirectory(unpacked + QLatin1Char('/'));
        archived.connect();
        db::Query q(archived);
        // SQLite's integrity check returns the single value "ok" for a sound database file.
        q.setSql(QStringLiteral("PRAGMA integrity_check"));
        q.open();
        EXPECT_EQ(q.field(0).asString(), QStringLiteral("ok"));
        q.setSql(QStringLiteral("SELECT Holiday FROM Holidays ORDER BY HolidayDate"));
        q.open();
        QStringList rows;
        for (q.first(); !q.eof(); q.next())
            rows << q.field(0).asString();
        return rows;
    }

    DataFolderFixture folder;
};

TEST_F(DataMaintenance, BackupArchiveIsNamedByTheTimeAndRestoresTheDataAndSettings)
{
    // The archive name is built from this time as date then time, each part joined by dashes.
    const QDateTime afternoon(QDate(2004, 3, 15), QTime(14, 5, 9));
    // 0 is the result for a backup that was made.
    ASSERT_EQ(MakeDataBackup(dm(), afternoon), 0);
    const QString archivePath = backupDir() + QStringLiteral("/2004-03-15_14-05-09.zip");
    EXPECT_EQ(dm().ZipMaster1.ZipFileName, archivePath);
    QList<archive::Entry> entries;
    ASSERT_TRUE(archive::ZipArchive(archivePath).list(entries).ok());
    QStringList names;
    for (const archive::Entry &entry : entries)
        names << entry.name;
    // The archive holds the database and the settings file, and nothing else.
    EXPECT_EQ(names, QStringList({"Kesdat.db", "Kestrova.Ini"}));
    // The backup folder must hold just this one archive.
    EXPECT_EQ(QDir(backupDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"2004-03-15_14-05-09.zip"}));

    const QStringList before = holidays();
    // The holidays are deleted and the language changed, so the restore has something to undo in
    // both the data and the settings.
    dm().tblHolidays.open();
    dm().tblHolidays.remove();
    writeFile(folder.dataDir() + ConfigFileName, "[Options]\nLanguage=German\n");
    // The Ok answer is queued before RestoreBackup asks for confirmation.
    folder.dialogs->answer(ui::Answer::Ok);
    dm().RestoreBackup(archivePath);
    EXPECT_EQ(folder.dialogs->texts().last(), QStringLiteral("Data restored."));
    EXPECT_EQ(holidays(), before);
    EXPECT_EQ(readFile(folder.dataDir() + ConfigFileName), "[Options]\nLanguage=English\n");
}

TEST_F(DataMaintenance, BackupTakesOnlyWhatAnotherCopyHasCommitted)
{
    // A second connection on the same folder holds an insert it has not yet committed while the
    // backup runs.
    db::Database otherCopy;
    otherCopy.setDirectory(folder.dataDir());
    otherCopy.connect();
    otherCopy.startTransaction();
    otherCopy.execute(QStringLiteral("INSERT INTO Holidays (HolidayDate, Holiday) VALUES "
                                     "('2004-05-01', 'Half written')"));
    BackupData(dm());
    // The commit comes only after the backup, so the archive must not contain the "Half written"
    // row.
    otherCopy.commit();
    const QString archivePath = dm().ZipMaster1.ZipFileName;
    EXPECT_EQ(folder.dialogs->texts(),
              QStringList({QStringLiteral("Data backed up to ") + archivePath + '.'}));
    EXPECT_TRUE(archivePath.startsWith(backupDir() + '/'));
    EXPECT_EQ(archivedHolidays(archivePath), QStringList({"New Year", "Xmas"}));
}

TEST_F(DataMaintenance, UnusableBackupFolderIsReportedAndNothingIsWrittenOrMailed)
{
    // A file sitting where the backup folder belongs makes the folder unusable.
    writeFile(backupDir(), "a file where the folder belongs");
    // kBackupNotAttempted is distinct from the 0 returned for a made backup.
    EXPECT_EQ(MakeDataBackup(dm()), kBackupNotAttempted);
    EXPECT_EQ(folder.dialogs->texts(),
              QStringList({QStringLiteral("Invalid data path: ") + backupDir()}));
    folder.dialogs->clear();
    BackupData(dm());
    EXPECT_EQ(folder.dialogs->texts(),
              QStringList({QStringLiteral("Invalid data path: ") + backupDir()}));

    // No older archive is mailed in place of the one that could not be made.
    folder.dialogs->clear();
    bool mailWindowShown = false;
    QTimer user;
    // The timer closes any mail window that appears and records that one was shown.
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (frmMail && frmMail->isVisible()) {
            mailWindowShown = true;
            frmMail->reject();
        }
    });
    user.start(10);
    EmailDataBackup(dm());
    EXPECT_FALSE(mailWindowShown);
    EXPECT_EQ(folder.dialogs->texts(),
              QStringList({QStringLiteral("Invalid data path: ") + backupDir()}));
}

TEST_F(DataMaintenance, ReindexNeedsTheDataToItselfAndLeavesTheTableOpen)
{
    // With no other connection open, reindexing succeeds.
    ReindexTable(dm(), dm().tblHolidays);
    EXPECT_EQ(folder.dialogs->texts(), QStringList({"Re-Indexing successful."}));
    EXPECT_TRUE(dm().tblHolidays.active());

    folder.dialogs->clear();
    // A second open connection on the data is enough to make the reindex refuse.
    db::Database otherCopy;
    otherCopy.setDirectory(folder.dataDir());
    otherCopy.connect();
    ReindexTable(dm(), dm().tblHolidays);
    EXPECT_EQ(folder.dialogs->texts(),
              QStringList({"Re-index failed: To re-index this table no one else can have it "
                           "open."}));
    EXPECT_TRUE(dm().tblHolidays.active());
    // After the failure the table is still open and still holds both holidays.
    EXPECT_EQ(dm().tblHolidays.recordCount(), 2);
}

TEST_F(DataMaintenance, CsvExportWritesRowsInTheRegionalFormsWithoutHeader)
{
    folder.addRows("Students", {{"S1"}, {"S2"}});
    folder.addRows("Classes", {{"MATH1"}});
    folder.addRows("GradeBook",
                   {{"S1", "MATH1", QDate(2004, 3, 15), 87.5, "B", "Good, \"steady\""},
                    {"S2", "MATH1", QVariant(), QVariant(), "", ""}});
    // The current default locale is saved and restored straight after the export, so later tests
    // do not run under German forms.
    const QLocale saved;
    // German forms give dates as dd.MM.yy and a decimal comma, so 87.5 becomes "87,5" and has to
    // be quoted.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString chosen = folder.root.filePath(QStringLiteral("grades"));
    // The chosen path has no extension, and the export appends ".CSV".
    folder.dialogs->answerPath(chosen);
    dm().tblGradeBook.open();
    ExportToCsv(dm().tblGradeBook, QStringLiteral("tblGradeBook"));
    QLocale::setDefault(saved);
    // Embedded quotes are doubled, fields with a comma or quote are quoted, and no heading line is
    // written.
    EXPECT_EQ(readFile(chosen + QStringLiteral(".CSV")),
              "S1,MATH1,15.03.04,\"87,5\",B,\"Good, \"\"steady\"\"\"\n"
              "S2,MATH1,,,,\n");
}

TEST_F(DataMaintenance, EmailedBackupGoesToTheSupportMailboxWithTheFreshArchive)
{
    testing_support::SmtpSink sink;
    // A port of 0 means the sink did not start, and its errors are printed.
    ASSERT_NE(sink.port(), 0) << sink.errors().toStdString();
    TMail &mail = *AppConfig->Mail;
    mail.HostAddress = sink.host();
    mail.Domain = QStringLiteral("@school.test");
    // With the default sender cleared, the sender is built from the user name and the configured
    // domain.
    mail.DefaultFromEMailAddress.clear();

    // Plays the user: sends once the window shows, and closes a window that is left open.
    bool sent = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (!frmMail || !frmMail->isVisible())
            return;
        if (sent) {
            frmMail->reject();
            return;
        }
        sent = true;
        // The first visible window is sent. If a window shows again after that, the next tick
        // rejects it.
        frmMail->SpeedButton1Click();
    });
    user.start(10);
    EmailDataBackup(dm());
    user.stop();

    EXPECT_TRUE(sent);
    // The mail window is gone once EmailDataBackup returns, and its attachment field is cleared
    // afterwards.
    EXPECT_EQ(frmMail, nullptr);
    EXPECT_TRUE(mail.Attachment.isEmpty());
    const QList<QJsonObject> received = sink.received();
    ASSERT_EQ(received.size(), 1);
    const QJsonObject &message = received.first();
    EXPECT_EQ(testing_support::sortedStrings(message["rcpt_tos"]),
              QStringList({Installation().SupportMailbox}));
    EXPECT_EQ(message["mail_from"].toString(), GetWindowsUserName() + "@school.test");
    EXPECT_EQ(message["headers"].toObject()["Subject"].toString(), "Kestrova data");
    const QJsonArray attachments = message["attachments"].toArray();
    ASSERT_EQ(attachments.size(), 1);
    const QString archivePath = dm().ZipMaster1.ZipFileName;
    EXPECT_EQ(attachments[0].toObject()["filename"].toString(), QFileInfo(archivePath).fileName());
    // The attachment must be, byte for byte, the archive this call just made.
    EXPECT_EQ(QByteArray::fromBase64(attachments[0].toObject()["data"].toString().toLatin1()),
              readFile(archivePath));
}

} // namespace
