#pragma once

#include <QString>

namespace os {

// Moves the file `source` to `dest`, replacing a file `dest`. Across file systems the file is
// copied (dest is replaced in one step, keeping source's permissions) and source then removed.
// False when the move failed; dest is then unchanged, except that a copy whose source could
// not be removed afterwards stays in place.
bool moveFileReplace(const QString &source, const QString &dest);

} // namespace os
