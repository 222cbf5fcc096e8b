// The main window's view filter command and its student search, whose matches Find Next then
// shows one after the other in the planner.
#include "mainwindow/fMain.h"

#include "mainwindow/fFind.h"
#include "mainwindow/fSchedFilter.h"

void TForm1::Filters1Click()
{
    {
        TfrmSchedFilter dialog(this);
        dialog.exec();
    }
    // Also after Cancel: the dialog keeps a changed date-filter kind whichever way it closed.
    RefreshSchedule();
}

void TForm1::FindStudent1Click()
{
    TfrmFind dialog(this);
    if (dialog.exec() == QDialog::Accepted)
        FindNext1Click();
}
