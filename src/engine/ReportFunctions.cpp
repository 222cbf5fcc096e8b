/*
 * Reads the colour number and text out of the cells that grid reports pass to template functions,
 * and divides integers for templates, raising err::ConversionError on input it cannot use.
 */
#include "engine/ReportFunctions.h"

#include "foundation/VelStrings.h"
#include "platform/errors/Exceptions.h"

int CellColor(const QString &sCell)
{
    const QString number = GetCsvField(sCell, QLatin1Char('\t'), 0);
    bool ok = false;
    // A colour field such as "x", or an empty one, leaves ok false.
    const int color = number.toInt(&ok);
    if (!ok)
        throw err::ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(number));
    return color;
}

QString CellValue(const QString &sCell)
{
    return GetCsvField(sCell, QLatin1Char('\t'), 1);
}

int DIV(int iVall1, int iVal2)
{
    if (iVal2 == 0)
        throw err::ConversionError(QStringLiteral("Division by zero"));
    // The one quotient that does not fit (the smallest integer divided by -1) wraps around.
    if (iVal2 == -1)
        return static_cast<int>(0u - static_cast<unsigned>(iVall1));
    return iVall1 / iVal2;
}
