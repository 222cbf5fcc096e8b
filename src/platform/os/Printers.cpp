/*
 * Answers the default printer name from an installed function when one is set, and from Qt's print
 * system otherwise. The function is kept in a function-local static.
 */
#include "platform/os/Printers.h"

#include <QPrinterInfo>

namespace os {

namespace {

std::function<QString()> &printerSource()
{
    static std::function<QString()> source;
    return source;
}

} // namespace

QString defaultPrinterName()
{
    if (const auto &source = printerSource())
        return source();
    return QPrinterInfo::defaultPrinterName();
}

void setDefaultPrinterSource(std::function<QString()> source)
{
    printerSource() = std::move(source);
}

} // namespace os
