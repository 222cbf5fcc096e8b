/*
 * Tests the main window as start-up builds it through the fixture. They cover default entity
 * words, the language menu and translation, creation settings, optional menu items, command guards
 * for administrators and ordinary users, closing, and help routing. The help service and the
 * desktop shell are replaced by recorders, so help pages and opened URLs are compared as lists of
 * strings. The last tests use the real help service on the program's help resources.
 */
#include "mainwindow/fMain.h"

#include "foundation/Config.h"
#include "platform/ui/QtHelpService.h"
#include "platform/widgets/PlannerWidget.h"
#include "platform/widgets/StringGridWidget.h"

#include "MainWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

#include <algorithm>

namespace {

class MainWindowTest : public MainWindowFixture
{
protected:
    QString sharedSettings() const
    {
        // Reads the data folder's shared settings file as text, to check what the window wrote.
        return QString::fromUtf8(readFile(dataDir() + ConfigFileName));
    }
};

TEST_F(MainWindowTest, EmptyEntityWordsGetDefaultsAndAreSavedOnlyWhenAllWereEmpty)
{
    struct Case
    {
        bool allEmpty;
        bool saved;
    };
    for (const Case c : {Case {true, true}, Case {false, false}}) {
        // The shared settings file is reset on each pass, so a save from the first case cannot
        // show up in the second.
        writeFile(dataDir() + ConfigFileName, "[Options]\r\n");
        loadSettings();
        AppConfig->StudentTerm.clear();
        AppConfig->RoomTerm.clear();
        if (c.allEmpty) {
            AppConfig->ClassTerm.clear();
            AppConfig->InstructorTerm.clear();
            AppConfig->TermTerm.clear();
        } else {
            AppConfig->ClassTerm = QStringLiteral("Course");
        }
        createMainWindow();
        EXPECT_EQ(AppConfig->StudentTerm, "Student");
        EXPECT_EQ(AppConfig->RoomTerm, "Room");
        // The missing words are filled in both cases. They are written out only when all five were
        // empty; keeping ClassTerm as "Course" stops the save.
        EXPECT_EQ(sharedSettings().contains("StudentTerm=Student"), c.saved) << c.allEmpty;
    }
}

TEST_F(MainWindowTest, LanguageMenuListsTheLanguageFilesAndSwitchingSavesTheName)
{
    writeFile(
        appDir() + "Deutsch.lng",
        "[Translations]\r\nForm1.btnFind.Hint=Schüler suchen\r\nForm1.File1.Caption=&Datei\r\n");
    // Every .lng file appears under its base name, "English" is added, and notes.txt is ignored.
    writeFile(appDir() + "Français.lng", "[Translations]\r\n");
    writeFile(appDir() + "Polski.lng", "[Translations]\r\n");
    writeFile(appDir() + "notes.txt", "");
    loadSettings();
    createMainWindow();

    QStringList captions;
    for (QAction *item : form->Language2->actions())
        captions << item->text();
    captions.sort();
    EXPECT_EQ(captions, QStringList({"Deutsch", "English", "Français", "Polski"}));
    EXPECT_EQ(form->btnFind->toolTip(), "Find student");

    QAction *deutsch = form->Language2->actions().at(
        int(std::find_if(form->Language2->actions().cbegin(), form->Language2->actions().cend(),
                         [](QAction *a) { return a->text() == "Deutsch"; })
            - form->Language2->actions().cbegin()));
    // An ampersand is added to the caption, and the name saved afterwards is still the plain
    // "Deutsch".
    deutsch->setText(QStringLiteral("&Deutsch"));
    deutsch->trigger();
    EXPECT_EQ(AppConfig->Language, "Deutsch");
    EXPECT_TRUE(sharedSettings().contains("Language=Deutsch"));
    // Switching applies the file's entries at once, both to tooltips and to menu titles.
    EXPECT_EQ(form->btnFind->toolTip(), QString::fromUtf8("Schüler suchen"));
    EXPECT_EQ(form->File1->title(), "&Datei");
}

TEST_F(MainWindowTest, ConfiguredLanguageTranslatesTheWindowAtCreation)
{
    writeFile(appDir() + "Deutsch.lng",
              "[Translations]\r\nForm1.Caption=Stundenplan\r\nForm1.tbnHelp.Hint=Hilfe\r\n");
    // A language named in the shared settings is applied as the window is created.
    writeFile(dataDir() + ConfigFileName, "[Options]\r\nLanguage=Deutsch\r\n");
    loadSettings();
    createMainWindow();
    EXPECT_EQ(form->windowTitle(), "Stundenplan");
    EXPECT_EQ(form->tbnHelp->toolTip(), "Hilfe");
}

TEST_F(MainWindowTest, CreationSetsUpTheTimeGridAndTheExportDialog)
{
    loadSettings();
    createMainWindow();
    // The expected time-column width is 102.
    EXPECT_EQ(form->TimeColumnsWidth, 102);
    // The export dialog starts in the data folder with "schedule.csv" as its file name.
    EXPECT_EQ(form->SaveDialog1.InitialDir, dataDir());
    EXPECT_EQ(form->SaveDialog1.FileName, dataDir() + "schedule.csv");
    EXPECT_FALSE(form->DailySchedule1->isVisible());
    EXPECT_EQ(form->Planner1->defaultItem().popupMenu(), form->PopupMenu1);
}

TEST_F(MainWindowTest, RefreshShowsSitesAndTheSecondaryHelpFromTheSettings)
{
    loadSettings();
    createMainWindow();
    form->RefreshControls();
    // Without Sites.Dat and a secondary help file, the site items, the separator N7 and both help
    // items are hidden.
    EXPECT_FALSE(form->OpenSite1->isVisible());
    EXPECT_FALSE(form->N7->isVisible());
    EXPECT_FALSE(form->Secondary1->isVisible());
    EXPECT_FALSE(form->OtherVelmoraSoftware1->isVisible());

    writeFile(dataDir() + "Sites.Dat", "Sites\r\n");
    AppConfig->SecHelpFile = dataDir() + "extra.pdf";
    AppConfig->MinRowHeight = 33;
    form->RefreshControls();
    EXPECT_TRUE(form->OpenSite1->isVisible());
    EXPECT_TRUE(form->N7->isVisible());
    EXPECT_TRUE(form->Secondary1->isVisible());
    // Secondary1's caption is the help file's path until a description is set, and the description
    // then replaces it.
    EXPECT_EQ(form->Secondary1->text(), dataDir() + "extra.pdf");
    // Refreshing also applies the minimum row height to the grid.
    EXPECT_EQ(form->StringAlignGrid1->grid().defaultRowHeight(), 33);

    AppConfig->SecHelpDesc = QStringLiteral("School rules");
    form->RefreshControls();
    EXPECT_EQ(form->Secondary1->text(), "School rules");
}

TEST_F(MainWindowTest, AdministratorCommandsRefuseOrdinaryUsersInsideTheCommand)
{
    // Security is on and the user is not an administrator.
    loadSettings(true);
    createMainWindow();
    int runs = 0;
    EXPECT_FALSE(form->DataManager1->isEnabled()) << "no work attached yet";
    form->RunCommand(form->DataManager1);
    // A command with no work attached is disabled, and running it shows nothing.
    EXPECT_TRUE(dialogs->texts().isEmpty());

    form->SetCommandHandler(form->DataManager1, [&] { ++runs; });
    EXPECT_TRUE(form->DataManager1->isEnabled());
    EXPECT_TRUE(form->btnData->isEnabled());

    form->btnData->click();
    form->DataManager1->trigger();
    EXPECT_EQ(runs, 0);
    // Both the toolbar button and the menu command are refused inside the command, with one
    // message each.
    EXPECT_EQ(dialogs->texts(), QStringList(2, "Only Administrators may use the data manager."));

    AppConfig->IsAdmin = true;
    form->btnData->click();
    EXPECT_EQ(runs, 1);

    // Disabling the button leaves the menu command enabled.
    form->SetItemEnabled(form->btnData, false);
    EXPECT_FALSE(form->btnData->isEnabled());
    EXPECT_TRUE(form->DataManager1->isEnabled());
}

TEST_F(MainWindowTest, UserCommandGuardsFollowTheLoginAndTheReadOnlyOption)
{
    loadSettings(true);
    createMainWindow();
    int runs = 0;
    const QList<QAction *> commands
        = {form->AddClasses1, form->AccountsReceivable1, form->FindStudent1};
    for (QAction *command : commands)
        form->SetCommandHandler(command, [&] { ++runs; });
    const QString enrol = "Only Administrators may edit class enrollment.";
    const QString accounts = "Only Administrators may edit accounts receivable.";
    const QString search = "Only Administrators may search for Students.";
    struct Case
    {
        bool security;
        bool admin;
        bool readOnly;
        int runs;
        QStringList messages;
    };
    // Secure and not read-only: enrollment and accounts run while search is refused, giving 2 runs
    // and 1 message. Read-only refuses all three. An administrator, or security being off, runs
    // all three even when read-only is set.
    const Case cases[] = {
        {true, false, false, 2, {search}},
        {true, false, true, 0, {enrol, accounts, search}},
        {true, true, true, 3, {}},
        {false, false, true, 3, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.security << c.admin << c.readOnly);
        Secure->Enabled = c.security;
        AppConfig->IsAdmin = c.admin;
        AppConfig->UsersReadOnly = c.readOnly;
        runs = 0;
        dialogs->clear();
        for (QAction *command : commands)
            form->RunCommand(command);
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(dialogs->texts(), c.messages);
    }
}

TEST_F(MainWindowTest, ClosingWritesThePathsAndDeletesTheTemporaryPages)
{
    QTemporaryDir temp;
    const QByteArray savedTemp = qgetenv("TMPDIR");
    // QDir::tempPath follows TMPDIR on Unix, so the window's clean-up works in this folder. The
    // variable is restored before the checks.
    qputenv("TMPDIR", temp.path().toUtf8());
    for (const char *name : {"_QV1.html", "_QVab.html", "_QV1.csv", "keep.html"})
        writeFile(temp.filePath(QString::fromLatin1(name)), "x");
    loadSettings();
    createMainWindow();
    AppConfig->StartingTip = 7;
    bool closed = false;
    QObject::connect(form, &TForm1::Closed, [&] { closed = true; });
    form->Exit1->trigger();
    qputenv("TMPDIR", savedTemp);

    EXPECT_TRUE(closed);
    // Closing writes StartingTip to the per-user settings file.
    EXPECT_TRUE(QString::fromUtf8(readFile(AppConfig->IniPath)).contains("StartingTip=7"));
    QStringList left = QDir(temp.path()).entryList(QDir::Files);
    left.sort();
    // Only the .html files starting with "_QV" are deleted. The .csv file and keep.html stay.
    EXPECT_EQ(left, QStringList({"_QV1.csv", "keep.html"}));
}

TEST_F(MainWindowTest, HelpCommandsGoToTheHelpAndTheDesktop)
{
    loadSettings();
    createMainWindow();
    form->Index1->trigger();
    form->tbnHelp->click();
    form->CommonQuestions1->trigger();
    form->Search1->trigger();
    // Index, the help button and Search each show the index, while Common Questions asks for
    // context 220.
    EXPECT_EQ(help->shown, QStringList({"index", "index", "220", "index"}));

    AppConfig->SecHelpFile = dataDir() + "missing.pdf";
    // A missing secondary help file opens nothing; the existing one opens its file URL.
    form->Secondary1Click();
    writeFile(dataDir() + "rules.pdf", "%PDF");
    AppConfig->SecHelpFile = dataDir() + "rules.pdf";
    form->Secondary1Click();
    EXPECT_EQ(shell->opened,
              QStringList({QUrl::fromLocalFile(dataDir() + "rules.pdf").toString()}));

    shell->opened.clear();
    // Feedback first asks for confirmation. "No" opens nothing and "Yes" opens one mailto URL.
    dialogs->answer(ui::Answer::No);
    form->EmailFeedback1->trigger();
    EXPECT_TRUE(shell->opened.isEmpty());
    dialogs->answer(ui::Answer::Yes);
    form->EmailFeedback1->trigger();
    ASSERT_EQ(shell->opened.size(), 1);
    EXPECT_TRUE(shell->opened[0].startsWith("mailto:support@velmora.example?subject=Kestrova"))
        << shell->opened[0].toStdString();
    // Both questions are captioned "Confirmation".
    EXPECT_EQ(dialogs->captions(), QStringList(2, "Confirmation"));
}

TEST(HelpPages, EveryContextOfTheseWindowsHasItsPageAndOthersShowTheIndex)
{
    const ui::QtHelpService service(QStringLiteral(":/kestrova/help/"));
    for (int context :
         {20, 35, 50, 61, 130, 140, 150, 160, 170, 180, 190, 220, 240, 280, 312, 315, 347})
        EXPECT_EQ(service.pageOf(context), QString::number(context) + ".html");
    EXPECT_EQ(service.pageOf(9999), "index.html");
    EXPECT_TRUE(QFileInfo::exists(":/kestrova/help/index.html"));
}

// The enrolment page says what double-click does, and Escape closes the help window.
TEST_F(MainWindowTest, HelpWindowShowsThePageAndClosesOnEscape)
{
    ui::QtHelpService service(QStringLiteral(":/kestrova/help/"));
    service.showContext(140);
    // QPointer becomes null if the window is deleted, so the final check holds whether Escape
    // hides the window or deletes it.
    QPointer<QTextBrowser> window;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *browser = qobject_cast<QTextBrowser *>(top); browser && browser->isVisible())
            window = browser;
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->toPlainText().contains("Double-click a class in either list to see its "
                                               "details"));
    EXPECT_FALSE(window->toPlainText().contains("or double-click them"));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_Escape);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Deferred deletions are delivered so that a deleteLater from closing takes effect before the
    // check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!window || !window->isVisible());
}

} // namespace
