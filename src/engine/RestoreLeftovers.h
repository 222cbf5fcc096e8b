#pragma once

class TDM;

// Removes the unpacking folders ("Restore-" and six characters) that restores killed before
// they ended left in the data folder, when no other copy of the program is connected to it (one
// that is could be unpacking into such a folder). Defined with the restore.
void RemoveRestoreLeftovers(TDM &dm);
