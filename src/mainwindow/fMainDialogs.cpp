// The main window's commands that open the options dialog, the site dialog and the about box.
#include "mainwindow/fMain.h"

#include "mainwindow/About.h"
#include "mainwindow/fConfig.h"
#include "mainwindow/fSite.h"

#include <memory>

void TForm1::Options1Click()
{
    auto dialog = std::make_unique<TfrmConfig>(this);
    dialog->exec();
}

void TForm1::OpenSite1Click()
{
    {
        auto dialog = std::make_unique<TfrmSite>(this);
        dialog->exec();
    }
    RefreshGrid();
}

void TForm1::About1Click()
{
    auto dialog = std::make_unique<TAboutBox>(this);
    dialog->exec();
}
