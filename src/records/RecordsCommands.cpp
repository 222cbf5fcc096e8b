#include "records/RecordsCommands.h"

#include "foundation/Config.h"
#include "mainwindow/Kestrova.h"
#include "mainwindow/fMain.h"
#include "records/fAccountsReceivable.h"
#include "records/fGradeBook.h"
#include "records/fRep.h"
#include "records/fRoster.h"
#include "records/fTables.h"

#include <QScopeGuard>

namespace {

void DataManager1Click()
{
    // The dispatch has told an ordinary user why; a call from elsewhere does nothing for them.
    if (OrdinaryUser())
        return;
    TfrmTables frmTables(Form1);
    frmTables.exec();
}

void Reports1Click()
{
    TfrmRep frmRep(Form1);
    frmRep.exec();
}

void Roster1Click()
{
    TfrmRoster frmRoster(Form1);
    frmRoster.exec();
}

void StudentGradebook1Click()
{
    TfrmGradeBook frmGradeBook(Form1);
    frmGradeBook.exec();
}

void AccountsReceivable1Click()
{
    // As with the data manager: the dispatch has refused read-only users with its message.
    if (OrdinaryUser() && AppConfig->UsersReadOnly)
        return;
    TfrmAccountsReceivable window(Form1);
    frmAccountsReceivable = &window;
    const auto shown = qScopeGuard([] { frmAccountsReceivable = nullptr; });
    window.exec();
}

} // namespace

void RegisterRecordsCommands()
{
    AddMainWindowSetup(AttachRecordsCommands);
}

void AttachRecordsCommands(TForm1 &form)
{
    form.SetCommandHandler(form.DataManager1, DataManager1Click);
    form.SetCommandHandler(form.Reports1, Reports1Click);
    form.SetCommandHandler(form.Roster1, Roster1Click);
    form.SetCommandHandler(form.StudentGradebook1, StudentGradebook1Click);
    form.SetCommandHandler(form.AccountsReceivable1, AccountsReceivable1Click);
}
