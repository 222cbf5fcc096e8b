/*
 * Brings the data folder's tables to their current structures. UpdateDatabase repairs a damaged
 * database, passes each listed file through UpgradeTableIfOld, then gives every upgrade step to
 * RunUpgradeStep, threading one Failed flag through all of them. RunUpgradeStep rereads its
 * table's stored version and applies the matching transition, again and again, until none is left
 * or a hook refuses. ConvertClassQualifications is a transition hook that rewrites the Instructors
 * rows in place.
 */
#include "engine/DBUpdate.h"

#include "engine/ClassClash.h"
#include "engine/DataMod.h"
#include "engine/Tables.h"
#include "engine/UpgradeSteps.h"
#include "foundation/DatabaseRepair.h"
#include "foundation/Include.h"
#include "foundation/VelDBISAM.h"
#include "foundation/VelStrings.h"
#include "platform/db/EngineCode.h"
#include "platform/db/Restructure.h"
#include "platform/db/Schema.h"
#include "platform/errors/Exceptions.h"
#include "platform/ui/DialogService.h"

namespace {

// The tables whose files an older engine format may still hold, tested before the steps run.
const char *const kTestOpened[] = {
    "Classes.DAT",        "Rooms.DAT",          "Instructors.DAT", "Students.DAT",
    "Terms.DAT",          "Buildings.DAT",      "Security.DAT",    "Users.DAT",
    "StudentClasses.DAT", "StudentPreReqs.DAT", "ClassTypes.DAT",
};

const QString kUsersTable = QStringLiteral("Users");

void createUsersTableIfMissing(db::Database &database)
{
    // An older folder may lack Users; it is made from NewUsersTable before readTableDef below
    // reads its stored definition.
    if (!db::tableExists(database, kUsersTable))
        db::createTable(database, engine::NewUsersTable());
}

// One transition in one transaction, with the folder held exclusively from before its hook runs
// until the restructure is committed. False when the hook refused it.
bool applyTransition(TDM &dm, const engine::Transition &transition, db::TableDef def)
{
    // The exclusive hold is declared before the transaction, so it is released after the
    // transaction ends. When the hook refuses, the return leaves the transaction uncommitted.
    db::ExclusiveAccess exclusive(dm.DB);
    db::Transaction transaction(dm.DB);
    if (transition.before && !transition.before(dm))
        return false;
    // `def` is a copy of the stored definition; the transition's changes are applied to it, and
    // the table is then restructured to match.
    engine::ApplyTransition(transition, def);
    db::restructureTable(dm.DB, def.name, def);
    transaction.commit();
    return true;
}

} // namespace

bool RunUpgradeStep(TDM &dm, const engine::UpgradeStep &step, bool Failed)
{
    try {
        // tableOf throws the "table missing" engine error for a step naming no component; the
        // handler below shows its message.
        db::Table &table = *dm.tableOf(step.table);
        table.close();
        if (step.table == kUsersTable)
            createUsersTableIfMissing(dm.DB);
        // Each pass rereads the stored version, so a step can carry a table through several
        // transitions in turn, for example 1.0 to 1.1 and then 1.1 to 1.2. A refused hook ends the
        // loop without setting Failed.
        for (;;) {
            const db::TableDef stored = db::readTableDef(dm.DB, step.table);
            const engine::Transition *transition
                = engine::TransitionFor(step, stored.versionMajor, stored.versionMinor);
            if (!transition || !applyTransition(dm, *transition, stored))
                break;
        }
    } catch (const err::EngineError &e) {
        // Only a table held elsewhere sets Failed, and its message waits for the end of
        // UpdateDatabase. Failed is never cleared here, so once true it stays true.
        if (e.code() == db::EngineCode::InUse)
            Failed = true;
        else
            ui::dialogs().showMessage(e.message());
    } catch (const err::KesError &e) {
        ui::dialogs().showMessage(e.message());
    } catch (const std::exception &e) {
        ui::dialogs().showMessage(QString::fromLocal8Bit(e.what()));
    }
    return Failed;
}

void UpdateDatabase(TDM &dm)
{
    // Damage is mended once, before the steps: each step would otherwise meet it on its own.
    if (dm.DB.damageCode() != 0)
        RepairDamagedDatabase(dm.DB);
    {
        db::Table probe(dm.DB);
        for (const char *name : kTestOpened) {
            probe.setTableName(QString::fromLatin1(name));
            UpgradeTableIfOld(probe);
        }
    }
    // Each step gets the result of the steps before it, so one table in use does not stop the
    // rest.
    bool Failed = false;
    for (const engine::UpgradeStep &step : engine::UpgradeSteps())
        Failed = RunUpgradeStep(dm, step, Failed);
    if (Failed)
        ui::dialogs().showMessage(
            TranslateText(QStringLiteral("Database Update Failed. This new version requires "
                                         "database updates. Make sure no one else is using the "
                                         "software and restart.")));
}

void ConvertClassQualifications(TDM &dm)
{
    db::Table &instructors = dm.tblInstructors;
    OpenTable(instructors);
    instructors.first();
    // Every row is edited and posted, even when its list does not change.
    while (!instructors.eof()) {
        db::Field qualifications = instructors.fieldByName(QStringLiteral("ClassQualifications"));
        QString result;
        // Each listed section is mapped to its class type. A type already in `result` is not added
        // again, so two sections of one type leave that type once.
        for (const QString &item : engine::splitCommaText(qualifications.asString())) {
            const QString type = dm.GetClassType(item);
            if (!result.contains(type))
                result = JoinWithSeparator(result, QStringLiteral(","), type);
        }
        instructors.edit();
        qualifications.setAsString(result);
        instructors.post();
        instructors.next();
    }
    // Buffers are flushed before the component is closed.
    instructors.flushBuffers();
    instructors.close();
}
