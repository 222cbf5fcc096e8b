/*
 * The reporting dialog lists the templates found in the Reports folder as radio buttons beside
 * filter boxes (student or group, class, room, instructor, term or date, free SQL) and runs the
 * chosen template for preview or printing. The boxes start from the saved schedule filter.
 * Choosing a template loads it, and ReportBoxesFor turns its "SQL" variable into the set of boxes
 * to enable. FilterValues and GridExtraCondition turn the enabled boxes into conditions for a run.
 * The constructor opens tblScheduleTmp and the destructor closes it; each showing lists the
 * templates again and keeps the window on screen.
 */
#include "records/fRep.h"

#include "engine/DataMod.h"
#include "engine/ReportHost.h"
#include "engine/SqlValues.h"
#include "foundation/Config.h"
#include "foundation/Include.h"
#include "foundation/Lang.h"
#include "foundation/Schedule.h"
#include "foundation/VelDBISAM.h"
#include "foundation/VelFile.h"
#include "foundation/VelShell.h"
#include "foundation/VelTime.h"
#include "foundation/fMail.h"
#include "mainwindow/FilterBoxes.h"
#include "platform/errors/Exceptions.h"
#include "platform/errors/Guard.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/FileFilter.h"
#include "platform/ui/HelpService.h"
#include "platform/widgets/CompletingComboBox.h"
#include "platform/widgets/ScheduleGridModel.h"
#include "records/WrappingStatusBar.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Help contexts for the help service: the dialog's own, which the Reporting menu item also uses,
// and the custom reporting topic.
constexpr int kHelpContext = 180;
constexpr int kCustomReportingHelpContext = 315;

// Turns a configured term into a label caption: "Room" gives "Room:".
QString Colon(const QString &word)
{
    return word + QLatin1Char(':');
}

} // namespace

// The trailing slash lets callers append a file name directly, as GetReportFileName and the Old
// subfolder message do.
QString TfrmRep::ReportsDir()
{
    return AppDir + QStringLiteral("Reports/");
}

TfrmRep::TfrmRep(QWidget *parent)
    : QDialog(parent), m_grid(std::make_unique<widgets::ScheduleGridModel>()),
      m_printer(std::make_unique<QPrinter>())
{
    setObjectName(QStringLiteral("frmRep"));
    setWindowTitle(QStringLiteral("Reporting"));
    ui::setHelpContext(*this, kHelpContext);
    frxReport1.setMailHook([this](const QString &pdf) {
        MailAttachment(frxReport1.title(), pdf, QApplication::activeWindow());
    });

    // The filter boxes stack in one grid layout in the order of these calls, sharing the row
    // counter.
    auto *filters = new QGridLayout;
    int row = 0;
    AddFilterBox(this, filters, row, lblStudent, cboStudent, "lblStudent", "cboStudent");
    AddFilterBox(this, filters, row, lblClass, cboClass, "lblClass", "cboClass");
    AddFilterBox(this, filters, row, lblRoom, cboRoom, "lblRoom", "cboRoom");
    AddFilterBox(this, filters, row, lblInstructor, cboInstructor, "lblInstructor",
                 "cboInstructor");
    // Only the student box starts enabled; rgReportClick later enables boxes to match the SQL of
    // the loaded template.
    for (QWidget *off :
         {static_cast<QWidget *>(cboClass), static_cast<QWidget *>(lblClass),
          static_cast<QWidget *>(cboRoom), static_cast<QWidget *>(lblRoom),
          static_cast<QWidget *>(cboInstructor), static_cast<QWidget *>(lblInstructor)})
        off->setEnabled(false);

    rgDateFilterItems = AddDateFilterGroup(this, filters, row, rgDateFilter);
    AddFilterBox(this, filters, row, lblTerm, cboTerm, "lblTerm", "cboTerm");
    AddDateBox(this, filters, row, lblDate, dtpDate);
    AddSqlBox(this, filters, row, lblSQL, memSQL);

    rgReport = new QGroupBox(QStringLiteral("Report on"), this);
    rgReport->setObjectName(QStringLiteral("rgReport"));
    // However many templates there are, the list scrolls within the window.
    auto *scroller = new QScrollArea(rgReport);
    scroller->setObjectName(QStringLiteral("rgReportScroller"));
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_reportList = new QWidget;
    auto *listLayout = new QVBoxLayout(m_reportList);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addStretch();
    scroller->setWidget(m_reportList);
    (new QVBoxLayout(rgReport))->addWidget(scroller);
    // Button ids in this group are indexes into m_reports, and ListReports assigns them in that
    // order.
    rgReportItems = new QButtonGroup(rgReport);

    btnPreview = new QPushButton(QStringLiteral("Pre&view"), this);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    // Preview is the default, so Enter previews. Print and Cancel turn off auto-default so focus
    // on them does not take Enter.
    btnPreview->setDefault(true);
    btnPrint = new QPushButton(QStringLiteral("&Print"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    StatusBar1 = new WrappingStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);

    auto *body = new QHBoxLayout;
    body->addWidget(rgReport, 1);
    body->addLayout(filters, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnPreview);
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    // BuildMenu creates MainMenu1, so it must run before setMenuBar.
    BuildMenu();
    layout->setMenuBar(MainMenu1);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);

    connect(btnPreview, &QPushButton::clicked, this,
            err::guard([this](bool) { PrintPreview1Click(); }));
    connect(btnPrint, &QPushButton::clicked, this, err::guard([this](bool) { Print1Click(); }));
    // Cancel rejects the dialog, while the Close menu item accepts it.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(rgReportItems, &QButtonGroup::idClicked, this,
            err::guard([this](int) { rgReportClick(); }));
    connect(rgDateFilterItems, &QButtonGroup::idClicked, this,
            err::guard([this](int) { rgDateFilterClick(); }));

    Language1 = new TLanguage(this);
    Language1->setObjectName(QStringLiteral("Language1"));
    Language1->Properties = {
        QStringLiteral("frmRep.Caption"),          QStringLiteral("frmRep.lblSQL.Caption"),
        QStringLiteral("frmRep.rgReport.Caption"), QStringLiteral("frmRep.rgDateFilter.Caption"),
        QStringLiteral("frmRep.lblDate.Caption"),  QStringLiteral("frmRep.btnPreview.Caption"),
        QStringLiteral("frmRep.btnPrint.Caption"), QStringLiteral("frmRep.btnCancel.Caption"),
        QStringLiteral("frmRep.File1.Caption"),    QStringLiteral("frmRep.CustomReports1.Caption"),
        QStringLiteral("frmRep.Help1.Caption"),
    };
    // Translates the captions named in the Properties list just above, so that list must be filled
    // first.
    ApplyLanguage(*Language1, AppDir, AppConfig->Language);

    RegisterReportDataSets(frxReport1, *DM);
    DM->frxDBDataset1.setDataSet(&DM->qryReport);
    // A failed move does not stop the dialog; the status bar names the Old subfolder that could
    // not be made.
    if (!MoveOldReportFiles(ReportsDir()))
        StatusBar1->showMessage(TranslateText(QStringLiteral("Could not create the folder"))
                                + QLatin1Char(' ') + ReportsDir() + QStringLiteral("Old/"));
    // The default extension is the template extension with its first character dropped and
    // uppercased; the filter pattern puts "*" before the full extension.
    OpenDialog1.DefaultExt = report::kTemplateExtension.mid(1).toUpper();
    OpenDialog1.Filter
        = QStringLiteral("Custom Report|*%1|Any File|*.*").arg(report::kTemplateExtension);
    OpenDialog1.InitialDir = ReportsDir();

    const TConfig &config = *AppConfig;
    // SchedulingType 1 labels the first box "Group:", yet FillBoxes fills it with groups for any
    // nonzero type.
    lblStudent->setText(config.SchedulingType == 1 ? QStringLiteral("Group:")
                                                   : Colon(config.StudentTerm));
    lblInstructor->setText(Colon(config.InstructorTerm));
    lblClass->setText(Colon(config.ClassTerm));
    lblRoom->setText(Colon(config.RoomTerm));
    lblTerm->setText(Colon(config.TermTerm));
    FillBoxes();

    // This table stays open while the dialog lives; the destructor closes it.
    OpenTable(DM->tblScheduleTmp);
    // The grid has 9 columns, 2 of them fixed, and 48 rows; Form1 then sets up its day columns.
    m_grid->setFixedCols(2);
    m_grid->setColumnCount(9);
    m_grid->setRowCount(48);
    // When the saved filter type has no button, nothing is checked. rgDateFilterClick then sees id
    // -1 and enables the date box.
    if (QAbstractButton *kind = rgDateFilterItems->button(ScheduleFilter->DateFilterType))
        kind->setChecked(true);
    rgDateFilterClick();
    Form1->SetupDayColumns(*m_grid);
    resize(640, 480);
}

// A KesError while closing the table is shown to the user instead of leaving the destructor. The
// DM check skips closing once the data module is gone.
TfrmRep::~TfrmRep()
{
    try {
        if (DM)
            DM->tblScheduleTmp.close();
    } catch (const err::KesError &e) {
        ui::dialogs().showMessage(e.message());
    }
}

void TfrmRep::BuildMenu()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // The menu and item helpers create each menu and action and give it an object name; an item
    // with a null handler, such as the hidden Upgrade reports item, gets no connection.
    const auto menu = [this](QMenu *&member, const char *name, const char *caption) {
        member = MainMenu1->addMenu(QString::fromUtf8(caption));
        member->setObjectName(QString::fromLatin1(name));
    };
    const auto item = [this](QMenu *owner, QAction *&member, const char *name, const char *caption,
                             void (TfrmRep::*handler)()) {
        member = owner->addAction(QString::fromUtf8(caption));
        member->setObjectName(QString::fromLatin1(name));
        if (handler)
            connect(member, &QAction::triggered, this,
                    err::guard([this, handler](bool) { (this->*handler)(); }));
    };
    menu(File1, "File1", "&File");
    item(File1, PrintSetup1, "PrintSetup1", "Print &Setup", &TfrmRep::PrintSetup1Click);
    item(File1, Print1, "Print1", "&Print", &TfrmRep::Print1Click);
    item(File1, PrintPreview1, "PrintPreview1", "Print P&review", &TfrmRep::PrintPreview1Click);
    item(File1, UpgradeReports1, "UpgradeReports1", "&Upgrade reports", nullptr);
    UpgradeReports1->setVisible(false);
    File1->addSeparator();
    item(File1, Close1, "Close1", "&Close", &TfrmRep::Close1Click);
    menu(CustomReports1, "CustomReports1", "Custom &Reports");
    item(CustomReports1, NewReport1, "NewReport1", "&New Report", &TfrmRep::NewReport1Click);
    item(CustomReports1, EditReport1, "EditReport1", "&Edit Report", &TfrmRep::EditReport1Click);
    item(CustomReports1, PrintReport1, "PrintReport1", "&Print Report",
         &TfrmRep::PrintReport1Click);
    item(CustomReports1, PreviewReport1, "PreviewReport1", "Pre&view Report",
         &TfrmRep::PreviewReport1Click);
    menu(Help1, "Help1", "&Help");
    item(Help1, Reporting1, "Reporting1", "&Reporting", &TfrmRep::Reporting1Click);
    item(Help1, CustomReporting1, "CustomReporting1", "&Custom Reporting",
         &TfrmRep::CustomReporting1Click);
    item(Help1, ReportDesigner1, "ReportDesigner1", "Report &Designer",
         &TfrmRep::ReportDesigner1Click);
}

void TfrmRep::FillBoxes()
{
    FillFilterBox(cboRoom, &TDM::FillRoomList, true);
    FillFilterBox(cboClass, &TDM::FillClassList, true);
    FillFilterBox(cboStudent,
                  AppConfig->SchedulingType != 0 ? &TDM::FillGroupList : &TDM::FillStudentList,
                  true);
    FillFilterBox(cboInstructor, &TDM::FillInstructorList, true);
    FillFilterBox(cboTerm, &TDM::FillTermList, false);
    const TSchedule &filter = *ScheduleFilter;
    cboRoom->setEditText(filter.RoomFilter);
    cboClass->setEditText(filter.ClassFilter);
    cboInstructor->setEditText(filter.InstructorFilter);
    cboStudent->setEditText(filter.StudentFilter);
    // The boxes take the texts of the saved schedule filter, and the SQL memo takes its SQL
    // filter.
    cboTerm->setEditText(filter.TermFilter);
    memSQL->setPlainText(filter.SQLFilter);
}

void TfrmRep::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs on every showing, after the base class, so the template list and date are refreshed
    // each time the dialog opens.
    err::guarded([this] {
        FormShow();
        KeepOnScreen();
    });
}

void TfrmRep::KeepOnScreen()
{
    // A window that is not on any screen is left as it is.
    const QScreen *shown = screen();
    if (!shown)
        return;
    const QRect room = shown->availableGeometry();
    // The frame size is the frame geometry minus the client size. The client is shrunk so that
    // client plus frame fits the available area.
    const QSize frame = frameGeometry().size() - size();
    resize(size().boundedTo(room.size() - frame));
    QRect placed = frameGeometry();
    // A window still larger than the room keeps its top left corner in it.
    placed.moveLeft(
        std::max(room.left(), std::min(placed.left(), room.right() - placed.width() + 1)));
    placed.moveTop(
        std::max(room.top(), std::min(placed.top(), room.bottom() - placed.height() + 1)));
    move(placed.topLeft());
}

void TfrmRep::FormShow()
{
    raise();
    activateWindow();
    ListReports();
    // Resets the date box to today on each showing, whatever was chosen before.
    dtpDate->setDate(QDate::currentDate());
    AddScheduleFunctions(
        frxReport1,
        [this](const QString &MethodName, const QVariantList &Params) {
            return frxReport1UserFunction(MethodName, Params);
        },
        true);
}

void TfrmRep::ListReports()
{
    // The buttons from the last listing are removed from the group and deleted before the folder
    // is read again.
    for (QAbstractButton *old : rgReportItems->buttons()) {
        rgReportItems->removeButton(old);
        delete old;
    }
    m_reports
        = ListedReports(ListFileNames(ReportsDir(), QLatin1Char('*') + report::kTemplateExtension));
    auto *list = static_cast<QVBoxLayout *>(m_reportList->layout());
    for (const QString &name : std::as_const(m_reports)) {
        auto *item = new QRadioButton(name, m_reportList);
        // The id is the button count before adding, so ids run 0, 1, 2, … in the order of
        // m_reports.
        rgReportItems->addButton(item, rgReportItems->buttons().size());
        // Before the stretch that keeps the items at the top.
        list->insertWidget(list->count() - 1, item);
    }
    // When no template is found, no button is checked, no template is loaded, and the boxes keep
    // their last enabled state.
    if (QAbstractButton *first = rgReportItems->button(0)) {
        first->setChecked(true);
        rgReportClick();
    }
}

QString TfrmRep::SelectedReport() const
{
    const int chosen = rgReportItems->checkedId();
    // checkedId is -1 when no button is checked, and that gives an empty name, as any id outside
    // m_reports does.
    return chosen >= 0 && chosen < m_reports.size() ? m_reports.at(chosen) : QString();
}

void TfrmRep::rgReportClick()
{
    // With no selection, the last loaded template and the box states stay as they were.
    if (SelectedReport().isEmpty())
        return;
    // What the last run was filtered by does not hold for another template.
    ClearRunMessage();
    const QString path = GetReportFileName();
    // Loading first empties the report, so a template that cannot be read enables no box;
    // running it says why.
    frxReport1.clear();
    if (!path.isEmpty()) {
        try {
            frxReport1.load(path);
        } catch (const err::KesError &) {
            // Such a template enables no box; running it shows why it cannot be read.
        }
    }
    // The SQL is lowercased so ReportBoxesFor sees it the same way whatever its case in the
    // template.
    const QString sql = frxReport1.variable(QStringLiteral("SQL")).toLower();
    const TReportBoxes boxes = ReportBoxesFor(sql);
    const auto enable = [](QLabel *label, QWidget *combo, bool on) {
        combo->setEnabled(on);
        label->setEnabled(on);
    };
    enable(lblStudent, cboStudent, boxes.Student);
    enable(lblInstructor, cboInstructor, boxes.Instructor);
    enable(lblClass, cboClass, boxes.Class);
    enable(lblRoom, cboRoom, boxes.Room);
}

void TfrmRep::rgDateFilterClick()
{
    // Id 0 filters by term; any other id, including -1 for none, enables the date box.
    const bool byTerm = rgDateFilterItems->checkedId() == 0;
    cboTerm->setEnabled(byTerm);
    lblTerm->setEnabled(byTerm);
    dtpDate->setEnabled(!byTerm);
    lblDate->setEnabled(!byTerm);
}

// On an empty selection or a missing file, the user is told and an empty path is returned;
// Print1Click and PrintPreview1Click pass that empty path on to RunReport.
QString TfrmRep::GetReportFileName()
{
    const QString name = SelectedReport();
    if (name.isEmpty()) {
        ui::dialogs().showMessage(TranslateText(QStringLiteral("There are no reports to print.")));
        return {};
    }
    const QString path = ReportsDir() + name + report::kTemplateExtension;
    if (QFileInfo::exists(path))
        return path;
    ui::dialogs().showMessage(TranslateText(QStringLiteral("Missing report file:"))
                              + QLatin1Char(' ') + path);
    return {};
}

TReportFilterValues TfrmRep::FilterValues() const
{
    // When m_unfiltered is set, every value is empty and the run is not filtered.
    if (m_unfiltered)
        return {};
    // A disabled box gives an empty value, so a box the template does not use filters nothing; the
    // SQL memo is always taken.
    const auto value = [](const TCompletingComboBox *combo) {
        return combo->isEnabled() ? combo->currentText() : QString();
    };
    return {value(cboStudent), value(cboInstructor), value(cboClass), value(cboRoom),
            memSQL->toPlainText()};
}

QString TfrmRep::BuildReportConditions(const QString &SQL) const
{
    return ReportConditions(SQL, FilterValues());
}

QString TfrmRep::GridExtraCondition() const
{
    if (m_unfiltered)
        return {};
    const int kind = rgDateFilterItems->checkedId();
    const QString term = cboTerm->currentText();
    // Both sides are uppercased so the term matches regardless of case: "Fall" compares
    // UPPER([Term]) with QuotedSql("FALL").
    if (kind == 0 && !term.isEmpty())
        return QStringLiteral(" AND UPPER([Term]) = ") + engine::QuotedSql(term.toUpper());
    // Id 1 keeps the schedules that cover the chosen date, with both ends included. An empty term
    // under id 0, or no checked button, adds no condition.
    if (kind == 1) {
        const QString date = engine::QuotedSql(FormatIsoDate(dtpDate->date()));
        return QStringLiteral(" AND StartDate <= ") + date + QStringLiteral(" AND EndDate >= ")
            + date;
    }
    return {};
}

QVariant TfrmRep::frxReport1UserFunction(const QString &MethodName,
                                         const QVariantList &Params) const
{
    return ScheduleFunctionValue(MethodName, Params, true);
}

QString TfrmRep::ChooseTemplateFile()
{
    // The file dialog starts in the Reports folder and uses the custom report filter, converted to
    // Qt's filter form.
    return ui::dialogs().openFileName(QString(), OpenDialog1.InitialDir,
                                      ui::qtFileFilter(OpenDialog1.Filter));
}

void TfrmRep::PrintSetup1Click()
{
    // The dialog only chooses; its button may well say "Print".
    if (!ui::dialogs().printerSetup(*m_printer))
        return;
    // For PDF output the status bar names the output file; otherwise it names the printer.
    const QString chosen = m_printer->outputFormat() == QPrinter::PdfFormat
        ? m_printer->outputFileName()
        : m_printer->printerName();
    StatusBar1->showMessage(TranslateText(QStringLiteral("Reports will print on"))
                            + QLatin1Char(' ') + chosen + QStringLiteral(". ")
                            + TranslateText(QStringLiteral("Nothing has been printed yet.")));
}

void TfrmRep::Print1Click()
{
    RunReport(GetReportFileName(), false);
}

void TfrmRep::PrintPreview1Click()
{
    RunReport(GetReportFileName(), true);
}

void TfrmRep::Close1Click()
{
    done(QDialog::Accepted);
}

void TfrmRep::PrintReport1Click()
{
    // A cancelled file dialog gives an empty name, and nothing runs.
    const QString file = ChooseTemplateFile();
    if (!file.isEmpty())
        RunReport(file, false);
}

void TfrmRep::PreviewReport1Click()
{
    const QString file = ChooseTemplateFile();
    if (!file.isEmpty())
        RunReport(file, true);
}

void TfrmRep::Reporting1Click()
{
    ui::help().showContext(kHelpContext);
}

void TfrmRep::CustomReporting1Click()
{
    ui::help().showContext(kCustomReportingHelpContext);
}

void TfrmRep::ReportDesigner1Click()
{
    // Opens the user manual from the application folder with LaunchFile.
    LaunchFile(AppDir + QStringLiteral("UserManual-en.pdf"));
}
