#include "mainwindow/About.h"

#include "foundation/Installation.h"

#include "ProgramFixture.h"

#include <QAction>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>

namespace {

using AboutBoxTest = ProgramFixture;

TEST_F(AboutBoxTest, ShowsVersionAndBuildAndOpensTheMakersPage)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German));
    TAboutBox about;
    about.FormActivate();
    QLocale::setDefault(previous);
    EXPECT_EQ(about.Version->text(), "Version 5,00");
    EXPECT_EQ(about.lblBuild->text(), "Build 5.000");

    about.Label2Click();
    EXPECT_EQ(shell->opened, QStringList {Installation().MakerHomePage + "?kesqa"});
}

// OK is also the cancel button: Escape ends the box with the OK result, wherever the focus is.
TEST_F(AboutBoxTest, EscapeClosesWithTheOkResult)
{
    TAboutBox about;
    for (QWidget *target :
         {static_cast<QWidget *>(&about), static_cast<QWidget *>(about.OKButton)}) {
        about.setResult(QDialog::Rejected);
        about.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_FALSE(about.isVisible());
        EXPECT_EQ(about.result(), QDialog::Accepted) << target->objectName().toStdString();
    }
}

TEST_F(AboutBoxTest, TheDialogCommandsOfTheMainWindowHaveTheirWork)
{
    // Open Site shows only where the data folder has a site list.
    writeFile(dataDir() + "Sites.Dat", "Sites\r\n");
    form->RefreshControls();
    for (QAction *command : {form->Options1, form->About1, form->OpenSite1})
        EXPECT_TRUE(command->isEnabled()) << command->objectName().toStdString();
}

} // namespace
