#pragma once

#include <QString>

// A view filter condition on Classes that runs for hours: it counts the rows of a twenty-way
// cross join of the classes.
inline const QString kRunawayCondition = QStringLiteral(
    "(SELECT count(*) FROM Classes a, Classes b, Classes c, Classes d, Classes e, Classes f, "
    "Classes g, Classes h, Classes i, Classes j, Classes k, Classes l, Classes m, Classes n, "
    "Classes o, Classes p, Classes q, Classes r, Classes s, Classes t) > 0");
