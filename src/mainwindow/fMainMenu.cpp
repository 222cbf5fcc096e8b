// The main window's menu tree, pop-up menu and tool bar, and the dispatch of their commands.
#include "mainwindow/fMain.h"

#include "foundation/Config.h"
#include "foundation/Include.h"
#include "foundation/Lang.h"
#include "foundation/Security.h"
#include "platform/ui/DialogService.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace {

using Click = void (TForm1::*)();
using Refusal = std::function<bool()>;

// The right of an administrators' command.
Refusal AdminOnly(const char *message)
{
    // message is captured as a pointer, so it must outlive the lambda, as the string literals
    // passed here do; the text is translated each time a refusal happens, not when the menu is
    // built.
    return [message] { return RefuseOrdinaryUser(TranslateText(QString::fromUtf8(message))); };
}

// The right of a command that ordinary users lose when the options make them read-only.
Refusal UnlessUsersReadOnly(const char *message)
{
    return [message] {
        // While users are not read-only the && short-circuits and nothing is refused, with no
        // message; otherwise RefuseOrdinaryUser decides, so administrators still pass.
        return AppConfig->UsersReadOnly
            && RefuseOrdinaryUser(TranslateText(QString::fromUtf8(message)));
    };
}

// Searching students is for administrators, named with the configured word for students.
bool RefuseStudentSearch()
{
    // The message is built at refusal time from the current StudentTerm, e.g. if PluralOf gives
    // "Pupils" the text ends "search for Pupils."
    return RefuseOrdinaryUser(TranslateText(QStringLiteral("Only Administrators may search for"))
                              + QLatin1Char(' ') + PluralOf(AppConfig->StudentTerm)
                              + QLatin1Char('.'));
}

// What the translation component of the main window sets: the listed captions and hints.
const char *const kTranslatedCaptions[] = {
    "btnFind",
    "btnFindNext",
    "btnAutoSchedule",
    "File1",
    "Search2",
    "View1",
    "Tools1",
    "Help1",
    "ExportScheduletoCSV1",
    "Login1",
    "Logout1",
    "OpenSite1",
    "Language2",
    "Exit1",
    "FindStudent1",
    "FindNext1",
    "DataManager1",
    "Options1",
    "Filters1",
    "Reports1",
    "PrintScheduleReport1",
    "SheduleHTMLReport1",
    "Roster1",
    "DailySchedule1",
    "StudentGradebook1",
    "RefreshSchedule1",
    "AddClasses1",
    "AutoSchedule1",
    "AssignRoomstoClasses1",
    "AssignInstructorstoClasses1",
    "AssignStudentstoGroups1",
    "AutoSchedulebyRequirements1",
    "Index1",
    "Secondary1",
    "Search1",
    "CommonQuestions1",
    "KestrovaUrl1",
    "VelmoraHome1",
    "EmailFeedback1",
    "OtherVelmoraSoftware1",
    "About1",
};

// Tool-button names whose Hint property is translated; BuildLanguageProperties turns each into
// "Form1.<name>.Hint".
const char *const kTranslatedHints[] = {
    "btnFilter",  "btnAddClass", "btnFind", "btnFindNext", "btnAutoSchedule",
    "tbtRefresh", "btnReport",   "btnData", "btnConfig",   "tbnHelp",
};

} // namespace

bool OrdinaryUser()
{
    // Each null check lets this run before Secure or AppConfig exist; with security disabled no
    // one counts as ordinary, so every refusal passes.
    return Secure && Secure->Enabled && AppConfig && !AppConfig->IsAdmin;
}

bool RefuseOrdinaryUser(const QString &message)
{
    // Returns true only when it refused and showed the message; callers stop their command on
    // true.
    if (!OrdinaryUser())
        return false;
    ui::dialogs().showMessage(message);
    return true;
}

void TForm1::BuildMenus()
{
    QMenuBar *bar = menuBar();
    // Creates a top-level menu, stores it in the member passed by reference and gives it the
    // object name used by the translation properties.
    const auto menu = [&](QMenu *&member, const char *name, const char *caption) {
        member = bar->addMenu(QString::fromUtf8(caption));
        member->setObjectName(QString::fromLatin1(name));
        return member;
    };
    // One item: its component name, caption, shortcut, handler (none while its work is not
    // there yet), the refusal for ordinary users of an administrators' command, and its picture.
    const auto item = [&](QMenu *parent, QAction *&member, const char *name, const char *caption,
                          const char *shortcut, Click click, Refusal refused = {},
                          std::optional<ToolIcon> icon = std::nullopt) {
        member = parent->addAction(QString::fromUtf8(caption));
        member->setObjectName(QString::fromLatin1(name));
        if (shortcut)
            member->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
        if (icon)
            member->setIcon(ToolBarIcon(*icon));
        // operator[] creates the Command entry even when click is null, so each item built here
        // has an entry; RunCommand finds no handler in it and does nothing.
        Command &command = m_commands[member];
        // A null click leaves handler empty, which ApplyEnabled treats as disabled until
        // SetCommandHandler supplies one.
        if (click)
            command.handler = [this, click] { (this->*click)(); };
        command.refused = std::move(refused);
        QAction *self = member;
        // member is a reference parameter that is out of scope when the signal fires, so the
        // action pointer is copied into self for the connection.
        connect(member, &QAction::triggered, this, [this, self] { RunCommand(self); });
        // Enabled state is applied at once from the permission map and the handler; an item with
        // no m_permitted entry counts as permitted.
        ApplyEnabled(member);
    };
    // A separator gets a stored member and a real name only when the caller asks; the others get
    // an empty object name.
    const auto separator = [](QMenu *parent, QAction **member = nullptr, const char *name = "") {
        QAction *line = parent->addSeparator();
        line->setObjectName(QString::fromLatin1(name));
        if (member)
            *member = line;
    };

    menu(File1, "File1", "&File");
    item(File1, ExportScheduletoCSV1, "ExportScheduletoCSV1", "&Export Schedule to CSV", nullptr,
         &TForm1::ExportScheduletoCSV1Click);
    separator(File1);
    item(File1, Login1, "Login1", "L&ogin", nullptr, &TForm1::Login1Click);
    item(File1, Logout1, "Logout1", "Logo&ut", nullptr, &TForm1::Logout1Click);
    item(File1, ChangePassword1, "ChangePassword1", "&Change Password", nullptr,
         &TForm1::ChangePassword1Click);
    separator(File1, &N1, "N1");
    item(File1, OpenSite1, "OpenSite1", "&Open Site", nullptr, &TForm1::OpenSite1Click);
    separator(File1, &N7, "N7");
    // Language2 is added as a plain submenu, not through item, so it gets no Command entry,
    // shortcut or refusal here.
    Language2 = File1->addMenu(QStringLiteral("&Language"));
    Language2->setObjectName(QStringLiteral("Language2"));
    separator(File1);
    item(File1, Exit1, "Exit1", "E&xit", nullptr, &TForm1::Exit1Click);

    menu(Search2, "Search2", "&Search");
    // RefuseStudentSearch is a plain function and converts to a Refusal like the lambdas from
    // AdminOnly.
    item(Search2, FindStudent1, "FindStudent1", "&Find Student", "Ctrl+F",
         &TForm1::FindStudent1Click, RefuseStudentSearch, ToolIcon::Find);
    item(Search2, FindNext1, "FindNext1", "Find &Next", "F3", nullptr, nullptr, ToolIcon::FindNext);

    menu(View1, "View1", "&View");
    // DataManager1 has a refusal but no handler; RunCommand checks the handler first, so the
    // refusal only ever runs once a handler is set.
    item(View1, DataManager1, "DataManager1", "Data &Manager", nullptr, nullptr,
         AdminOnly("Only Administrators may use the data manager."), ToolIcon::Data);
    item(View1, Options1, "Options1", "&Configuration", nullptr, &TForm1::Options1Click,
         AdminOnly("Only Administrators may change the configuration."), ToolIcon::Config);
    separator(View1);
    item(View1, Filters1, "Filters1", "&Filters", "Ctrl+Alt+F", &TForm1::Filters1Click, nullptr,
         ToolIcon::Filter);
    item(View1, ShowAllClasses1, "ShowAllClasses1", "Show &All Classes", nullptr, nullptr);
    // Its checked state is read by FillPlanner and PopupMenu1Popup.
    ShowAllClasses1->setCheckable(true);
    separator(View1);
    item(View1, Reports1, "Reports1", "&Reports", "Alt+R", nullptr, nullptr, ToolIcon::Report);
    item(View1, PrintScheduleReport1, "PrintScheduleReport1", "&Print Schedule Report", nullptr,
         &TForm1::PrintScheduleReport1Click);
    item(View1, SheduleHTMLReport1, "SheduleHTMLReport1", "Schedule &HTML Report", nullptr,
         &TForm1::SheduleHTMLReport1Click);
    item(View1, Roster1, "Roster1", "S&tudent Roster", nullptr, nullptr);
    item(View1, DailySchedule1, "DailySchedule1", "&Daily Schedule", nullptr,
         &TForm1::DailySchedule1Click);
    item(View1, StudentGradebook1, "StudentGradebook1", "Student &Gradebook", nullptr, nullptr);
    separator(View1);
    item(View1, RefreshSchedule1, "RefreshSchedule1", "Refresh &Schedule", "Ctrl+R", nullptr,
         nullptr, ToolIcon::Refresh);

    menu(Tools1, "Tools1", "&Tools");
    item(Tools1, AddClasses1, "AddClasses1", "Edit Cl&ass Enrollment", "Ctrl+A", nullptr,
         UnlessUsersReadOnly("Only Administrators may edit class enrollment."), ToolIcon::AddClass);
    item(Tools1, AutoSchedule1, "AutoSchedule1", "Auto &Schedule Students", nullptr, nullptr,
         nullptr, ToolIcon::AutoSchedule);
    item(Tools1, AutoScheduleAllStudents1, "AutoScheduleAllStudents1",
         "Auto Schedule Students In &Bulk", nullptr, nullptr);
    item(Tools1, AssignRoomstoClasses1, "AssignRoomstoClasses1", "Assign &Rooms to Classes",
         nullptr, nullptr, AdminOnly("Only Administrators may assign rooms to classes."));
    item(Tools1, AssignInstructorstoClasses1, "AssignInstructorstoClasses1",
         "Assign &Instructors to Classes", nullptr, nullptr,
         AdminOnly("Only Administrators may assign instructors to classes."));
    item(Tools1, AssignStudentstoGroups1, "AssignStudentstoGroups1", "Assign Students to &Groups",
         nullptr, nullptr, AdminOnly("Only Administrators may assign students to groups."));
    item(Tools1, AutoSchedulebyRequirements1, "AutoSchedulebyRequirements1",
         "Auto Schedule by Re&quirements", nullptr, nullptr,
         AdminOnly("Only Administrators may use requirements-based scheduling."));
    item(Tools1, AccountsReceivable1, "AccountsReceivable1", "A&ccounts Receivable", nullptr,
         nullptr, UnlessUsersReadOnly("Only Administrators may edit accounts receivable."));

    menu(Help1, "Help1", "&Help");
    item(Help1, Index1, "Index1", "&Kestrova Help", nullptr, &TForm1::Index1Click, nullptr,
         ToolIcon::Help);
    item(Help1, Secondary1, "Secondary1", "&Secondary", nullptr, &TForm1::Secondary1Click);
    // Built hidden, so it stays out of the Help menu until setVisible(true) is called on it.
    Secondary1->setVisible(false);
    item(Help1, Search1, "Search1", "&Keyword Search", nullptr, &TForm1::Search1Click);
    item(Help1, CommonQuestions1, "CommonQuestions1", "Common &Questions", nullptr,
         &TForm1::CommonQuestions1Click);
    separator(Help1);
    item(Help1, KestrovaUrl1, "KestrovaUrl1", "&Kestrova Web Page", nullptr,
         &TForm1::KestrovaUrl1Click);
    item(Help1, VelmoraHome1, "VelmoraHome1", "Velmora &Home Page", nullptr,
         &TForm1::VelmoraHome1Click);
    item(Help1, EmailFeedback1, "EmailFeedback1", "Email &Feedback", nullptr,
         &TForm1::EmailFeedback1Click);
    separator(Help1);
    item(Help1, OtherVelmoraSoftware1, "OtherVelmoraSoftware1", "&Other Velmora Software", nullptr,
         nullptr);
    separator(Help1, &N2, "N2");
    item(Help1, About1, "About1", "&About", nullptr, &TForm1::About1Click);

    // The pop-up is parented to the window, which owns it; its four items start without handlers,
    // and SetUpPlanner supplies them.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    item(PopupMenu1, Deleteclass1, "Deleteclass1", "&Delete class", nullptr, nullptr);
    item(PopupMenu1, Addclass1, "Addclass1", "&Add class", nullptr, nullptr);
    item(PopupMenu1, Assigntoroom1, "Assigntoroom1", "Assign to &room", nullptr, nullptr);
    item(PopupMenu1, Assigntoinstructor1, "Assigntoinstructor1", "Assign to &instructor", nullptr,
         nullptr);
}

QToolButton *TForm1::AddToolButton(const char *name, const char *hint, QAction *command,
                                   ToolIcon icon)
{
    // The button belongs to ToolBar1; its enabled state follows the action it runs, found through
    // m_buttonCommand.
    auto *button = new QToolButton(ToolBar1);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(QString::fromUtf8(hint));
    button->setIcon(ToolBarIcon(icon));
    button->setIconSize(QSize(32, 32));
    button->setFixedSize(44, 40);
    button->setAutoRaise(true);
    ToolBar1->addWidget(button);
    // This map lets ApplyEnabled find the action whose handler decides the button's state, and
    // lets SetCommandHandler update every button sharing that action.
    m_buttonCommand.insert(button, command);
    // A click takes the same RunCommand path as the menu item, so refusals and a missing handler
    // behave the same from both.
    connect(button, &QToolButton::clicked, this, [this, command] { RunCommand(command); });
    ApplyEnabled(button);
    return button;
}

void TForm1::BuildToolBar()
{
    // BuildMenus must have created each action first: a null action gives the button no command,
    // and ApplyEnabled then keeps it disabled.
    btnFilter = AddToolButton("btnFilter", "Change filter", Filters1, ToolIcon::Filter);
    btnAddClass
        = AddToolButton("btnAddClass", "Edit class enrollment", AddClasses1, ToolIcon::AddClass);
    btnFind = AddToolButton("btnFind", "Find student", FindStudent1, ToolIcon::Find);
    btnFind->setText(QStringLiteral("Find"));
    btnFindNext = AddToolButton("btnFindNext", "Find next student", FindNext1, ToolIcon::FindNext);
    btnFindNext->setText(QStringLiteral("Next"));
    btnAutoSchedule
        = AddToolButton("btnAutoSchedule", "Auto Schedule", AutoSchedule1, ToolIcon::AutoSchedule);
    btnAutoSchedule->setText(QStringLiteral("Auto"));
    ToolBar1->addSeparator();
    tbtRefresh
        = AddToolButton("tbtRefresh", "Refresh schedule", RefreshSchedule1, ToolIcon::Refresh);
    ToolBar1->addSeparator();
    btnReport = AddToolButton("btnReport", "Schedule reports", Reports1, ToolIcon::Report);
    btnData = AddToolButton("btnData", "View data manager", DataManager1, ToolIcon::Data);
    btnConfig
        = AddToolButton("btnConfig", "View configuration options", Options1, ToolIcon::Config);
    ToolBar1->addSeparator();
    tbnHelp = AddToolButton("tbnHelp", "Help", Index1, ToolIcon::Help);
}

void TForm1::BuildLanguageProperties()
{
    // The list starts with the window caption, then each hint, then each caption, e.g.
    // "Form1.btnFind.Hint" comes before "Form1.btnFind.Caption".
    Language1->SetSeparator(QStringLiteral(";"));
    QStringList properties {QStringLiteral("Form1.Caption")};
    for (const char *name : kTranslatedHints)
        properties << QStringLiteral("Form1.%1.Hint").arg(QLatin1String(name));
    for (const char *name : kTranslatedCaptions)
        properties << QStringLiteral("Form1.%1.Caption").arg(QLatin1String(name));
    Language1->Properties = properties;
}

void TForm1::SetCommandHandler(QAction *command, Handler handler)
{
    // Replacing the handler re-evaluates the action and then each tool button mapped to it, so a
    // command that gains work enables its buttons too.
    m_commands[command].handler = std::move(handler);
    ApplyEnabled(command);
    for (auto it = m_buttonCommand.cbegin(); it != m_buttonCommand.cend(); ++it)
        if (it.value() == command)
            ApplyEnabled(it.key());
}

void TForm1::SetItemEnabled(QObject *item, bool enabled)
{
    // The permission is kept per object, apart from the handler, so a later SetCommandHandler
    // keeps it.
    m_permitted.insert(item, enabled);
    ApplyEnabled(item);
}

void TForm1::ApplyEnabled(QObject *item)
{
    // A tool button resolves to its mapped action; anything else is tried as an action itself, and
    // an object that is neither has no command and is disabled.
    QAction *command = m_buttonCommand.value(item, qobject_cast<QAction *>(item));
    const bool hasWork = command && m_commands.value(command).handler;
    // Both must hold, and a button's permission is its own entry, not its action's: that is why
    // UpdateLoginCommands sets DataManager1 and btnData separately.
    const bool enabled = m_permitted.value(item, true) && hasWork;
    if (auto *action = qobject_cast<QAction *>(item))
        action->setEnabled(enabled);
    else if (auto *widget = qobject_cast<QWidget *>(item))
        widget->setEnabled(enabled);
}

void TForm1::RunCommand(QAction *command)
{
    // A copy is taken so the handler may change m_commands while it runs; an action with no entry
    // gets an empty Command and does nothing.
    const Command found = m_commands.value(command);
    if (!found.handler)
        return;
    // The refusal runs only after a handler is found, and shows its own message when it refuses.
    if (found.refused && found.refused())
        return;
    found.handler();
}
