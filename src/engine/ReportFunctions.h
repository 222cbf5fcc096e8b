#pragma once

#include <QString>

// The functions the program offers to report templates. Grid reports read the cells of the
// in-memory Schedule table, each the cell's colour number, a TAB and the cell's text.

// The colour number before the first TAB; throws err::ConversionError when it is not an integer.
int CellColor(const QString &sCell);
// The text after the first TAB, trimmed.
QString CellValue(const QString &sCell);
// The integer quotient truncated toward zero; throws err::ConversionError for a zero divisor.
int DIV(int iVall1, int iVal2);
