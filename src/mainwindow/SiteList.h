#pragma once

#include <QString>

namespace widgets {
class ScheduleGridModel;
}

// The site list of the data folder in force ("Sites.Dat") as the options dialog's site editor
// shows it: row 0 the header, then one row per site with its name and folder. The file holds one
// line per grid row, each cell followed by a TAB, lines ending in CR LF; nothing is quoted.

// The site list file of the data folder in force.
QString SiteListPath();

// Fills the two-column grid from the site list: each line split at its TABs into the cells of
// one row, rows added as needed. Without a site list only the header cells are set, to the
// translations of "Site" and "Network Path".
void LoadSiteGrid(widgets::ScheduleGridModel &grid);

// Saves the grid as the site list of the data folder in force: every folder cell that is not
// empty is given its trailing separator first; then every listed folder that does not exist yet
// is made a data folder from the starter archive. A folder that cannot be created is skipped
// without a word; a failed write or unpack shows the "Write error" box and the rest goes on.
void SaveSiteGrid(widgets::ScheduleGridModel &grid);

// The starter archive of new data folders in the program folder.
QString StarterArchivePath();

// Creates `folder` with its missing parents and unpacks the starter archive into it through the
// data module's zip component, then gives it a security file (security off) and a copy of the
// site list in force. False, with nothing unpacked, when the folder cannot be created; a failed
// unpack or copy raises err::FileCreateError.
bool PrepareNewDataFolder(const QString &folder);
