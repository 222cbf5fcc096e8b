/*
 * Tests sites, the named data folders the program can switch between. The configuration dialog's
 * grid edits the tab-separated site list in the data folder, and on OK it prepares each new site's
 * folder by unpacking the starter archive data.pk_ from the program folder. LoadSiteNames reads
 * the names back, and the site dialog moves the data module, the settings and the login to a
 * chosen site. Each test starts from ProgramFixture's program open on an unsecured folder, writes
 * or edits a site list, then checks the files, the program's current folder and the messages
 * shown.
 */
#include "mainwindow/fConfig.h"
#include "mainwindow/fSite.h"

#include "foundation/Config.h"
#include "foundation/Include.h"
#include "foundation/Security.h"
#include "platform/widgets/StringGridWidget.h"
#include "platform/zip/ZipArchive.h"

#include "ModalScript.h"
#include "ProgramFixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>

namespace {

class SitesTest : public ProgramFixture
{
protected:
    // The site list lives in the current data folder, so after a switch LoadSiteNames reads the
    // new folder's copy.
    QString siteList() const { return dataDir() + SiteListFileName; }
    // A folder under the test root with a closing slash, as root/north/ for "north". The slash
    // matters because the program's data folder is compared with it as a string.
    QString folder(const char *name) const
    {
        return root.path() + QLatin1Char('/') + QLatin1String(name) + QLatin1Char('/');
    }
    // The starter archive of the program folder, made from a data folder.
    void makeStarterArchive()
    {
        // The archive holds the database and the configuration file at its top level, taken from a
        // freshly made data folder; these are the two files a new site folder receives.
        const QString source = folder("starter");
        MakeDataFolder(source);
        const archive::Result made = archive::ZipArchive(appDir() + "data.pk_")
                                         .add({{source + "Kesdat.db", "Kesdat.db"},
                                               {source + ConfigFileName, ConfigFileName}},
                                              {});
        ASSERT_TRUE(made.ok()) << made.message.toStdString();
    }
    // Chooses `site` in the site dialog and presses OK.
    int chooseSite(const QString &site)
    {
        // FormShow fills the list. A name that is not listed leaves nothing selected, so OK is
        // pressed with no site chosen, which the Elsewhere case relies on.
        TfrmSite dialog;
        dialog.FormShow();
        const QList<QListWidgetItem *> found = dialog.lboxSites->findItems(site, Qt::MatchExactly);
        if (!found.isEmpty()) {
            dialog.lboxSites->setCurrentItem(found.first());
            found.first()->setSelected(true);
        }
        dialog.OKBtnClick();
        return dialog.result();
    }
};

TEST_F(SitesTest, TheSiteEditorSavesTheListAndPreparesNewFoldersFromTheStarterArchive)
{
    makeStarterArchive();
    // A plain file named blocker makes any folder below it impossible to create.
    writeFile(root.path() + "/blocker", "");
    const QString fresh = root.path() + "/sites/north";
    const QString impossible = root.path() + "/blocker/south";
    {
        TfrmConfig dialog;
        widgets::ScheduleGridModel &grid = dialog.sgrdSites->grid();
        EXPECT_EQ(grid.cell(0, 0), "Site");
        EXPECT_EQ(grid.cell(1, 0), "Network Path");
        // Row 0 is the header, rows 1 to 3 are sites, and row 4 stays empty; the empty row is
        // still saved, as a line of two TABs.
        grid.setRowCount(5);
        grid.setCell(0, 1, "  North ");
        grid.setCell(1, 1, fresh);
        grid.setCell(0, 2, "South");
        grid.setCell(1, 2, impossible);
        grid.setCell(0, 3, "Here");
        grid.setCell(1, 3, dataDir());
        // The handler runs as it would after a finished cell edit, since the cells were set on the
        // model directly.
        dialog.sgrdSitesAfterEdit();
        dialog.OKBtnClick();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // Each line ends in a TAB and CR LF. The name is saved with its spaces, and folders gain a
    // closing slash unless they already have one, as dataDir() does.
    EXPECT_EQ(readFile(siteList()),
              ("Site\tNetwork Path\t\r\n  North \t" + fresh + "/\t\r\nSouth\t" + impossible
               + "/\t\r\nHere\t" + dataDir() + "\t\r\n\t\t\r\n")
                  .toUtf8());
    // Only the possible folder was unpacked; the impossible one was neither made nor reported.
    EXPECT_TRUE(QFileInfo::exists(fresh + "/Kesdat.db"));
    EXPECT_TRUE(QFileInfo::exists(fresh + "/" + ConfigFileName));
    EXPECT_FALSE(QFileInfo::exists(impossible));
    EXPECT_EQ(dialogs->texts(), QStringList {});

    QStringList names {"stale"};
    LoadSiteNames(names);
    // LoadSiteNames replaces the list, skips the header, trims the names, and keeps the empty row
    // as an empty name.
    EXPECT_EQ(names, QStringList({"North", "South", "Here", ""}));
    // The list opens in the editor again as it was saved.
    TfrmConfig again;
    EXPECT_EQ(again.sgrdSites->grid().rowCount(), 5);
    EXPECT_EQ(again.sgrdSites->grid().cell(1, 1), fresh + "/");
}

// A list written elsewhere may lack the closing TAB of a line: its folder is still the folder,
// and it survives an edit and a save.
TEST_F(SitesTest, ASiteLineWithoutItsClosingTabKeepsItsFolder)
{
    const QString north = folder("north");
    const QString south = folder("south");
    ASSERT_TRUE(QDir().mkpath(north) && QDir().mkpath(south));
    // The header, the North line and the West line lack their closing TAB, and West has no folder.
    writeFile(
        siteList(),
        ("Sites\tFolders\r\nNorth\t" + north + "\r\nSouth\t" + south + "\t\r\nWest\r\n").toUtf8());
    TfrmConfig dialog;
    widgets::ScheduleGridModel &grid = dialog.sgrdSites->grid();
    // The grid holds the header and three sites: the North folder is read whole, and West's folder
    // is empty.
    ASSERT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(QStringList({grid.cell(0, 1), grid.cell(1, 1), grid.cell(0, 3), grid.cell(1, 3)}),
              QStringList({"North", north, "West", ""}));
    grid.setCell(0, 2, "South Campus");
    dialog.sgrdSitesAfterEdit();
    dialog.OKBtnClick();
    // Saving writes every line in full, closing TABs included, and keeps the header text as it was
    // read.
    EXPECT_EQ(readFile(siteList()),
              ("Sites\tFolders\t\r\nNorth\t" + north + "\t\r\nSouth Campus\t" + south
               + "\t\r\nWest\t\t\r\n")
                  .toUtf8());
}

// A press on the header row leaves the current row where it was; a press on a data row makes
// that row current, so the pop-up menu acts on it.
TEST_F(SitesTest, OnlyADataRowBecomesCurrentOnAMousePress)
{
    TfrmConfig dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The sites grid sits on a tab page. It must be the shown page, with events processed, before
    // its cells have places on screen to press.
    dialog.PageControl1->setCurrentWidget(dialog.sgrdSites->parentWidget());
    QCoreApplication::processEvents();
    widgets::StringGridWidget &grid = *dialog.sgrdSites;
    ASSERT_TRUE(grid.isVisible());
    grid.grid().setRowCount(3);
    // Column 1, row 2 is current before the presses. press takes the column, then the row, and
    // returns the current row after a press and release at the cell's centre.
    grid.setCurrentCell(1, 2);
    const auto press = [&grid](int col, int row) {
        QTest::mousePress(grid.viewport(), Qt::LeftButton, {},
                          grid.visualRect(grid.grid().index(row, col)).center());
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {},
                            grid.visualRect(grid.grid().index(row, col)).center());
        return grid.currentRow();
    };
    // Header cells in either column leave row 2 current. Data row 1 becomes current, and it stays
    // current after another header press.
    EXPECT_EQ(press(0, 0), 2);
    EXPECT_EQ(press(1, 0), 2);
    EXPECT_EQ(press(0, 1), 1);
    EXPECT_EQ(press(1, 0), 1);
}

TEST_F(SitesTest, LoadSiteNamesReadsOnlyTheSiteLines)
{
    struct Case
    {
        const char *what;
        std::optional<QByteArray> file;
        QStringList names;
    };
    // A missing file leaves the list as it was, while an empty file or a header alone empties it.
    // A quoted field keeps the TAB inside it, so "B\tC" is one name.
    const std::vector<Case> cases = {
        {"no site list", std::nullopt, {"kept"}},
        {"empty site list", QByteArray(), {}},
        {"header only", "Site\tNetwork Path\t\r\n", {}},
        {"two sites", "Site\tNetwork Path\t\r\nA\t/a/\t\r\n\"B\tC\"\t/b/\t\r\n", {"A", "B\tC"}},
    };
    for (const Case &c : cases) {
        // Each case removes the list first, so a file from the previous case cannot be read.
        QFile::remove(siteList());
        if (c.file)
            writeFile(siteList(), *c.file);
        QStringList names {"kept"};
        LoadSiteNames(names);
        EXPECT_EQ(names, c.names) << c.what;
    }
}

TEST_F(SitesTest, ChoosingASiteReopensTheDatabaseOnItsFolderWithItsSettings)
{
    const QString north = folder("north");
    // The new site has its own settings and one class, so the switch must pick up both.
    MakeDataFolder(north, "[Options]\r\nStudentTerm=Pupil\r\n");
    db::Database setup;
    setup.setDirectory(north);
    setup.connect();
    setup.execute("INSERT INTO Classes (Class, Days, StartTime, EndTime) VALUES "
                  "('Art', 'Mo', '08:00', '08:50')");
    writeFile(siteList(), ("Site\tNetwork Path\t\r\nNorth\t" + north + "\t\r\n").toUtf8());
    int dataManagerOpened = 0;
    // This handler counts openings of the data manager instead of showing it.
    form->SetCommandHandler(form->DataManager1, [&] { ++dataManagerOpened; });

    // After the switch, the configuration's data folder, its student term and the database's
    // folder all come from the site.
    EXPECT_EQ(chooseSite("North"), QDialog::Accepted);
    EXPECT_EQ(AppConfig->DataDir, north);
    EXPECT_EQ(AppConfig->StudentTerm, "Pupil");
    EXPECT_EQ(DM->DB.directory(), north);
    EXPECT_FALSE(DM->ClassesTableEmpty());
    EXPECT_EQ(dataManagerOpened, 0);
    EXPECT_EQ(dialogs->texts(), QStringList {});
}

TEST_F(SitesTest, ASiteWithoutClassesOpensTheDataManager)
{
    const QString empty = folder("empty");
    MakeDataFolder(empty);
    writeFile(siteList(), ("Site\tNetwork Path\t\r\nNew\t" + empty + "\t\r\n").toUtf8());
    int dataManagerOpened = 0;
    form->SetCommandHandler(form->DataManager1, [&] { ++dataManagerOpened; });

    // A site whose Classes table is empty still opens; it shows one message and opens the data
    // manager once.
    EXPECT_EQ(chooseSite("New"), QDialog::Accepted);
    EXPECT_EQ(DM->DB.directory(), empty);
    EXPECT_EQ(dialogs->texts(), QStringList {"There is no data set up for this location"});
    EXPECT_EQ(dataManagerOpened, 1);
}

TEST_F(SitesTest, AFailedSwitchLeavesTheProgramOnItsFolder)
{
    const QString secured = folder("secured");
    MakeDataFolder(secured);
    // Opening the secured folder asks for a login, which the Locked case rejects; the gone folder
    // is never made.
    WriteSecurityFile(secured, true);
    const QString gone = folder("gone");
    writeFile(
        siteList(),
        ("Site\tNetwork Path\t\r\nGone\t" + gone + "\t\r\nLocked\t" + secured + "\t\r\n").toUtf8());
    struct Case
    {
        const char *site;
        QStringList messages;
    };
    // Gone names a missing folder, Elsewhere is not in the list, and Locked fails at its login
    // without a message. Each case must leave the folder, the database and security off as they
    // were.
    for (const Case &c : {Case {"Gone", {"Directory: " + gone + " does not exist."}},
                          Case {"Elsewhere", {"Could not open Site."}}, Case {"Locked", {}}}) {
        // Messages from the previous case are cleared, so each case sees only its own.
        dialogs->clear();
        ModalScript login;
        if (QLatin1String(c.site) == QLatin1String("Locked"))
            login.then([](QDialog &d) { d.reject(); });
        EXPECT_NE(chooseSite(QString::fromLatin1(c.site)), QDialog::Accepted) << c.site;
        EXPECT_TRUE(login.done()) << c.site;
        EXPECT_EQ(dialogs->texts(), c.messages) << c.site;
        EXPECT_EQ(AppConfig->DataDir, dataDir()) << c.site;
        EXPECT_EQ(DM->DB.directory(), dataDir()) << c.site;
        EXPECT_FALSE(Secure->Enabled) << c.site;
    }
}

// A site whose folder exists but holds no tables never opens half-made: an empty folder becomes a
// data folder from the starter archive, as the site editor makes a new site's folder; a folder
// that cannot be made one is refused with one message, and the program stays on its folder.
TEST_F(SitesTest, ASiteFolderWithoutTablesIsMadeWholeOrRefusedWithOneMessage)
{
    // Foreign exists and holds a file but no tables; bare exists and is empty.
    const QString foreign = folder("foreign");
    QDir().mkpath(foreign);
    writeFile(foreign + "notes.txt", "not a data folder");
    const QString bare = folder("bare");
    QDir().mkpath(bare);
    writeFile(siteList(),
              ("Site\tNetwork Path\t\r\nForeign\t" + foreign + "\t\r\nBare\t" + bare + "\t\r\n")
                  .toUtf8());
    int dataManagerOpened = 0;
    form->SetCommandHandler(form->DataManager1, [&] { ++dataManagerOpened; });
    struct Case
    {
        const char *site;
        bool archive;
        bool opens;
        QStringList messages;
    };
    // The order matters. Bare is tried first without the archive, then Foreign with the archive
    // made again. Bare comes last: it is made a data folder from the archive and opened, after
    // which the data manager has opened once and Classes is empty.
    for (const Case &c :
         {Case {"Bare", false, false, {"Directory: " + bare + " holds no data tables."}},
          Case {"Foreign", true, false, {"Directory: " + foreign + " holds no data tables."}},
          Case {"Bare", true, true, {"There is no data set up for this location"}}}) {
        dialogs->clear();
        // The archive is removed for the case that needs it gone and made only when missing, so
        // the last case reuses the one made for Foreign.
        const QString archive = appDir() + "data.pk_";
        if (!c.archive)
            QFile::remove(archive);
        else if (!QFileInfo::exists(archive))
            makeStarterArchive();
        EXPECT_EQ(chooseSite(QString::fromLatin1(c.site)) == QDialog::Accepted, c.opens) << c.site;
        EXPECT_EQ(dialogs->texts(), c.messages) << c.site;
        EXPECT_EQ(DM->DB.directory(), c.opens ? bare : dataDir()) << c.site;
        EXPECT_EQ(AppConfig->DataDir, c.opens ? bare : dataDir()) << c.site;
    }
    EXPECT_EQ(dataManagerOpened, 1);
    EXPECT_TRUE(DM->ClassesTableEmpty());
    // The new site leads back through its site list.
    QStringList names;
    LoadSiteNames(names);
    EXPECT_EQ(names, QStringList({"Foreign", "Bare"}));
}

// With security on, a site that the site editor has just made opens: it has its security file
// (security off until its administrator turns it on) and the site list, so Open Site is there.
TEST_F(SitesTest, ANewSiteOpensUnderSecurityAndLeadsBack)
{
    makeStarterArchive();
    // Security is turned on and saved in the current folder, with the administrator logged in.
    Secure->Enabled = true;
    SaveSecurity(*Secure);
    Secure->UserName = QStringLiteral("Administrator");
    AppConfig->IsAdmin = true;
    const QString fresh = folder("fresh");
    {
        TfrmConfig dialog;
        widgets::ScheduleGridModel &grid = dialog.sgrdSites->grid();
        grid.setRowCount(3);
        grid.setCell(0, 1, "Here");
        grid.setCell(1, 1, dataDir());
        grid.setCell(0, 2, "Fresh");
        grid.setCell(1, 2, fresh);
        dialog.sgrdSitesAfterEdit();
        dialog.OKBtnClick();
    }
    // The editor copied the site list into the new folder byte for byte.
    EXPECT_EQ(readFile(fresh + SiteListFileName), readFile(siteList()));
    // The data manager command is replaced by one that does nothing, so the no-data message cannot
    // open it.
    form->SetCommandHandler(form->DataManager1, [] {});
    dialogs->clear();

    // The script is given no dialog to handle, and the switch must finish without a login.
    ModalScript noLogin;
    EXPECT_EQ(chooseSite("Fresh"), QDialog::Accepted);
    EXPECT_TRUE(noLogin.done());
    EXPECT_EQ(DM->DB.directory(), fresh);
    EXPECT_EQ(dialogs->texts(), QStringList {"There is no data set up for this location"});
    // The new site's security file has security off, so security is off after the switch while the
    // administrator flag stays set.
    EXPECT_FALSE(Secure->Enabled);
    EXPECT_TRUE(AppConfig->IsAdmin);
    // Nobody is logged in where security is off.
    EXPECT_EQ(form->StatusPanel(2), "");
    EXPECT_TRUE(form->OpenSite1->isVisible());
    QStringList names;
    LoadSiteNames(names);
    EXPECT_EQ(names, QStringList({"Here", "Fresh"}));
}

// A switch whose login is cancelled leaves the administrator logged in as before, with the
// configuration and the other administrators' commands.
TEST_F(SitesTest, AFailedSwitchLeavesTheLoginAsItWas)
{
    Secure->Enabled = true;
    SaveSecurity(*Secure);
    Secure->UserName = QStringLiteral("Administrator");
    AppConfig->IsAdmin = true;
    // The commands are set as for a logged-in user, so the test can see them unchanged after the
    // failed switch.
    form->UpdateLoginCommands(true);
    const QString secured = folder("secured");
    MakeDataFolder(secured);
    WriteSecurityFile(secured, true);
    writeFile(siteList(), ("Site\tNetwork Path\t\r\nLocked\t" + secured + "\t\r\n").toUtf8());

    ModalScript login;
    // The secured site's login dialog is rejected.
    login.then([](QDialog &d) { d.reject(); });
    EXPECT_NE(chooseSite("Locked"), QDialog::Accepted);
    EXPECT_TRUE(login.done());
    EXPECT_EQ(DM->DB.directory(), dataDir());
    // Security, the user name, the administrator flag and the commands all stay as they were
    // before the attempt: Options and Logout usable, Login not.
    EXPECT_TRUE(Secure->Enabled);
    EXPECT_EQ(Secure->UserName, QStringLiteral("Administrator"));
    EXPECT_TRUE(AppConfig->IsAdmin);
    EXPECT_TRUE(form->Options1->isEnabled());
    EXPECT_TRUE(form->Logout1->isEnabled());
    EXPECT_FALSE(form->Login1->isEnabled());
}

} // namespace
