/*
 * List picker dialog whose list, also held as lbSelections, LoadClassTypes fills with class types
 * from DM; translation is applied on construction, and frmSelector starts null.
 */
#include "records/fSelector.h"

#include "engine/DataMod.h"
#include "foundation/Config.h"
#include "foundation/Lang.h"

#include <QListWidget>

TfrmSelector *frmSelector = nullptr;

TfrmSelector::TfrmSelector(QWidget *parent)
    : ListPickerDialog("frmSelector", "Selector", "lbSelections", false, parent)
{
    lbSelections = List;
    ApplyLanguage(*Language1, AppDir, AppConfig->Language);
}

void TfrmSelector::LoadClassTypes()
{
    QStringList types;
    DM->FillClassTypeList(types);
    lbSelections->addItems(types);
}
