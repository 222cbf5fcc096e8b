#pragma once

#include "mainwindow/ToolBarIcons.h"

#include <QHash>
#include <QMainWindow>
#include <QString>

#include <array>
#include <functional>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;
class TLanguage;
class TRealCoolBar;
class TScheduleFillContext;
class TTipOfTheDayDlg;

namespace engine {
struct PlannerEntry;
}
namespace widgets {
class PlannerItem;
class PlannerWidget;
class ScheduleGridModel;
class StringGridWidget;
} // namespace widgets

// What a file dialog of the main window opens with; the dialog itself is shown through the
// dialog service by the command that needs it.
struct TFileDialogSettings
{
    QString DefaultExt;
    QString Filter;
    QString InitialDir;
    QString FileName;
};

// The main window (global Form1): the planner with the week, the menus and tool bar through which
// every other window is reached, the status bar, and the translation component through which
// TranslateText looks messages up. Its definition is split by concern: fMain.cpp (components,
// creation, showing, closing, RefreshControls), fMainMenu.cpp (menu tree, tool bar, command
// dispatch), fMainHelp.cpp (help and web commands), fMainLogin.cpp (login commands),
// fMainDialogs.cpp (options, sites, about), fMainCommands.cpp (menu commands and the
// requirements-based timetable), fMainExport.cpp (schedule export), fMainSearch.cpp (view filter
// and student search).
class TForm1 : public QMainWindow
{
    Q_OBJECT

public:
    using Handler = std::function<void()>;

    // Builds the components; the creation handler FormCreate runs separately, once the global
    // Form1 points at the window, so that what it calls may reach the window through Form1.
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    void FormCreate();
    void FormShow();
    void FormClose();
    // Brings the whole window up to date with the settings, the security store and the data.
    void RefreshControls();

    // Commands of this window.
    void Exit1Click();
    // The options dialog, the site dialog and the about box (fMainDialogs.cpp).
    void Options1Click();
    void OpenSite1Click();
    void About1Click();
    // The enrolment commands (fMainEnrol.cpp): the class selector in manual and in automatic
    // mode, and bulk enrolment from a file of students and wanted class types.
    void AddClasses1Click();
    void AutoSchedule1Click();
    void AutoScheduleAllStudents1Click();
    void DailySchedule1Click();
    void Index1Click();
    void Search1Click();
    void CommonQuestions1Click();
    void Secondary1Click();
    void KestrovaUrl1Click();
    void VelmoraHome1Click();
    void EmailFeedback1Click();
    void OtherVelmoraSoftware1Click();
    // Menu commands (fMainCommands.cpp).
    void ShowAllClasses1Click();
    void FindNext1Click();
    void AssignRoomstoClasses1Click();
    void AssignInstructorstoClasses1Click();
    void AssignStudentstoGroups1Click();
    void AutoSchedulebyRequirements1Click();
    void Login1Click();
    void Logout1Click();
    void ChangePassword1Click();
    // The handler of every item under Language2.
    void LangExec(QAction *Sender);

    // The week's layout (fMainLayout.cpp): the schedule grids and the planner take their rows
    // from the every-day class-time periods and their columns from the configured days.
    void FillTimeGrid(widgets::ScheduleGridModel &Grid);
    void SetupDayColumns(widgets::ScheduleGridModel &Grid);
    void RefreshGrid();
    void UpdateTimes();
    // The planner's items rebuilt from the tables through the view filter (fMainPlanner.cpp).
    void RefreshSchedule();
    // Schedule grids (fMainGrid.cpp): one day column filled with the classes of a condition.
    void FillScheduleGrid(widgets::ScheduleGridModel &Grid, int Column, const QString &Condition,
                          const QString &ExtraCondition, const QString &ClassList);
    // FillScheduleGrid for several day columns, the classes read once for all of them.
    void FillScheduleColumns(widgets::ScheduleGridModel &Grid, const std::vector<int> &Columns,
                             const QString &Condition, const QString &ExtraCondition,
                             const QString &ClassList);
    // The same with what the fills of one layout share (its extra condition among it) read once
    // into `Context`, for a run of fills such as a report's weeks.
    void FillScheduleColumns(widgets::ScheduleGridModel &Grid, const std::vector<int> &Columns,
                             const QString &Condition, const QString &ClassList,
                             TScheduleFillContext &Context);
    int TimeToGridRow(bool IsEnd, int Time);
    void RefreshScheduleGrid();
    // Planner editing (fMainPlannerEdit.cpp).
    void Planner1ItemMove(widgets::PlannerItem *Item, int FromBegin, int FromEnd, int FromPos,
                          int ToBegin, int ToEnd, int ToPos);
    void Planner1ItemSize(widgets::PlannerItem *Item, int Position, int FromBegin, int FromEnd,
                          int ToBegin, int ToEnd);
    void Planner1ItemMoving(widgets::PlannerItem *Item, int ToBegin, int ToEnd, int ToPos);
    void Planner1ItemRightClick(widgets::PlannerItem *Item);
    void PopupMenu1Popup();
    void Deleteclass1Click();
    void Addclass1Click();
    void Assigntoroom1Click();
    void Assigntoinstructor1Click();

    // Schedule export (fMainExport.cpp).
    void ExportScheduletoCSV1Click();
    void SheduleHTMLReport1Click();
    void PrintScheduleReport1Click();
    // The view filter and the student search (fMainSearch.cpp).
    void Filters1Click();
    void FindStudent1Click();

    // Gives a command its work (commands whose windows live in a layer above this one are given
    // theirs at start-up). A command without one is shown but stays disabled.
    void SetCommandHandler(QAction *command, Handler handler);
    // Enables or disables a menu item or tool button as a rule of the window says; an item whose
    // command has no work stays disabled whatever the rule says.
    void SetItemEnabled(QObject *item, bool enabled);
    // Runs a command as its menu item or tool button does: a command reserved for administrators
    // refuses an ordinary user with its message, however it was reached.
    void RunCommand(QAction *command);

    // Sets what depends on the login: Login against Logout and Change Password by `loggedIn`,
    // the administrators' commands by TConfig.IsAdmin, and the planner (rebuilt).
    void UpdateLoginCommands(bool loggedIn);

    // The text of status bar panel 0 (filter), 1 (term) or 2 (user).
    QString StatusPanel(int index) const;
    void SetStatusPanel(int index, const QString &text);

    int TimeColumnsWidth = 0;

    QFrame *Panel2;
    TRealCoolBar *RealCoolBar1;
    QToolBar *ToolBar1;
    QToolButton *btnFilter;
    QToolButton *btnAddClass;
    QToolButton *btnFind;
    QToolButton *btnFindNext;
    QToolButton *btnAutoSchedule;
    QToolButton *tbtRefresh;
    QToolButton *btnReport;
    QToolButton *btnData;
    QToolButton *btnConfig;
    QToolButton *tbnHelp;
    widgets::PlannerWidget *Planner1;
    widgets::StringGridWidget *StringAlignGrid1;
    QStatusBar *StatusBar1;
    TLanguage *Language1;
    TTipOfTheDayDlg *TipOfTheDayDlg1;
    TFileDialogSettings SaveDialog1;
    TFileDialogSettings OpenDialog1;

    QMenu *File1;
    QAction *ExportScheduletoCSV1;
    QAction *Login1;
    QAction *Logout1;
    QAction *ChangePassword1;
    QAction *N1;
    QAction *OpenSite1;
    QAction *N7;
    QMenu *Language2;
    QAction *Exit1;
    QMenu *Search2;
    QAction *FindStudent1;
    QAction *FindNext1;
    QMenu *View1;
    QAction *DataManager1;
    QAction *Options1;
    QAction *Filters1;
    QAction *ShowAllClasses1;
    QAction *Reports1;
    QAction *PrintScheduleReport1;
    QAction *SheduleHTMLReport1;
    QAction *Roster1;
    QAction *DailySchedule1;
    QAction *StudentGradebook1;
    QAction *RefreshSchedule1;
    QMenu *Tools1;
    QAction *AddClasses1;
    QAction *AutoSchedule1;
    QAction *AutoScheduleAllStudents1;
    QAction *AssignRoomstoClasses1;
    QAction *AssignInstructorstoClasses1;
    QAction *AssignStudentstoGroups1;
    QAction *AutoSchedulebyRequirements1;
    QAction *AccountsReceivable1;
    QMenu *Help1;
    QAction *Index1;
    QAction *Secondary1;
    QAction *Search1;
    QAction *CommonQuestions1;
    QAction *KestrovaUrl1;
    QAction *VelmoraHome1;
    QAction *EmailFeedback1;
    QAction *OtherVelmoraSoftware1;
    QAction *N2;
    QAction *About1;

    QMenu *PopupMenu1;
    QAction *Deleteclass1;
    QAction *Addclass1;
    QAction *Assigntoroom1;
    QAction *Assigntoinstructor1;

signals:
    // The window has closed (after FormClose): the program's message loop ends.
    void Closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct Command
    {
        Handler handler;
        // The check of the user's right: it tells a user who may not run the command why and
        // returns true. Empty for a command open to everyone.
        std::function<bool()> refused;
    };

    void BuildMenus();
    void BuildToolBar();
    void BuildLanguageProperties();
    QToolButton *AddToolButton(const char *name, const char *hint, QAction *command, ToolIcon icon);
    void ApplyEnabled(QObject *item);
    // The planner as designed: its default item and the handlers of its events and pop-up menu.
    void SetUpPlanner();
    // Gives the menu commands of fMainCommands.cpp their work.
    void SetUpCommands();
    // Gives the enrolment commands of fMainEnrol.cpp their work.
    void SetUpEnrolmentCommands();
    void FillPlanner(const QString &Filter, const QString &TermCondition);
    void AddPlannerItems(const std::vector<engine::PlannerEntry> &Entries);
    void ShowFilterStatus();
    void ReportRefusedCondition(const QString &Condition);
    // KeepLength (a move rather than a resize): the class keeps its stored length from the new
    // start, whatever the length of the rows it was dropped on.
    void ApplyItemMove(widgets::PlannerItem *Item, int FromPos, int ToPos, int FromBegin,
                       int FromEnd, int ToBegin, int ToEnd, bool KeepLength);
    // The question of Delete class: what it takes away under the view filter, named.
    QString DeleteClassQuestion();
    // The common start of the pop-up commands: a selected item, the user's right, the question
    // (No the default); false when the command goes no further. Class is then the selected
    // item's class.
    bool StartPlannerCommand(bool Allowed, const char *Refusal, const QString &Question,
                             QString &Class);

    QHash<QAction *, Command> m_commands;
    // The menu command that each tool button runs.
    QHash<QObject *, QAction *> m_buttonCommand;
    // What the window's rules last said about each menu item and tool button.
    QHash<QObject *, bool> m_permitted;
    std::array<QLabel *, 3> m_statusPanels {};
    // The condition Find Next last applied and the student it shows, so that the status bar
    // names that student while the condition is the planner's.
    QString m_foundCondition;
    QString m_foundStudent;
    bool m_shown = false;
};

// The main window while it exists.
extern TForm1 *Form1;

// Shows the login dialog (when the data folder holds the security file) and sets the main
// window's commands by its result; QDialog::Accepted when somebody logged in.
int Login();

// True when login security is on and the user is not an administrator.
bool OrdinaryUser();
// For a command reserved for administrators: shows `message` (already translated) to an
// ordinary user and returns true, so that the command does nothing more; false for everyone
// else.
bool RefuseOrdinaryUser(const QString &message);
