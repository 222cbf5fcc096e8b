/*
 * Shows the candidate schedules found for the class selector's student, previews one as a printed
 * week and enrols the student in the selected candidate on OK. The student ID is always read from
 * the class selector's combo through the global frmSelectClass, so that dialog should be open
 * while this one runs. A preview loads the report template, empties the in-memory schedule table,
 * fills the dialog's own 9-column, 48-row grid model through the main window's time and day
 * routines, copies the grid into the table and fits the template to the grid's texts. The grid
 * model is created once with the dialog and refilled at each preview.
 */
#include "mainwindow/fSelectSched.h"

#include "engine/DataMod.h"
#include "engine/ReportHost.h"
#include "engine/SqlValues.h"
#include "engine/WeekGridFit.h"
#include "foundation/Config.h"
#include "foundation/Include.h"
#include "foundation/Lang.h"
#include "foundation/VelDBISAM.h"
#include "foundation/VelPrint.h"
#include "foundation/VelStrings.h"
#include "mainwindow/fMain.h"
#include "mainwindow/fSelClass.h"
#include "platform/db/Query.h"
#include "platform/errors/Guard.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/HelpService.h"
#include "platform/ui/WaitCursor.h"
#include "platform/widgets/CompletingComboBox.h"
#include "platform/widgets/ScheduleGridModel.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

TfrmSelectSched *frmSelectSched = nullptr;

namespace {

// The help topic this dialog registers through ui::setHelpContext.
constexpr int kHelpContext = 150;

// The student's name; empty for a group (scheduling by groups) and for an unknown ID.
QString StudentName(const QString &Key)
{
    if (AppConfig->SchedulingType == 1)
        return {};
    // DM->qry is the data module's shared query, so it is closed before use and again after,
    // leaving no open cursor for its next user.
    db::Query &q = DM->qry;
    q.close();
    q.setSql(QStringLiteral("SELECT Name FROM Students WHERE StudentID=") + engine::QuotedSql(Key));
    q.open();
    // An empty result (an unknown ID) gives an empty name; only the first row's first field is
    // read.
    const QString name = q.eof() ? QString() : q.field(0).asString();
    q.close();
    return name;
}

} // namespace

TfrmSelectSched::TfrmSelectSched(QWidget *parent)
    : QDialog(parent), m_grid(std::make_unique<widgets::ScheduleGridModel>())
{
    setObjectName(QStringLiteral("frmSelectSched"));
    setWindowTitle(QStringLiteral("Select Schedule"));
    ui::setHelpContext(*this, kHelpContext);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Creates one child button, names it and sets its tooltip; the member pointer is taken by
    // reference so the dialog's field is set.
    const auto button
        = [this](QPushButton *&member, const char *name, const char *caption, const char *hint) {
              member = new QPushButton(QString::fromUtf8(caption), this);
              member->setObjectName(QString::fromLatin1(name));
              member->setToolTip(QString::fromUtf8(hint));
          };
    button(bitbtnPreview, "bitbtnPreview", "Pre&view", "Print Preview");
    // Without auto-default, focus on Preview does not make Enter preview; Enter stays on OK, the
    // default button.
    bitbtnPreview->setAutoDefault(false);
    button(btnOK, "btnOK", "&OK", "Assign the selected schedule");
    btnOK->setDefault(true);
    button(btnCancel, "btnCancel", "&Cancel", "");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ListBox1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bitbtnPreview);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // The handlers run inside err::guard, so an exception from enrolment or report code is caught
    // there instead of leaving the signal call.
    connect(bitbtnPreview, &QPushButton::clicked, this,
            err::guard([this](bool) { bitbtnPreviewClick(); }));
    connect(btnOK, &QPushButton::clicked, this, err::guard([this](bool) { btnOKClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    Language1 = new TLanguage(this);
    Language1->setObjectName(QStringLiteral("Language1"));
    // These keys are the dialog properties ApplyLanguage translates.
    Language1->Properties
        = {QStringLiteral("frmSelectSched.Caption"), QStringLiteral("frmSelectSched.btnOK.Caption"),
           QStringLiteral("frmSelectSched.btnCancel.Caption")};
    ApplyLanguage(*Language1, AppDir, AppConfig->Language);
    // Two fixed columns leave seven day columns: FillPreviewGrid writes day d into column d + 1,
    // so day 1 lands in column 2 and day 7 in column 8.
    m_grid->setFixedCols(2);
    m_grid->setColumnCount(9);
    m_grid->setRowCount(48);
    Form1->SetupDayColumns(*m_grid);
    // Registered once here so the template's dataset references resolve at every later preview.
    RegisterReportDataSets(frxReport1, *DM);
}

TfrmSelectSched::~TfrmSelectSched() = default;

void TfrmSelectSched::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs after the base class, on every show, so the width is measured for the list's current
    // lines.
    FormShow();
}

void TfrmSelectSched::FormShow()
{
    raise();
    activateWindow();
    // Every candidate's classes show in full, as far as the screen allows.
    const int lines = ListBox1->sizeHintForColumn(0) + 2 * ListBox1->frameWidth()
        + ListBox1->verticalScrollBar()->sizeHint().width();
    const QScreen *screen = this->screen();
    // Capped at nine tenths of the screen's available width, for example 1728 of 1920 pixels; with
    // no screen the width is not capped.
    const int room = screen ? screen->availableGeometry().width() * 9 / 10 : lines;
    ListBox1->setMinimumWidth(std::min(lines, room));
    adjustSize();
    // The report's user functions are answered by ScheduleFunctionValue through
    // frxReport1UserFunction, with the same false flag in both places.
    AddScheduleFunctions(
        frxReport1,
        [this](const QString &MethodName, const QVariantList &Params) {
            return frxReport1UserFunction(MethodName, Params);
        },
        false);
}

QVariant TfrmSelectSched::frxReport1UserFunction(const QString &MethodName,
                                                 const QVariantList &Params) const
{
    return ScheduleFunctionValue(MethodName, Params, false);
}

QString TfrmSelectSched::StudentID() const
{
    // Empty when the class selector does not exist, and the enrolment and queries below then use
    // an empty ID.
    return frmSelectClass ? frmSelectClass->cboStudent->currentText() : QString();
}

// The list allows a single selection, so at most one candidate is enrolled; with nothing selected
// no enrolment is tried and the dialog still accepts.
void TfrmSelectSched::btnOKClick()
{
    // The dialog closes either way; a candidate that could not be stored is said so, since
    // nothing of it was enrolled.
    for (QListWidgetItem *line : ListBox1->selectedItems())
        if (!DM->EnrolStudentInClasses(line->text(), StudentID()))
            ui::dialogs().showMessage(
                TranslateText(QStringLiteral("The schedule could not be assigned; nothing of it "
                                             "was enrolled:"))
                + QLatin1Char(' ')
                + QString(line->text()).replace(QLatin1Char('\t'), QStringLiteral(", ")));
    accept();
}

void TfrmSelectSched::bitbtnPreviewClick()
{
    // Without a default printer no preview is prepared.
    if (!CheckDefaultPrinter())
        return;
    const QList<QListWidgetItem *> selected = ListBox1->selectedItems();
    if (selected.isEmpty())
        return;
    // Only the first selected line is previewed.
    PrepareCandidateReport(selected.first()->text());
    frxReport1.showPreview(this);
}

void TfrmSelectSched::PrepareCandidateReport(const QString &Line)
{
    // Without its template the preview shows an empty report.
    frxReport1.clear();
    // For example AppDir + "Reports/Student schedule" + the template extension; a missing file
    // leaves the cleared report.
    const QString path
        = AppDir + QStringLiteral("Reports/Student schedule") + report::kTemplateExtension;
    if (QFileInfo::exists(path))
        frxReport1.load(path);
    // The report reads the in-memory schedule table that FillPreviewGrid refills below.
    DM->frxDBDataset1.setDataSet(&DM->tblScheduleTmp);
    // The wait cursor lasts until this function returns.
    ui::WaitCursor wait;
    // The number of comma-separated entries in DaysOfWeek, used for framing, filling and fitting
    // alike.
    const int days = CountFields(AppConfig->DaysOfWeek, QLatin1Char(','));
    if (!AppConfig->NoLines)
        FrameScheduleCells(frxReport1, days);
    // The grid must be filled before its texts are collected, since FitWeekGrid sizes the template
    // from them.
    FillPreviewGrid(Line);
    TWeekGridTexts texts;
    texts.add(*m_grid);
    FitWeekGrid(frxReport1.reportTemplate(), days, texts);
}

void TfrmSelectSched::FillPreviewGrid(const QString &Line)
{
    db::Table &schedule = DM->tblScheduleTmp;
    // The table is closed, emptied by a DELETE on its in-memory schema and reopened, so no rows of
    // an earlier candidate mix into this one.
    schedule.close();
    DM->DB.execute(
        QStringLiteral("DELETE FROM %1.\"%2\"").arg(db::kMemorySchema, schedule.tableName()));
    OpenTable(schedule);
    // Times go in first; each day's call then adds that day's classes.
    Form1->FillTimeGrid(*m_grid);
    QString classList = Line;
    // Tabs become commas, e.g. "A1\tB2" becomes "A1,B2", the class list FillScheduleGrid filters
    // on.
    classList.replace(QLatin1Char('\t'), QLatin1Char(','));
    const int days = CountFields(AppConfig->DaysOfWeek, QLatin1Char(','));
    const QString condition = QStringLiteral("WHERE StudentID=") + engine::QuotedSql(StudentID());
    for (int d = 1; d <= days; ++d)
        Form1->FillScheduleGrid(*m_grid, d + 1, condition, QString(), classList);
    // Keyed by the student (or group), the name in the grid's empty top left cell, so that the
    // page's heading says whose week it is.
    m_grid->setCell(0, 0, StudentName(StudentID()));
    // Rows go into the schedule table under the student's ID, the key the report reads.
    DM->CopyGridToScheduleTable(*m_grid, StudentID());
}
