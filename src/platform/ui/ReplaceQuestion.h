#pragma once

#include <QString>
#include <QStringList>

namespace ui {

// Asks before files are replaced that the save dialog did not ask about. The dialog asks before
// replacing the file the user named (`chosen`); a name that gets its extension only afterwards,
// or the further files of a series, are other files. True when none of `paths` but `chosen`
// exists or the user answers Yes; false, with every file kept, when the user answers No.
bool mayReplace(const QString &chosen, const QStringList &paths);

} // namespace ui
