/*
 * Fills the shared list picker with seven day abbreviations, Sunday first at index 0, then
 * translates the window's texts into the configured language.
 */
#include "records/fDaySelect.h"

#include "foundation/Config.h"
#include "foundation/Lang.h"

#include <QListWidget>

TfrmDaySelect::TfrmDaySelect(QWidget *parent)
    : ListPickerDialog("frmDaySelect", "Day select", "lboxDays", true, parent)
{
    lboxDays = List;
    lboxDays->addItems({QStringLiteral("Su"), QStringLiteral("Mo"), QStringLiteral("Tu"),
                        QStringLiteral("We"), QStringLiteral("Th"), QStringLiteral("Fr"),
                        QStringLiteral("Sa")});
    ApplyLanguage(*Language1, AppDir, AppConfig->Language);
}
