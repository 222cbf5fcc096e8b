#include "records/RecordsCommands.h"

#include "mainwindow/Kestrova.h"
#include "mainwindow/fMain.h"
#include "records/fTables.h"

namespace {

void DataManager1Click()
{
    // The dispatch has told an ordinary user why; a call from elsewhere does nothing for them.
    if (OrdinaryUser())
        return;
    TfrmTables frmTables;
    frmTables.exec();
}

} // namespace

void RegisterRecordsCommands()
{
    AddMainWindowSetup(AttachRecordsCommands);
}

void AttachRecordsCommands(TForm1 &form)
{
    form.SetCommandHandler(form.DataManager1, DataManager1Click);
}
