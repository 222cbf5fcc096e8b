// The options dialog's components, layout and wiring; what they do is in fConfigOptions.cpp and
// fConfigSites.cpp.
#include "mainwindow/fConfig.h"

#include "foundation/Config.h"
#include "foundation/Lang.h"
#include "platform/errors/Guard.h"
#include "platform/ui/HelpService.h"
#include "platform/widgets/StringGridWidget.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The context of the dialog as a whole. The Help button always opens this one, whichever tab is
// showing.
constexpr int kHelpContext = 240;

// Help contexts of the tabs, in tab order; 0 for a tab without one of its own.
constexpr int kTabContexts[] = {250, 260, 0, 280, 290, 300, 310};

// Sets the object name and returns the same pointer, so a widget can be created and named in one
// expression. The names match the entries of kTranslatedCaptions.
template<typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Captions are read as UTF-8, while the radio-button captions further down use Latin-1.
QCheckBox *checkBox(QWidget *parent, const char *name, const char *caption)
{
    return named(new QCheckBox(QString::fromUtf8(caption), parent), name);
}

QLineEdit *lineEdit(QWidget *parent, const char *name)
{
    return named(new QLineEdit(parent), name);
}

// A label built without a name gets an empty object name, so it is not one of the translated
// captions.
QLabel *label(QWidget *parent, const char *caption, QWidget *buddy, const char *name = "")
{
    auto *result = named(new QLabel(QString::fromUtf8(caption), parent), name);
    result->setBuddy(buddy);
    return result;
}

QToolButton *browseButton(QWidget *parent, const char *name)
{
    auto *button = named(new QToolButton(parent), name);
    button->setText(QStringLiteral("..."));
    return button;
}

// The edit gets stretch 1 and takes all spare width, while the browse button keeps its own size.
QHBoxLayout *row(QWidget *edit, QWidget *button)
{
    auto *layout = new QHBoxLayout;
    layout->addWidget(edit, 1);
    layout->addWidget(button);
    return layout;
}

// The components whose captions a language file may set, beside the form's own caption.
const char *const kTranslatedCaptions[] = {
    "tsGeneral",
    "tsSchedule",
    "tsScript",
    "tsSites",
    "tsData",
    "tsTerms",
    "tsMail",
    "gbProgram",
    "gbSecurity",
    "gbHelpFile",
    "gbTimePeriod",
    "gbScheduleOptions",
    "gbSmtp",
    "gbMailOptions",
    "chkShowSplash",
    "chkNoLines",
    "chkTeachClassMoreThanOnceADay",
    "chkShowTipsAtStartUp",
    "chkEnableSecurity",
    "chkUsersReadOnly",
    "btnRecreateSchedTimes",
    "btnAddDailyScheduleTimes",
    "chkHalfHour",
    "rgSchedulingType",
    "rbStudents",
    "rbGroups",
    "chkAuthentication",
    "chkNotifyOnDrop",
    "chkUseMAPI",
    "Delete1",
    "Insert1",
    "OKBtn",
    "CancelBtn",
    "HelpBtn",
};

} // namespace

// Every control must exist before Language1 is created and translated, and before RefreshOptions
// fills the controls. The order is captions first, then a fresh read of the settings, then the
// values.
TfrmConfig::TfrmConfig(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmConfig"));
    setWindowTitle(QStringLiteral("Kestrova Configuration"));
    ui::setHelpContext(*this, kHelpContext);

    auto *layout = new QVBoxLayout(this);
    // The tabs are added in the order kTabContexts lists their help contexts.
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    PageControl1->addTab(named(BuildGeneralTab(), "tsGeneral"), QStringLiteral("General"));
    PageControl1->addTab(named(BuildScheduleTab(), "tsSchedule"), QStringLiteral("Schedule"));
    PageControl1->addTab(named(BuildScriptTab(), "tsScript"), QStringLiteral("Schedule Script"));
    PageControl1->addTab(named(BuildSitesTab(), "tsSites"), QStringLiteral("Site Editor"));
    PageControl1->addTab(named(BuildDataTab(), "tsData"), QStringLiteral("Data"));
    PageControl1->addTab(named(BuildTermsTab(), "tsTerms"), QStringLiteral("Terms"));
    PageControl1->addTab(named(BuildMailTab(), "tsMail"), QStringLiteral("E-mail"));
    // The array needs an entry for every tab index, since i runs up to count()-1. A zero entry
    // means the loop sets no context for that tab.
    for (int i = 0; i < PageControl1->count(); ++i)
        if (kTabContexts[i] != 0)
            ui::setHelpContext(*PageControl1->widget(i), kTabContexts[i]);
    layout->addWidget(PageControl1, 1);

    auto *buttons = new QDialogButtonBox(this);
    // Given ActionRole like the password dialog's OK, so the box never emits accepted for it.
    // Closing after OK is left to OKBtnClick, and anything it throws is handled by err::guarded.
    OKBtn = named(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::ActionRole), "OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = named(buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole),
                      "CancelBtn");
    HelpBtn
        = named(buttons->addButton(QStringLiteral("&Help"), QDialogButtonBox::HelpRole), "HelpBtn");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(OKBtn, &QPushButton::clicked, this, [this] { err::guarded([this] { OKBtnClick(); }); });
    connect(HelpBtn, &QPushButton::clicked, this, [] { ui::help().showContext(kHelpContext); });

    // Parented to the dialog, so it is destroyed with the dialog.
    Language1 = new TLanguage(this);
    Language1->setObjectName(QStringLiteral("Language1"));
    BuildLanguageProperties();

    // ApplyLanguage uses the language named in AppConfig. ReadOptions then reloads the shared
    // settings so the controls show what is stored, not earlier unsaved values.
    ApplyLanguage(*Language1, AppDir, AppConfig->Language);
    AppConfig->ReadOptions();
    RefreshOptions();
}

QWidget *TfrmConfig::BuildGeneralTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);

    auto *program = named(new QGroupBox(QStringLiteral("Program Options"), page), "gbProgram");
    auto *programLayout = new QVBoxLayout(program);
    chkShowSplash = checkBox(program, "chkShowSplash", "Show Splash Screen");
    chkNoLines = checkBox(program, "chkNoLines", "No lines in schedule reports");
    chkTeachClassMoreThanOnceADay
        = checkBox(program, "chkTeachClassMoreThanOnceADay", "Teach class more than once per day");
    chkShowTipsAtStartUp = checkBox(program, "chkShowTipsAtStartUp", "Show tips at start up");
    for (QWidget *w :
         {chkShowSplash, chkNoLines, chkTeachClassMoreThanOnceADay, chkShowTipsAtStartUp})
        programLayout->addWidget(w);
    layout->addWidget(program);

    auto *security = named(new QGroupBox(QStringLiteral("Security Options"), page), "gbSecurity");
    auto *securityLayout = new QVBoxLayout(security);
    chkEnableSecurity = checkBox(security, "chkEnableSecurity", "Enable Security");
    chkUsersReadOnly = checkBox(security, "chkUsersReadOnly", "Users Read Only");
    securityLayout->addWidget(chkEnableSecurity);
    securityLayout->addWidget(chkUsersReadOnly);
    layout->addWidget(security);
    // clicked fires only when the user clicks, not on setChecked. Code that sets the box must
    // update the dependent control itself.
    connect(chkEnableSecurity, &QCheckBox::clicked, this, [this] { SetSecureCtrls(); });

    auto *helpFile
        = named(new QGroupBox(QStringLiteral("Secondary Help File"), page), "gbHelpFile");
    auto *helpLayout = new QFormLayout(helpFile);
    cedtFName = lineEdit(helpFile, "cedtFName");
    Button1 = browseButton(helpFile, "Button1");
    cedtDesc = lineEdit(helpFile, "cedtDesc");
    helpLayout->addRow(label(helpFile, "File Name:", cedtFName), row(cedtFName, Button1));
    helpLayout->addRow(label(helpFile, "Description:", cedtDesc), cedtDesc);
    layout->addWidget(helpFile);
    layout->addStretch(1);
    connect(Button1, &QToolButton::clicked, this, [this] { Button1Click(); });
    // editingFinished fires on Enter or when the box loses focus, so the check runs once per edit,
    // not once per keystroke.
    connect(cedtFName, &QLineEdit::editingFinished, this, [this] { cedtFNameExit(); });
    return page;
}

QWidget *TfrmConfig::BuildScheduleTab()
{
    auto *page = new QWidget;
    auto *layout = new QHBoxLayout(page);

    auto *period
        = named(new QGroupBox(QStringLiteral("Schedule Time Period"), page), "gbTimePeriod");
    auto *periodLayout = new QFormLayout(period);
    cedtStart = lineEdit(period, "cedtStart");
    cedtEnd = lineEdit(period, "cedtEnd");
    edtInc = lineEdit(period, "edtInc");
    lboxDOW = named(new QListWidget(period), "lboxDOW");
    // In MultiSelection mode each click toggles one day without Ctrl. The rows follow
    // kConfigDayCodes, Su to Sa.
    lboxDOW->setSelectionMode(QAbstractItemView::MultiSelection);
    lboxDOW->addItems(kConfigDayCodes);
    btnRecreateSchedTimes
        = named(new QPushButton(QStringLiteral("&Recreate schedule times"), period),
                "btnRecreateSchedTimes");
    btnAddDailyScheduleTimes
        = named(new QPushButton(QStringLiteral("&Add daily schedule times"), period),
                "btnAddDailyScheduleTimes");
    periodLayout->addRow(label(period, "Start:", cedtStart), cedtStart);
    periodLayout->addRow(label(period, "End:", cedtEnd), cedtEnd);
    periodLayout->addRow(label(period, "Interval:", edtInc), edtInc);
    periodLayout->addRow(label(period, "Days", lboxDOW), lboxDOW);
    periodLayout->addRow(btnRecreateSchedTimes);
    periodLayout->addRow(btnAddDailyScheduleTimes);
    layout->addWidget(period);

    auto *right = new QVBoxLayout;
    auto *options
        = named(new QGroupBox(QStringLiteral("Schedule Options"), page), "gbScheduleOptions");
    auto *optionsLayout = new QFormLayout(options);
    chkHalfHour = checkBox(options, "chkHalfHour", "Fractional Hour Time Schedule");
    edtMinCol = lineEdit(options, "edtMinCol");
    edtMinRowHeight = lineEdit(options, "edtMinRowHeight");
    optionsLayout->addRow(chkHalfHour);
    optionsLayout->addRow(label(options, "Min column width:", edtMinCol), edtMinCol);
    optionsLayout->addRow(label(options, "Min row height:", edtMinRowHeight), edtMinRowHeight);
    right->addWidget(options);

    rgSchedulingType
        = named(new QGroupBox(QStringLiteral("Scheduling Type"), page), "rgSchedulingType");
    auto *typeLayout = new QVBoxLayout(rgSchedulingType);
    // The group is parented to the group box. The ids follow the loop: Students is 0 and Groups is
    // 1.
    m_schedulingType = new QButtonGroup(rgSchedulingType);
    int id = 0;
    for (const auto &[name, caption] :
         {std::pair {"rbStudents", "Students"}, std::pair {"rbGroups", "Groups"}}) {
        auto *button
            = named(new QRadioButton(QString::fromLatin1(caption), rgSchedulingType), name);
        m_schedulingType->addButton(button, id++);
        typeLayout->addWidget(button);
    }
    right->addWidget(rgSchedulingType);
    right->addStretch(1);
    layout->addLayout(right);

    connect(cedtStart, &QLineEdit::editingFinished, this, [this] { cedtStartExit(); });
    connect(cedtEnd, &QLineEdit::editingFinished, this, [this] { cedtEndExit(); });
    // ExtractInteger refuses a lone minus sign with a conversion error, shown by the guard.
    connect(edtInc, &QLineEdit::textChanged, this,
            [this] { err::guarded([this] { edtIncChange(); }); });
    connect(edtMinCol, &QLineEdit::textChanged, this,
            [this] { err::guarded([this] { edtMinColChange(); }); });
    connect(edtMinRowHeight, &QLineEdit::textChanged, this,
            [this] { err::guarded([this] { edtMinRowHeightChange(); }); });
    // A time box that is empty or not a time ends these with a conversion error.
    connect(btnRecreateSchedTimes, &QPushButton::clicked, this,
            [this] { err::guarded([this] { btnRecreateSchedTimesClick(); }); });
    connect(btnAddDailyScheduleTimes, &QPushButton::clicked, this,
            [this] { err::guarded([this] { btnAddDailyScheduleTimesClick(); }); });
    return page;
}

QWidget *TfrmConfig::BuildScriptTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    memScheduleScript = named(new QPlainTextEdit(page), "memScheduleScript");
    layout->addWidget(memScheduleScript);
    return page;
}

QWidget *TfrmConfig::BuildSitesTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    sgrdSites = named(new widgets::StringGridWidget(page), "sgrdSites");
    widgets::ScheduleGridModel &grid = sgrdSites->grid();
    grid.setColumnCount(2);
    // Row 0 is the fixed header, which leaves one empty data row to start with. Column widths are
    // 142 and 365 pixels.
    grid.setRowCount(2);
    grid.setFixedRows(1);
    grid.setFixedCols(0);
    grid.setColWidth(0, 142);
    grid.setColWidth(1, 365);
    sgrdSites->setTabAddsRow(true);
    sgrdSites->setEditTriggers(QAbstractItemView::AllEditTriggers);
    sgrdSites->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // For a scroll area the request position is in viewport coordinates, so it is mapped to the
    // screen through the viewport below.
    sgrdSites->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(sgrdSites);

    // The menu is parented to the dialog, not to the grid; its actions act on the grid through the
    // slots.
    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    Delete1 = named(PopupMenu1->addAction(QStringLiteral("&Delete")), "Delete1");
    Insert1 = named(PopupMenu1->addAction(QStringLiteral("&Insert")), "Insert1");
    connect(Delete1, &QAction::triggered, this, [this] { Delete1Click(); });
    connect(Insert1, &QAction::triggered, this, [this] { Insert1Click(); });
    connect(sgrdSites, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupMenu1->popup(sgrdSites->viewport()->mapToGlobal(pos));
    });
    connect(sgrdSites, &widgets::StringGridWidget::cellEdited, this,
            [this] { sgrdSitesAfterEdit(); });
    // Key presses go to the view itself and mouse presses to its viewport, so the dialog filters
    // both; eventFilter tells them apart.
    sgrdSites->installEventFilter(this);
    sgrdSites->viewport()->installEventFilter(this);
    return page;
}

QWidget *TfrmConfig::BuildDataTab()
{
    auto *page = new QWidget;
    auto *layout = new QFormLayout(page);
    diredtDataPath = lineEdit(page, "diredtDataPath");
    Button2 = browseButton(page, "Button2");
    layout->addRow(label(page, "Data Location:", diredtDataPath), row(diredtDataPath, Button2));
    chkDefaultDataLocation = checkBox(page, "chkDefaultDataLocation", "Default Data Location");
    // Hidden but still in the layout, so its checked state can be kept without being shown.
    chkDefaultDataLocation->setVisible(false);
    layout->addRow(chkDefaultDataLocation);
    connect(Button2, &QToolButton::clicked, this, [this] { Button2Click(); });
    return page;
}

QWidget *TfrmConfig::BuildTermsTab()
{
    auto *page = new QWidget;
    auto *layout = new QFormLayout(page);
    // Creates each term box and adds a labelled row in call order.
    const auto term = [&](QLineEdit *&member, const char *name, const char *caption) {
        member = lineEdit(page, name);
        layout->addRow(label(page, caption, member), member);
    };
    term(eStudentTerm, "eStudentTerm", "Student:");
    term(eClassTerm, "eClassTerm", "Class:");
    term(eInstructorTerm, "eInstructorTerm", "Instructor:");
    term(eTermTerm, "eTermTerm", "Term:");
    term(eRoomTerm, "eRoomTerm", "Room:");
    return page;
}

QWidget *TfrmConfig::BuildMailTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);

    auto *smtp = named(new QGroupBox(QStringLiteral("SMTP server options"), page), "gbSmtp");
    auto *smtpLayout = new QFormLayout(smtp);
    chkAuthentication = checkBox(smtp, "chkAuthentication", "Enable authentication");
    edtEmailLoginID = lineEdit(smtp, "edtEmailLoginID");
    edtEmailPassword = lineEdit(smtp, "edtEmailPassword");
    edtEmailPassword->setEchoMode(QLineEdit::Password);
    edtSMTPHost = lineEdit(smtp, "edtSMTPHost");
    edtDefaultFromEMailAddress = lineEdit(smtp, "edtDefaultFromEMailAddress");
    edtDomain = lineEdit(smtp, "edtDomain");
    // These three labels are kept as members, unlike the other labels built here.
    lblEmailLoginID = label(smtp, "Login ID:", edtEmailLoginID, "lblEmailLoginID");
    lblEmailPassword = label(smtp, "Password:", edtEmailPassword, "lblEmailPassword");
    lblSMTPHost = label(smtp, "SMTP Mail Host:", edtSMTPHost, "lblSMTPHost");
    smtpLayout->addRow(chkAuthentication);
    smtpLayout->addRow(lblEmailLoginID, edtEmailLoginID);
    smtpLayout->addRow(lblEmailPassword, edtEmailPassword);
    smtpLayout->addRow(lblSMTPHost, edtSMTPHost);
    smtpLayout->addRow(label(smtp, "Default from e-mail:", edtDefaultFromEMailAddress),
                       edtDefaultFromEMailAddress);
    smtpLayout->addRow(label(smtp, "Domain:", edtDomain), edtDomain);
    layout->addWidget(smtp);

    auto *options = named(new QGroupBox(QStringLiteral("Mail Options"), page), "gbMailOptions");
    auto *optionsLayout = new QVBoxLayout(options);
    chkNotifyOnDrop = checkBox(options, "chkNotifyOnDrop", "Notify on class drop");
    chkUseMAPI = checkBox(options, "chkUseMAPI", "Use MAPI");
    optionsLayout->addWidget(chkNotifyOnDrop);
    optionsLayout->addWidget(chkUseMAPI);
    layout->addWidget(options);
    layout->addStretch(1);

    connect(chkUseMAPI, &QCheckBox::clicked, this, [this] { chkUseMAPIClick(); });
    connect(chkAuthentication, &QCheckBox::clicked, this, [this] { chkAuthenticationClick(); });
    connect(edtDefaultFromEMailAddress, &QLineEdit::editingFinished, this,
            [this] { edtDefaultFromEMailAddressExit(); });
    return page;
}

void TfrmConfig::BuildLanguageProperties()
{
    // The language keys have the form "frmConfig.<name>.Caption"; for example, gbSmtp gives
    // "frmConfig.gbSmtp.Caption". The form's own caption comes first, and the day list's items
    // come last.
    QStringList properties {QStringLiteral("frmConfig.Caption")};
    for (const char *name : kTranslatedCaptions)
        properties << QStringLiteral("frmConfig.%1.Caption").arg(QLatin1String(name));
    properties << QStringLiteral("frmConfig.lboxDOW.Items");
    Language1->Properties = properties;
    // ";" is passed to SetSeparator.
    Language1->SetSeparator(QStringLiteral(";"));
}

int TfrmConfig::SchedulingTypeIndex() const
{
    // checkedId returns -1 while no scheduling type is checked.
    return m_schedulingType->checkedId();
}

void TfrmConfig::SetSchedulingTypeIndex(int index)
{
    // Only ids 0 and 1 have buttons. For any other index button() returns null, and the current
    // choice stays as it is.
    if (QAbstractButton *button = m_schedulingType->button(index))
        button->setChecked(true);
}

void TfrmConfig::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    raise();
    activateWindow();
    // Every time the dialog is shown it opens on the General tab with focus on the tabs, whichever
    // tab was open before.
    PageControl1->setCurrentIndex(0);
    PageControl1->setFocus();
}

bool TfrmConfig::eventFilter(QObject *watched, QEvent *event)
{
    // After the handler runs, the event falls through to the base filter, so the grid still
    // processes the key itself.
    if (watched == sgrdSites && event->type() == QEvent::KeyPress) {
        sgrdSitesKeyDown(static_cast<QKeyEvent *>(event)->key());
    } else if (watched == sgrdSites->viewport() && event->type() == QEvent::MouseButtonPress) {
        // Every press reaches sgrdSitesMouseDown before the header test below. Only a press on a
        // fixed row is swallowed by returning true.
        const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
        sgrdSitesMouseDown(pos);
        // The view itself would make a pressed header cell current; only data rows may be.
        const QModelIndex cell = sgrdSites->indexAt(pos);
        if (cell.isValid() && cell.row() < sgrdSites->grid().fixedRows())
            return true;
    }
    // The base filter lets every other event carry on to its target.
    return QDialog::eventFilter(watched, event);
}
