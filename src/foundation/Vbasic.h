#pragma once

#include <QString>

// Whether the whole of `s` reads as a decimal number: leading spaces, an optional sign, digits, an
// optional full stop with digits and an optional exponent (E or e, optional sign, digits), with
// nothing after it. The decimal point is a full stop whatever the locale.
bool IsNumeric(const QString &s);
