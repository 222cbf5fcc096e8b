#pragma once

#include <QString>

namespace os {

// Creates a new empty file named `prefix` + a unique part + `suffix` in the temporary folder and
// returns its full path. The name is reserved by creating the file exclusively, so two callers
// (in this or another program) never get the same name; nothing is created when it fails, and
// the result is then empty.
QString reserveTempFile(const QString &prefix, const QString &suffix);

} // namespace os
