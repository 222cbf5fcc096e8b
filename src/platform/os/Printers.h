#pragma once

#include <QString>

#include <functional>

namespace os {

// The name of the system's default printer; empty when none is set up.
QString defaultPrinterName();

// Makes defaultPrinterName() answer from `source` (tests have no print system); an empty
// function gives the system's answer again.
void setDefaultPrinterSource(std::function<QString()> source);

} // namespace os
