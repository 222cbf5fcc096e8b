#pragma once

#include "platform/db/Schema.h"

#include <QString>

#include <functional>
#include <vector>

class TDM;

// The stepwise upgrade of a data folder's tables as data: one step per table, each a list of
// transitions from one structure version to the next. The fields and indexes that a transition
// adds are taken by name from the current structures (Tables.h), so a size or type is declared
// once; only what differs on the way (a field that a later version drops, an index that a later
// version widens) is spelled out here.
namespace engine {

struct StructureChange
{
    enum class Kind {
        RenameField, // field at `position` := `name`
        ResizeField, // field at `position`: size := `size`
        RequireField, // field at `position`: required, default value := `text`
        InsertField, // current field `name` at `position`
        AppendField, // current field `name` after the last one
        DeleteField, // field `name`
        SetIndexFields, // index `name` ("" = primary): fields := `text`
        AddIndex, // current index `name`, or on `text` when it is not empty
        DeleteIndex, // index `name`
    };
    Kind kind;
    int position = -1;
    QString name;
    QString text;
    int size = 0;
};

// A hook that runs inside the transition's transaction before its structure changes; false
// leaves the transition undone (the transaction is rolled back) and ends the step.
using TransitionHook = std::function<bool(TDM &dm)>;

struct Transition
{
    int fromMinor = 0; // from version 1.fromMinor to 1.(fromMinor + 1)
    // The first transition of some tables also takes a major version below 1 with that minor.
    bool acceptsOlderMajor = false;
    std::vector<StructureChange> changes;
    TransitionHook before;
};

struct UpgradeStep
{
    const char *name; // the step's routine name, as a reader of the upgrade log would look for it
    QString table;
    std::vector<Transition> transitions;
};

// The thirteen steps in the order they must run: StudentClasses comes before Students, whose
// migration writes StudentClasses rows by the field name that the StudentClasses step gives.
const std::vector<UpgradeStep> &UpgradeSteps();

// The transition of `step` that applies to a table at version major.minor, or nullptr.
const Transition *TransitionFor(const UpgradeStep &step, int major, int minor);

// Applies the transition's changes to `def` (the table's stored structure) and sets its version.
void ApplyTransition(const Transition &transition, db::TableDef &def);

// The structure in which the program creates a missing Users table: the current one at 1.4,
// before the transition that adds "LastInLastOut".
db::TableDef NewUsersTable();

} // namespace engine
