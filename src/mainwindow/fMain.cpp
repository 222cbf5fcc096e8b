/*
 * The application's main window. The constructor builds the menus, a tool bar inside a cool bar,
 * the planner, a hidden two-column time grid and a status bar of three panels. FormCreate fills
 * empty term words, the language menu and the grid's column layout, then reads the paths. On its
 * first show the window centres itself and defers FormShow, which runs the tip of the day.
 * RefreshControls brings menu items, grid and planner into line with the options, security and
 * data module, and closing writes the paths, deletes temporary files and emits Closed.
 */
#include "mainwindow/fMain.h"

#include "engine/DataMod.h"
#include "foundation/Config.h"
#include "foundation/Include.h"
#include "foundation/Lang.h"
#include "foundation/Security.h"
#include "foundation/VelFile.h"
#include "foundation/tipdlg.h"
#include "platform/errors/Exceptions.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/HelpService.h"
#include "platform/widgets/PlannerWidget.h"
#include "platform/widgets/RealCoolBar.h"
#include "platform/widgets/StringGridWidget.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <ctime>

// The destructor clears it only while it still points at the window being destroyed.
TForm1 *Form1 = nullptr;

namespace {

constexpr int kHelpContext = 130;

} // namespace

TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Kestrova"));
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(11);
    setFont(arial);
    ui::setHelpContext(*this, kHelpContext);

    Language1 = new TLanguage(this);
    Language1->setObjectName(QStringLiteral("Language1"));
    TipOfTheDayDlg1 = new TTipOfTheDayDlg(this);
    TipOfTheDayDlg1->setObjectName(QStringLiteral("TipOfTheDayDlg1"));
    TipOfTheDayDlg1->Tips = LoadTips();
    TipOfTheDayDlg1->StartingTip = 0;

    const QString csvFilter = QStringLiteral("CSV Files|*.CSV|Text Files|*.TXT|All Files|*.*");
    SaveDialog1 = {QStringLiteral("csv"), csvFilter, {}, {}};
    OpenDialog1 = {QStringLiteral("*.CSV"), csvFilter, {}, {}};

    BuildMenus();

    auto *client = new QWidget(this);
    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel2 = new QFrame(client);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel2->setFixedHeight(49);
    auto *panelLayout = new QVBoxLayout(Panel2);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    RealCoolBar1 = new TRealCoolBar(Panel2);
    RealCoolBar1->setObjectName(QStringLiteral("RealCoolBar1"));
    RealCoolBar1->setMinimumHeight(40);
    RealCoolBar1->setBitmap(MainCoolBarPicture());
    panelLayout->addWidget(RealCoolBar1);
    ToolBar1 = new QToolBar(RealCoolBar1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(32, 32));
    ToolBar1->setContentsMargins(0, 0, 0, 0);
    ToolBar1->layout()->setSpacing(0);
    ToolBar1->setAttribute(Qt::WA_TranslucentBackground);
    ToolBar1->setStyleSheet(QStringLiteral("QToolBar { background: transparent; border: none; }"));
    BuildToolBar();
    RealCoolBar1->addBand(ToolBar1);
    layout->addWidget(Panel2);

    Planner1 = new widgets::PlannerWidget(client);
    Planner1->setObjectName(QStringLiteral("Planner1"));
    Planner1->defaultItem().setPopupMenu(PopupMenu1);
    SetUpPlanner();
    SetUpCommands();
    SetUpEnrolmentCommands();
    layout->addWidget(Planner1, 1);

    StringAlignGrid1 = new widgets::StringGridWidget(client);
    StringAlignGrid1->setObjectName(QStringLiteral("StringAlignGrid1"));
    StringAlignGrid1->setFont(arial);
    // Two columns, both fixed, and one fixed heading row; FormCreate sums the two column widths as
    // TimeColumnsWidth.
    StringAlignGrid1->grid().setColumnCount(2);
    StringAlignGrid1->grid().setRowCount(2);
    StringAlignGrid1->grid().setFixedCols(2);
    StringAlignGrid1->grid().setFixedRows(1);
    StringAlignGrid1->hide();
    setCentralWidget(client);

    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(true);
    // Widths of the three panels: the first two are fixed at theirs, and the last starts at 50 and
    // takes the spare room.
    const int widths[] = {200, 100, 50};
    for (int i = 0; i < 3; ++i) {
        m_statusPanels[i] = new QLabel(StatusBar1);
        m_statusPanels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_statusPanels[i]->setMinimumWidth(widths[i]);
        if (i < 2)
            m_statusPanels[i]->setFixedWidth(widths[i]);
        StatusBar1->addWidget(m_statusPanels[i], i == 2 ? 1 : 0);
    }

    BuildLanguageProperties();
    // The designed client size, widened when this style's tool bar needs more room.
    resize(std::max(478, Panel2->sizeHint().width()),
           434 + menuBar()->sizeHint().height() + StatusBar1->sizeHint().height());
    SetMainWindowLanguage(Language1);
}

TForm1::~TForm1()
{
    SetMainWindowLanguage(nullptr);
    // Only when it still points here, so a pointer to a newer window is kept.
    if (Form1 == this)
        Form1 = nullptr;
}

QString TForm1::StatusPanel(int index) const
{
    // Index 0 to 2, in the order the constructor made the panels.
    return m_statusPanels.at(index)->text();
}

void TForm1::SetStatusPanel(int index, const QString &text)
{
    m_statusPanels.at(index)->setText(text);
}

// Any empty term word gets the translated English default. The options are written only when all
// five were empty, so filling one missing word, say RoomTerm alone, is not saved here.
void TForm1::FormCreate()
{
    TConfig &config = *AppConfig;
    QString *const words[] = {&config.StudentTerm, &config.ClassTerm, &config.InstructorTerm,
                              &config.RoomTerm, &config.TermTerm};
    const char *const defaults[] = {"Student", "Class", "Instructor", "Room", "Term"};
    bool allEmpty = true;
    for (int i = 0; i < 5; ++i) {
        if (!words[i]->isEmpty()) {
            allEmpty = false;
            continue;
        }
        *words[i] = TranslateText(QString::fromLatin1(defaults[i]));
    }
    if (allEmpty)
        config.WriteOptions();

    ApplyLanguage(*Language1, AppDir, config.Language);

    // English, the language of the design, is always offered, so a user can come back to it.
    QStringList languages {QStringLiteral("English")};
    // Every *.lng file in AppDir adds its base name, hidden and system files included, in
    // directory order. A file named English, in any case, is skipped because English is already
    // first.
    for (const QString &file : QDir(AppDir).entryList(
             {QStringLiteral("*.lng")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted))
        if (ExtractFileBaseName(file).compare(languages.front(), Qt::CaseInsensitive) != 0)
            languages << ExtractFileBaseName(file);
    for (const QString &name : languages) {
        auto *language = new QAction(name, this);
        // Each action passes itself, so LangExec reads the chosen name from its text.
        connect(language, &QAction::triggered, this, [this, language] { LangExec(language); });
        Language2->addAction(language);
    }

    widgets::ScheduleGridModel &grid = StringAlignGrid1->grid();
    grid.setColWidth(0, 42);
    grid.setColWidth(1, 60);
    // 42 + 60 = 102 pixels, the width the time columns take.
    TimeColumnsWidth = grid.colWidth(0) + grid.colWidth(1);
    grid.setFixedAlignRow(0, widgets::CellAlignment::Center);
    grid.setFixedAlignCol(0, widgets::CellAlignment::Right);
    grid.setFixedAlignCol(1, widgets::CellAlignment::Left);

    // Read before DataDir seeds the save dialog: a DataDir of "D:/data/" gives the default file
    // "D:/data/schedule.csv".
    config.ReadPaths();
    SaveDialog1.InitialDir = config.DataDir;
    SaveDialog1.FileName = config.DataDir + QStringLiteral("schedule.csv");
    DailySchedule1->setVisible(false);
}

void TForm1::FormShow()
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    TConfig &config = *AppConfig;
    // The tip dialog works on copies of the two settings; whatever the user changed there is
    // copied back and saved with WritePaths.
    TipOfTheDayDlg1->ShowOnStart = config.ShowTips;
    TipOfTheDayDlg1->StartingTip = config.StartingTip;
    TipOfTheDayDlg1->Execute();
    config.ShowTips = TipOfTheDayDlg1->ShowOnStart;
    config.StartingTip = TipOfTheDayDlg1->StartingTip;
    config.WritePaths();
}

void TForm1::FormClose()
{
    // Errors are shown rather than thrown, so the window still closes.
    try {
        AppConfig->WritePaths();
        DeleteMatchingFiles(GetTempDir(), QStringLiteral("_QV*.html"));
    } catch (const err::KesError &e) {
        ui::dialogs().showMessage(e.message());
    } catch (const std::exception &e) {
        ui::dialogs().showMessage(QString::fromLocal8Bit(e.what()));
    }
}

void TForm1::RefreshControls()
{
    TConfig &config = *AppConfig;
    // A null Secure counts as security off. Login is offered only with security on and no user
    // name; Logout and Change Password are offered only with a user name set.
    const bool security = Secure && Secure->Enabled;
    const bool loggedIn = security && !Secure->UserName.isEmpty();
    SetItemEnabled(Login1, security && !loggedIn);
    SetItemEnabled(Logout1, loggedIn);
    SetItemEnabled(ChangePassword1, loggedIn);
    N1->setVisible(security);

    // The open-site items appear only when the site list file is in the data folder.
    const bool sites = QFileInfo::exists(config.DataDir + SiteListFileName);
    OpenSite1->setVisible(sites);
    N7->setVisible(sites);

    if (!config.SecHelpFile.isEmpty()) {
        // The description names the item when set, else the file path itself.
        Secondary1->setText(config.SecHelpDesc.isEmpty() ? config.SecHelpFile : config.SecHelpDesc);
        Secondary1->setVisible(true);
    }

    // The week's layout and contents come from the tables, once the data module has them open.
    if (DM) {
        FillTimeGrid(StringAlignGrid1->grid());
        SetupDayColumns(StringAlignGrid1->grid());
    }
    // Row heights follow the options even without the data module.
    StringAlignGrid1->grid().setDefaultRowHeight(config.MinRowHeight);
    Planner1->setRowHeight(config.MinRowHeight);
    if (DM) {
        RefreshGrid();
        UpdateTimes();
        RefreshSchedule();
    }

    // These two items are hidden on every refresh.
    OtherVelmoraSoftware1->setVisible(false);
    N2->setVisible(false);
}

void TForm1::Exit1Click()
{
    close();
}

void TForm1::DailySchedule1Click() { }

void TForm1::LangExec(QAction *Sender)
{
    // Drops the first "&", an accelerator marker: "&French" becomes "French".
    QString name = Sender->text();
    const qsizetype amp = name.indexOf(QLatin1Char('&'));
    if (amp >= 0)
        name.remove(amp, 1);
    // Texts the previous language set and the new one does not name return to English.
    Language1->RestoreDesign();
    if (name == QLatin1String("English")) {
        // English needs no file, because RestoreDesign above already put the designed texts back.
        Language1->LanguageFile.clear();
    } else {
        Language1->LanguageFile = AppDir + name + QStringLiteral(".lng");
        Language1->Translate();
    }
    // The choice is saved at once, not through the options dialog.
    AppConfig->Language = name;
    AppConfig->WriteOptions();
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Centring and FormShow happen on the first show only; later shows skip them.
    if (m_shown)
        return;
    m_shown = true;
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    // Once the window is on the screen, so that the tip of the day opens over a painted window.
    QTimer::singleShot(0, this, [this] { FormShow(); });
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // FormClose catches its own errors, so the close is accepted and Closed is emitted after it.
    FormClose();
    event->accept();
    emit Closed();
}
