#pragma once

class TDM;

namespace engine {
struct UpgradeStep;
}

// Brings the tables of the data module's connected database to their current structures: runs
// every upgrade step (UpgradeSteps.h), creating a missing Users table on the way. A table that
// another copy of the program holds cannot be restructured; the steps go on with the others and
// one message at the end asks the user to make sure no one else is using the program. A damaged
// database is repaired first, telling the user what was lost; damage beyond repair passes to the
// caller.
void UpdateDatabase(TDM &dm);

// Runs one step: carries its table from its stored version through every later transition. Each
// transition is one transaction that holds the data folder exclusively, so a refused or failed
// restructure leaves the table, and any rows its hook converted, as they were. The result is
// Failed, set when the table was in use elsewhere; any other error shows its message.
bool RunUpgradeStep(TDM &dm, const engine::UpgradeStep &step, bool Failed);

// Turns the instructors' qualification lists from class sections into class types (the hook of
// the Instructors 1.1 -> 1.2 transition).
void ConvertClassQualifications(TDM &dm);
