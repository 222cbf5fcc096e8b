/*
 * Data manager dialog over the data module's tables. A Detail tab has a radio group that picks one
 * of the views listed in Views() for the grid, and each view with a tab name has its own edit tab.
 * Two pointers, m_gridSource and m_navigatorSource, hold the current data sources.
 * RadioGroup1Click points both at the chosen view, while PageControl1Change moves only the
 * navigator to an edit tab's source, opens that view's lookup tables and sets which menu commands
 * are on. FormClose runs once, from done() or the destructor, and unbinds widgets, cancels pending
 * changes, clears index field names and closes the queries.
 */
#include "records/fTables.h"

#include "engine/DataMod.h"
#include "foundation/Config.h"
#include "foundation/Include.h"
#include "foundation/Lang.h"
#include "foundation/VelDBISAM.h"
#include "platform/db/Query.h"
#include "platform/errors/Exceptions.h"
#include "platform/errors/Guard.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/HelpService.h"
#include "platform/widgets/DataControls.h"
#include "platform/widgets/DataNavigator.h"
#include "platform/widgets/FindDialog.h"
#include "records/DetailGrid.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Opened into DM->qry2 by FormCreate and left open until FormClose closes it.
const QString kRoomTypesSql
    = QStringLiteral("SELECT DISTINCT RoomType FROM Rooms ORDER BY RoomType");

} // namespace

// One view: a pointer to a TDM data-source member, resolved against DM each time it is used, plus
// its edit tab's name and the lookup tables that tab needs.
struct TfrmTables::ViewInfo
{
    TDataSource TDM::*source;
    const char *tabName; // empty for the views seen only in the Detail grid
    std::vector<db::Table TDM::*> lookups; // opened with the edit tab
};

// Built once, on first call. The order must follow the view numbers (vClasses and the rest) and
// the radio captions in the constructor; PageControl1Change also uses an edit tab's position in
// m_editTabs as its index here, so the tabbed views come first.
const std::array<TfrmTables::ViewInfo, TfrmTables::ViewCount> &TfrmTables::Views()
{
    static const std::array<ViewInfo, ViewCount> views {{
        {&TDM::dsAccountsReceivable, "tabAccountsReceivable", {&TDM::tblStudents, &TDM::tblTerms}},
        {&TDM::dsAttendance,
         "tabAttendance",
         {&TDM::tblStudents, &TDM::tblClasses, &TDM::tblInstructors}},
        {&TDM::dsBuildings, "tabBuildings", {}},
        {&TDM::dsClasses,
         "tabClasses",
         {&TDM::tblClassTypes, &TDM::tblTerms, &TDM::tblRooms, &TDM::tblBuildings,
          &TDM::tblInstructors}},
        {&TDM::dsClassTimes, "tabClassTimes", {}},
        {&TDM::dsClassTypes, "tabClassTypes", {}},
        {&TDM::dsGradeBook, "tabGradeBook", {&TDM::tblStudents, &TDM::tblClasses}},
        {&TDM::dsGroups, "tabGroups", {}},
        {&TDM::dsHolidays, "tabHolidays", {}},
        {&TDM::dsInstructors, "tabInstructors", {}},
        {&TDM::dsRequirements, "tabRequirements", {&TDM::tblClassTypes, &TDM::tblInstructors}},
        {&TDM::dsRooms, "tabRooms", {}},
        {&TDM::dsStudents, "tabStudents", {&TDM::tblGroups}},
        {&TDM::dsStudentClasses, "tabStudentClasses", {&TDM::tblStudents, &TDM::tblClasses}},
        {&TDM::dsStudentDiscipline, "tabStudentDiscipline", {&TDM::tblStudents}},
        {&TDM::dsStudentHealth, "tabStudentHealth", {&TDM::tblStudents}},
        {&TDM::dsStudentPreReqs, "tabStudentPreReqs", {&TDM::tblStudents, &TDM::tblClassTypes}},
        {&TDM::dsTerms, "tabTerms", {}},
        {&TDM::dsUsers, "", {}},
        {&TDM::dsSecure, "", {}},
        {&TDM::DataSourceQ1, "", {}},
    }};
    return views;
}

// view must be one of the view numbers; it is not checked here.
TDataSource &TfrmTables::ViewSource(int view)
{
    return DM->*Views()[size_t(view)].source;
}

QString TfrmTables::TabName(int view)
{
    return QString::fromLatin1(Views()[size_t(view)].tabName);
}

TfrmTables::TfrmTables(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTables"));
    setWindowTitle(QStringLiteral("Data Manager"));
    setModal(true);
    resize(900, 640);
    ui::setHelpContext(*this, HelpContext);

    auto *layout = new QVBoxLayout(this);
    MainMenu1 = new QMenuBar(this);
    layout->setMenuBar(MainMenu1);
    DBAdvNavigator1 = new widgets::DataNavigator(this);
    // The delete confirmation is asked about whatever data set the navigator is bound to when the
    // delete happens.
    DBAdvNavigator1->DeleteQuestion = [this] { return DeleteRecordQuestion(*NavigatorDataSet()); };
    DBAdvNavigator1->setObjectName(QStringLiteral("DBAdvNavigator1"));
    layout->addWidget(DBAdvNavigator1);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);

    tabDetail = new QWidget;
    tabDetail->setObjectName(QStringLiteral("tabDetail"));
    auto *detail = new QHBoxLayout(tabDetail);
    RadioGroup1 = new QGroupBox(QStringLiteral("Select Data to View"), tabDetail);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto *items = new QVBoxLayout(RadioGroup1);
    // Each button's id is its view number, so checkedId and button(view) map straight onto
    // Views().
    m_viewButtons = new QButtonGroup(RadioGroup1);
    const char *const designed[ViewCount] = {
        "Accounts Receivable",
        "Attendance",
        "Buildings",
        "Classes",
        "Class Times",
        "Class Types",
        "Grade Book",
        "Groups",
        "Holidays",
        "Instructors",
        "Requirements",
        "Rooms",
        "Students",
        "Student Classes",
        "Student Discipline",
        "Student Health",
        "Student Pre-reqs",
        "Terms",
        "Users",
        "Security",
        "SQL File",
    };
    for (int i = 0; i < ViewCount; ++i) {
        auto *button = new QRadioButton(QString::fromLatin1(designed[i]), RadioGroup1);
        m_viewButtons->addButton(button, i);
        items->addWidget(button);
    }
    items->addStretch();
    // Checking a button in code emits no idClicked, so this starting choice runs no
    // RadioGroup1Click.
    m_viewButtons->button(vAccountsReceivable)->setChecked(true);
    connect(m_viewButtons, &QButtonGroup::idClicked, this,
            err::guard([this](int) { RadioGroup1Click(); }));
    detail->addWidget(RadioGroup1);
    DBGrid1 = new DetailGrid(tabDetail);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->OnTitleClick = [this](int field) { DBGrid1TitleClick(field); };
    detail->addWidget(DBGrid1, 1);
    PageControl1->addTab(tabDetail, QStringLiteral("Detail"));

    // Edit tabs and menus must exist before the language list below collects object names and
    // before FormCreate selects a tab and enables commands.
    BuildEditTabs();
    BuildMenus();

    // Both dialogs call back into this form; the second also drives replace and replace-all.
    FindDialog1 = new widgets::FindDialog(false, this);
    FindDialog1->setObjectName(QStringLiteral("FindDialog1"));
    FindDialog1->hideWholeWord();
    FindDialog1->OnFind = [this] { FindDialog1Find(); };
    ReplaceDialog1 = new widgets::FindDialog(true, this);
    ReplaceDialog1->setObjectName(QStringLiteral("ReplaceDialog1"));
    ReplaceDialog1->hideMatchCase();
    ReplaceDialog1->hideWholeWord();
    ReplaceDialog1->hideDirection();
    ReplaceDialog1->OnFind = [this] { ReplaceDialog1Find(); };
    ReplaceDialog1->OnReplace = [this] { ReplaceDialog1Replace(); };
    ReplaceDialog1->OnReplaceAll = [this] { ReplaceDialog1ReplaceAll(); };

    Language1 = new TLanguage(this);
    QStringList properties {QStringLiteral("frmTables.Caption")};
    // Every child that has an object name at this point gets a 'frmTables.<name>.Caption' key, so
    // objects created later get no key.
    for (const QObject *child : findChildren<QObject *>())
        if (!child->objectName().isEmpty())
            properties << QStringLiteral("frmTables.%1.Caption").arg(child->objectName());
    Language1->Properties = properties;

    // Connected after all tabs exist, so adding them fires no handler; FormCreate calls
    // PageControl1Change itself.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            err::guard([this](int) { PageControl1Change(); }));
    FormCreate();
}

// Shuts down through FormClose only if done() has not already done so, and only while the data
// module still exists.
TfrmTables::~TfrmTables()
{
    if (!m_closed && DM)
        FormClose();
}

void TfrmTables::BuildMenus()
{
    const auto menu = [this](QMenu *&member, const char *name, const char *caption) {
        member = MainMenu1->addMenu(QString::fromUtf8(caption));
        member->setObjectName(QString::fromLatin1(name));
    };
    // A null shortcut or handler is skipped, so an item can have neither.
    const auto item = [this](QMenu *parent, QAction *&member, const char *name, const char *caption,
                             const char *shortcut, void (TfrmTables::*click)()) {
        member = parent->addAction(QString::fromUtf8(caption));
        member->setObjectName(QString::fromLatin1(name));
        if (shortcut)
            member->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
        if (click)
            connect(member, &QAction::triggered, this,
                    err::guard([this, click](bool) { (this->*click)(); }));
    };
    // The maintenance commands (export, import, re-index, backup, restore, e-mailed backup) get
    // their work from their own unit.
    menu(File1, "File1", "&File");
    item(File1, ExporttoCSV1, "ExporttoCSV1", "&Export to CSV", nullptr,
         &TfrmTables::ExporttoCSV1Click);
    item(File1, ImportCSVFile1, "ImportCSVFile1", "I&mport CSV File", nullptr,
         &TfrmTables::ImportCSVFile1Click);
    File1->addSeparator();
    item(File1, NewSQLFile1, "NewSQLFile1", "&New SQL File", nullptr,
         &TfrmTables::NewSQLFile1Click);
    item(File1, EditSQLFile1, "EditSQLFile1", "E&dit SQL File", nullptr,
         &TfrmTables::EditSQLFile1Click);
    item(File1, ViewSQL1, "ViewSQL1", "&Open SQL File", nullptr, &TfrmTables::ViewSQL1Click);
    item(File1, ExecuteSQLFile1, "ExecuteSQLFile1", "Execute SQL File", nullptr,
         &TfrmTables::ExecuteSQLFile1Click);
    File1->addSeparator();
    item(File1, Repair1, "Repair1", "&Re-index Table", nullptr, &TfrmTables::Repair1Click);
    File1->addSeparator();
    item(File1, Close1, "Close1", "&Close", nullptr, &TfrmTables::Close1Click);

    menu(Search1, "Search1", "&Search");
    item(Search1, Find1, "Find1", "&Find", "Ctrl+F", &TfrmTables::Find1Click);
    item(Search1, Replace1, "Replace1", "&Replace", nullptr, &TfrmTables::Replace1Click);

    menu(Records1, "Records1", "&Records");
    item(Records1, Copy1, "Copy1", "&Copy", nullptr, &TfrmTables::Copy1Click);
    item(Records1, Paste1, "Paste1", "&Paste", nullptr, &TfrmTables::Paste1Click);
    item(Records1, Cut1, "Cut1", "Cu&t", nullptr, &TfrmTables::Cut1Click);
    Records1->addSeparator();
    item(Records1, InsertRecord1, "InsertRecord1", "&Insert Record", "Ctrl+I",
         &TfrmTables::InsertRecord1Click);
    item(Records1, DeleteSelectedRecords1, "DeleteSelectedRecords1", "&Delete Selected Records",
         "Ctrl+D", &TfrmTables::DeleteSelectedRecords1Click);
    item(Records1, DeleteAllRecords1, "DeleteAllRecords1", "Delete &All Records", nullptr,
         &TfrmTables::DeleteAllRecords1Click);
    Records1->addSeparator();
    item(Records1, Backup1, "Backup1", "&Backup Data", nullptr, &TfrmTables::Backup1Click);
    item(Records1, RestoreData1, "RestoreData1", "&Restore Data", nullptr,
         &TfrmTables::RestoreData1Click);
    item(Records1, EmailDataBackup1, "EmailDataBackup1", "&Email Data Backup", nullptr,
         &TfrmTables::EmailDataBackup1Click);

    menu(Help1, "Help1", "&Help");
    item(Help1, DataViews1, "DataViews1", "&Data Views", nullptr, &TfrmTables::DataViews1Click);
    item(Help1, DBEngineManual1, "DBEngineManual1", "DB &Engine Manual", nullptr,
         &TfrmTables::DBEngineManual1Click);
}

// Translation runs before RelabelWithEntityWords, so the configured terms replace translated
// captions.
void TfrmTables::FormCreate()
{
    ApplyLanguage(*Language1, AppDir, AppConfig->Language);
    RelabelWithEntityWords();
    OpenDialog1.InitialDir = AppConfig->DataDir;
    SaveDialog1.InitialDir = AppConfig->DataDir;

    // Grid and navigator both start on the Classes data source, after tblClasses is opened and
    // refreshed.
    m_gridSource = &DM->dsClasses;
    OpenTable(DM->tblClasses);
    DM->tblClasses.refresh();
    DBGrid1->setDataSet(m_gridSource->DataSet);
    m_navigatorSource = m_gridSource;
    DBAdvNavigator1->setDataSource(m_navigatorSource->DataSet);

    {
        // setCurrentWidget would emit currentChanged; with signals blocked, the handler runs once,
        // explicitly, below.
        const QSignalBlocker quiet(PageControl1);
        PageControl1->setCurrentWidget(EditTab(vClasses));
    }
    PageControl1Change();

    DM->qry2.close();
    DM->qry2.setSql(kRoomTypesSql);
    DM->qry2.open();
    // Lookups owned by the Classes and Requirements views are refilled after the room-type query
    // is open.
    for (const auto &[owner, lookup] : m_lookups)
        if (owner == vClasses || owner == vRequirements)
            lookup->refill();
}

void TfrmTables::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmTables::FormShow()
{
    raise();
    activateWindow();
}

// Builds a caption from the configured terms: with suffixes left untranslated, class term 'Class'
// gives 'Classes' and 'Class Times', and student term 'Student' gives 'Students'. Other views
// return the button's current text, so relabelling leaves them unchanged.
QString TfrmTables::ViewCaption(int view) const
{
    const TConfig &config = *AppConfig;
    const QString blank = QStringLiteral(" ");
    switch (view) {
    case vClasses:
        return config.ClassTerm + TranslateText(QStringLiteral("es"));
    case vClassTimes:
        return config.ClassTerm + blank + TranslateText(QStringLiteral("Times"));
    case vClassTypes:
        return config.ClassTerm + blank + TranslateText(QStringLiteral("Types"));
    case vInstructors:
        return config.InstructorTerm + TranslateText(QStringLiteral("s"));
    case vRooms:
        return config.RoomTerm + TranslateText(QStringLiteral("s"));
    case vStudents:
        return config.StudentTerm + TranslateText(QStringLiteral("s"));
    case vStudentClasses:
        return config.StudentTerm + blank + config.ClassTerm + TranslateText(QStringLiteral("es"));
    case vStudentDiscipline:
        return config.StudentTerm + blank + TranslateText(QStringLiteral("Discipline"));
    case vStudentHealth:
        return config.StudentTerm + blank + TranslateText(QStringLiteral("Health"));
    case vStudentPreReqs:
        return config.StudentTerm + blank + TranslateText(QStringLiteral("Pre-reqs"));
    case vTerms:
        return config.TermTerm + TranslateText(QStringLiteral("s"));
    default:
        return m_viewButtons->button(view)->text();
    }
}

void TfrmTables::RelabelWithEntityWords()
{
    // Every radio button is relabelled, but only the listed edit tabs; RelabelEditTabs runs
    // afterwards.
    for (int view = 0; view < ViewCount; ++view)
        m_viewButtons->button(view)->setText(ViewCaption(view));
    for (int view : {vClasses, vClassTypes, vInstructors, vRooms, vStudents, vStudentClasses,
                     vStudentDiscipline, vStudentHealth, vStudentPreReqs})
        PageControl1->setTabText(PageControl1->indexOf(EditTab(view)), ViewCaption(view));
    RelabelEditTabs();
}

int TfrmTables::ViewIndex() const
{
    // Gives -1 when no button is checked; the constructor checks one.
    return m_viewButtons->checkedId();
}

// Choosing the current view does nothing; otherwise RadioGroup1Click is called here, because
// checking in code fires no idClicked.
void TfrmTables::SetViewIndex(int index)
{
    if (index == ViewIndex())
        return;
    m_viewButtons->button(index)->setChecked(true);
    RadioGroup1Click();
}

bool TfrmTables::OnDetailTab() const
{
    return PageControl1->currentWidget() == tabDetail;
}

db::DataSet *TfrmTables::NavigatorDataSet() const
{
    return m_navigatorSource ? m_navigatorSource->DataSet : nullptr;
}

db::DataSet *TfrmTables::GridDataSet() const
{
    return m_gridSource ? m_gridSource->DataSet : nullptr;
}

// Null for the SQL-file view and for any grid data set that is not a db::Table.
db::Table *TfrmTables::GridTable() const
{
    return ViewIndex() == vSQLFile ? nullptr : dynamic_cast<db::Table *>(GridDataSet());
}

// Returns true, after telling the user, when the current tab is not Detail.
bool TfrmTables::RefuseOffDetail()
{
    if (OnDetailTab())
        return false;
    ui::dialogs().showMessage(
        TranslateText(QStringLiteral("This operation can only be performed in detail view.")));
    return true;
}

// Only Edit state is cancelled here; a pending insert is left as it is, whereas FormClose cancels
// both.
void TfrmTables::CancelEdit()
{
    db::DataSet *set = NavigatorDataSet();
    if (set && set->state() == db::DataSetState::Edit)
        set->cancel();
}

// The commands that need a table in the Detail grid are off while the SQL-file view is chosen.
void TfrmTables::SetDetailCommands()
{
    const bool table = ViewIndex() != vSQLFile;
    for (QAction *command : {Repair1, Replace1, Paste1, Cut1, InsertRecord1, DeleteSelectedRecords1,
                             DeleteAllRecords1})
        command->setEnabled(table);
}

// Grid commands follow whether Detail is the current tab, while Insert Record and Delete All stay
// on for every tab. On Detail, SetDetailCommands then turns the table-only ones off for the
// SQL-file view, so there Find and Copy stay on but Paste does not.
void TfrmTables::PageControl1Change()
{
    const bool detail = OnDetailTab();
    for (QAction *command : {Repair1, Find1, Replace1, Copy1, Paste1, Cut1, DeleteSelectedRecords1})
        command->setEnabled(detail);
    InsertRecord1->setEnabled(true);
    DeleteAllRecords1->setEnabled(true);
    if (detail)
        SetDetailCommands();
    // Pending edits of the previously bound set are dropped before rebinding.
    CancelEdit();
    if (detail) {
        // The SQL-file view is not rebuilt on returning to Detail, so its open SQL view stays as
        // it was.
        if (ViewIndex() != vSQLFile)
            RadioGroup1Click();
        return;
    }
    // An edit tab's view number is its position in m_editTabs; a tab not found gives the end
    // position, which the next check rejects.
    const int view
        = int(std::find(m_editTabs.begin(), m_editTabs.end(), PageControl1->currentWidget())
              - m_editTabs.begin());
    if (view >= EditTabCount)
        return;
    const ViewInfo &info = Views()[size_t(view)];
    // Only the navigator moves to the tab's source; the grid keeps its view. The lookup tables are
    // opened before the source's own data set, and the lookups this view owns are refilled after.
    m_navigatorSource = &(DM->*info.source);
    BindNavigator();
    for (db::Table TDM::*lookup : info.lookups)
        OpenTable(DM->*lookup);
    m_navigatorSource->DataSet->open();
    for (const auto &[owner, lookup] : m_lookups)
        if (owner == view)
            lookup->refill();
}

// Rebinds the Detail grid and the navigator to the checked view. Both are unbound and the SQL view
// ended first; the SQL-file view is then rebuilt by OpenSQLFile, and any other view opens its data
// source's set at the first record.
void TfrmTables::RadioGroup1Click()
{
    SetDetailCommands();
    CancelEdit();
    const int view = ViewIndex();
    EndSqlView();
    DBGrid1->setDataSet(nullptr);
    m_gridSource = nullptr;
    m_navigatorSource = nullptr;
    if (view == vSQLFile) {
        OpenSQLFile();
    } else {
        // The Security view opens DM->tblSecure itself before its data source's set is opened.
        if (view == vSecurity)
            OpenTable(DM->tblSecure);
        m_gridSource = &(DM->*Views()[size_t(view)].source);
        db::DataSet *set = m_gridSource->DataSet;
        set->open();
        set->first();
        DBGrid1->setDataSet(set);
        m_navigatorSource = m_gridSource;
    }
    // For the SQL-file view the navigator gets whatever OpenSQLFile left in m_navigatorSource,
    // which may be none.
    BindNavigator();
}

void TfrmTables::BindNavigator()
{
    DBAdvNavigator1->setDataSource(NavigatorDataSet());
}

void TfrmTables::Close1Click()
{
    accept();
}

// Every accept or reject passes here; m_closed makes FormClose run once across this method and the
// destructor.
void TfrmTables::done(int result)
{
    if (!m_closed)
        FormClose();
    QDialog::done(result);
}

void TfrmTables::FormClose()
{
    // Set before any step that can throw, so a failure here is not retried from the destructor.
    m_closed = true;
    try {
        db::DataSet *set = NavigatorDataSet();
        // Unlike CancelEdit, an unposted insert is cancelled too.
        if (set
            && (set->state() == db::DataSetState::Edit || set->state() == db::DataSetState::Insert))
            set->cancel();
        DBGrid1->setDataSet(nullptr);
        DBAdvNavigator1->setDataSource(nullptr);
        m_sqlView.reset();
        DM->qry.close();
        // Index field names are cleared on each of these tables, so none keeps a field-name
        // ordering after the dialog closes.
        for (db::Table *table : {&DM->tblClasses,        &DM->tblRooms,
                                 &DM->tblInstructors,    &DM->tblUsers,
                                 &DM->tblStudents,       &DM->tblTerms,
                                 &DM->tblBuildings,      &DM->tblSecure,
                                 &DM->tblStudentClasses, &DM->tblStudentPreReqs,
                                 &DM->tblClassTypes,     &DM->tblAttendance,
                                 &DM->tblGroups,         &DM->tblClassTimes,
                                 &DM->tblGradeBook,      &DM->tblRequirements,
                                 &DM->tblHolidays,       &DM->tblStudentDiscipline,
                                 &DM->tblStudentHealth,  &DM->tblAccountsReceivable,
                                 &DM->tblScheduleTmp})
            if (!table->indexFieldNames().isEmpty())
                table->setIndexFieldNames(QString());
        DM->qry2.close();
    } catch (const std::exception &e) {
        // Failures are reported, not thrown: a KesError shows its own message, and any other
        // std::exception its what() text decoded as local 8-bit. Exceptions not derived from
        // std::exception still propagate.
        const auto *kes = dynamic_cast<const err::KesError *>(&e);
        ui::dialogs().showMessage(kes ? kes->message() : QString::fromLocal8Bit(e.what()));
    }
}
