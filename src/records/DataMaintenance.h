#pragma once

#include <QDateTime>
#include <QString>

class TDM;

namespace db {
class DataSet;
class Table;
} // namespace db

// The data manager's care of the data folder as a whole: the backup archive, its e-mailing to
// the support mailbox, the re-index of the data and the CSV export of a table. The data
// manager's commands (TfrmTables) call these with the window's own checks done.

// The result of MakeDataBackup when nothing was attempted; the user has been told why.
inline constexpr int kBackupNotAttempted = 666;

// The archive's file name for a local time: "yyyy-MM-dd_hh-nn-ss.zip", hours 00 to 23.
QString BackupArchiveName(const QDateTime &time);

// Writes the backup archive of the data folder into its folder "Backup" (made when missing): a
// consistent snapshot of the database as "Kesdat.db", taken while other copies of the program
// go on working, and the shared settings file "Kestrova.Ini", under their bare names. A window
// shows the progress and can cancel, which leaves no new archive. The data module's zip
// component then names the archive. Returns 0 when written, kBackupNotAttempted when the backup
// folder cannot be used (already reported), else the zip component's error code.
int MakeDataBackup(TDM &dm, const QDateTime &time = QDateTime::currentDateTime());

// Backup Data: makes the archive and reports the outcome.
void BackupData(TDM &dm);

// Email Data Backup: makes a fresh archive and opens the mail window on a message to the
// support mailbox with the archive attached. A backup that failed is reported and nothing is
// mailed, so an older archive never goes out in place of the fresh one.
void EmailDataBackup(TDM &dm);

// Re-index Table: checks and rebuilds the indexes of the data and rewrites the database
// compactly; both need the data folder to themselves. `table` is closed meanwhile and opened
// again however the work ends. The outcome is reported to the user.
void ReindexTable(TDM &dm, db::Table &table);

// Export to CSV: asks for the file (suggesting `suggestedName` in the data folder) and writes
// every row of `set` comma-separated, no header line, every field in field order, dates, times
// and decimals in the user's regional forms; card numbers, card security codes and password
// hashes as the data manager's grid shows them.
void ExportToCsv(db::DataSet &set, const QString &suggestedName);
