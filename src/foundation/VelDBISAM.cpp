/*
 * Opens database tables and recovers from engine errors. OpenTable tries once. For a damage code
 * it repairs the whole database and reports lost rows, and for an old format it upgrades the
 * database; either way it then opens the table again. Any other error is shown in an error box.
 */
#include "foundation/VelDBISAM.h"

#include "foundation/DatabaseRepair.h"
#include "platform/db/Database.h"
#include "platform/db/EngineCode.h"
#include "platform/db/Repair.h"
#include "platform/db/Table.h"
#include "platform/errors/Exceptions.h"
#include "platform/ui/DialogService.h"

#include <QDir>

#include <algorithm>
#include <array>

namespace {

bool isRepairCode(int code)
{
    // These are the engine codes treated as file damage that the repair routine can handle.
    static constexpr std::array codes {
        db::EndOfBlob,        db::HeaderCorrupt,     db::FileCorrupt,
        db::MemoCorrupt,      db::IndexCorrupt,      db::ReadError,
        db::WriteError,       db::InvalidBlobOffset, db::InvalidIndexDescription,
        db::InvalidBlobLength};
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

void showError(const QString &message)
{
    ui::dialogs().messageBox(message, QStringLiteral("Error"), ui::Icon::Error, ui::Buttons::Ok);
}

QString repairText(const db::RepairReport &report)
{
    QStringList lines {QStringLiteral("The database was damaged and has been repaired. The "
                                      "damaged file was kept as \"%1\".")
                           .arg(QDir::toNativeSeparators(report.originalCopy))};
    for (const db::TableRows &rows : report.tables) {
        // A negative "before" count means the repair could not count the original rows. A table
        // with before 10 and after 7 is reported as "3 of 10 rows lost"; tables with no loss add
        // no line.
        if (rows.before < 0)
            lines << QStringLiteral("%1: %2 rows kept; how many were lost is not known.")
                         .arg(rows.table)
                         .arg(rows.after);
        else if (rows.after < rows.before)
            lines << QStringLiteral("%1: %2 of %3 rows lost.")
                         .arg(rows.table)
                         .arg(rows.before - rows.after)
                         .arg(rows.before);
    }
    if (lines.size() == 1)
        lines << QStringLiteral("No rows were lost.");
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void RepairDamagedDatabase(db::Database &database)
{
    db::repairDatabase(database);
    // The report is read right after the repair and before optimize. An empty originalCopy means
    // no damaged file was kept, and then no message is shown.
    const db::RepairReport report = db::lastRepair(database);
    database.optimize();
    if (!report.originalCopy.isEmpty())
        ui::dialogs().showMessage(repairText(report));
}

void OpenTable(db::Table &table)
{
    try {
        table.open();
        return;
    } catch (const err::EngineError &e) {
        if (isRepairCode(e.code())) {
            RepairDamagedDatabase(table.database());
        } else if (e.code() == db::OldVersion) {
            table.database().upgradeFormat();
        } else {
            showError(e.message());
            return;
        }
    } catch (const err::KesError &e) {
        showError(e.message());
        return;
    } catch (const std::exception &e) {
        showError(QString::fromLocal8Bit(e.what()));
        return;
    }
    // The second open runs outside the try, so an error after repair or upgrade propagates to the
    // caller instead of being shown here.
    table.open();
}

void UpgradeTableIfOld(db::Table &table)
{
    // Opening and closing at once is only a probe: the table is left closed either way, and only
    // an old-format error leads to an upgrade.
    try {
        table.open();
        table.close();
    } catch (const err::EngineError &e) {
        if (e.code() == db::OldVersion)
            table.database().upgradeFormat();
    } catch (const std::exception &) {
        // Any other failure is left for the later steps of the upgrade to meet.
    }
}
