/*
 * Guards report output by confirming that a default printer exists, and warns the user in an error
 * box when none does.
 */
#include "foundation/VelPrint.h"

#include "platform/os/Printers.h"
#include "platform/ui/DialogService.h"

bool CheckDefaultPrinter()
{
    if (!os::defaultPrinterName().isEmpty())
        return true;
    ui::dialogs().messageBox(QStringLiteral("You do not have a default printer defined.\n\n"
                                            "Please select a printer before running a report."),
                             QStringLiteral("Error"), ui::Icon::Error, ui::Buttons::Ok);
    return false;
}
