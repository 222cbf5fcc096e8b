#include "foundation/VelDBISAM.h"

#include "platform/db/Database.h"
#include "platform/db/EngineCode.h"
#include "platform/db/Repair.h"
#include "platform/db/Table.h"
#include "platform/errors/Exceptions.h"
#include "platform/ui/DialogService.h"

#include <algorithm>
#include <array>

namespace {

bool isRepairCode(int code)
{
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

} // namespace

void OpenTable(db::Table &table)
{
    try {
        table.open();
        return;
    } catch (const err::EngineError &e) {
        if (isRepairCode(e.code())) {
            db::repairDatabase(table.database());
            table.database().optimize();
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
    table.open();
}

void UpgradeTableIfOld(db::Table &table)
{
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
