#pragma once

#include "platform/report/Template.h"

#include <QString>

// Whether a text of the designer's page prints whole, so the canvas can mark one that the
// paper would cut.
namespace report {

// Why `object` on `band` would be cut on paper, showing `shown` (its text as the canvas shows
// it); empty when it prints whole. A text that grows with its value is never cut; a fixed one
// is cut when its text needs more room than its box, and on a data band whenever it prints a
// value, which may be longer than the box.
QString cutReason(const Band &band, const ReportObject &object, const QString &shown);

} // namespace report
