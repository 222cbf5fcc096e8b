#pragma once

#include "platform/report/Template.h"

#include <QString>

// Whether a text of the designer's page prints whole, so the canvas can mark one that the
// paper would cut.
namespace report {

// Why `object` on `band` would be cut on paper; empty when it prints whole. A text that grows
// with its value is never cut; a fixed one is cut when its written text (its expressions left
// out, since their values are known only when the report runs) would be cut as pages paint it,
// and on a data band whenever it prints a value, which may be longer than the box.
QString cutReason(const Band &band, const ReportObject &object);

} // namespace report
