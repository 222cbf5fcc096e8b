#pragma once

#include <QString>

// The folders the program works with. Each comes back with a trailing "/".
namespace os {

// The user's application-data folder: the XDG config home (~/.config unless XDG_CONFIG_HOME says
// otherwise). Empty when it cannot be determined.
QString appDataDir();

// The folder of the running program's own file (AppDir).
QString programDir();

// The user's temporary folder.
QString tempDir();

// `path` with a trailing "/" added when it lacks one; empty stays empty.
QString withTrailingSlash(const QString &path);

} // namespace os
