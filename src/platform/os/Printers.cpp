#include "platform/os/Printers.h"

#include <QPrinterInfo>

namespace os {

QString defaultPrinterName()
{
    return QPrinterInfo::defaultPrinterName();
}

} // namespace os
