#pragma once

#include <QString>

namespace os {

// The name of the system's default printer; empty when none is set up.
QString defaultPrinterName();

} // namespace os
