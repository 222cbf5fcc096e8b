/*
 * Edits the shared ScheduleFilter. The constructor fills five lists and loads the stored choices.
 * The class, room, student and instructor boxes clear one another so that only one keeps a value.
 * On OK, any free condition is first checked against the Classes table; then every field is stored
 * and the planner is rebuilt through Form1. Filter, the condition the planner uses, becomes the
 * first non-empty one of class, room, student and instructor, or else the memo text. The
 * date-filter kind is written back in the destructor, so it survives Cancel, while the other
 * fields change only on a successful OK.
 */
#include "mainwindow/fSchedFilter.h"

#include "engine/DataMod.h"
#include "engine/PlannerContents.h"
#include "engine/SqlValues.h"
#include "foundation/Config.h"
#include "foundation/Lang.h"
#include "foundation/Schedule.h"
#include "foundation/VelTime.h"
#include "mainwindow/DialogButtons.h"
#include "mainwindow/FilterBoxes.h"
#include "mainwindow/fMain.h"
#include "platform/db/TimeLimit.h"
#include "platform/errors/Exceptions.h"
#include "platform/errors/Guard.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/HelpService.h"
#include "platform/widgets/CompletingComboBox.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

constexpr int kHelpContext = 160;

// Makes label captions from configured terms, e.g. Room becomes Room:.
QString Colon(const QString &word)
{
    return word + QLatin1Char(':');
}

} // namespace

TfrmSchedFilter::TfrmSchedFilter(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSchedFilter"));
    setWindowTitle(QStringLiteral("Schedule Filter"));
    ui::setHelpContext(*this, kHelpContext);

    auto *grid = new QGridLayout(this);
    int row = 0;
    AddFilterBox(this, grid, row, lblClass, cboClass, "lblClass", "cboClass");
    AddFilterBox(this, grid, row, lblRoom, cboRoom, "lblRoom", "cboRoom");
    AddFilterBox(this, grid, row, lblStudent, cboStudent, "lblStudent", "cboStudent");
    AddFilterBox(this, grid, row, lblInstructor, cboInstructor, "lblInstructor", "cboInstructor");

    AddSqlBox(this, grid, row, lblSQL, memSQL);
    memSQL->installEventFilter(this);

    rgDateFilterItems = AddDateFilterGroup(this, grid, row, rgDateFilter);
    AddFilterBox(this, grid, row, lblTerm, cboTerm, "lblTerm", "cboTerm");
    AddDateBox(this, grid, row, lblDate, dtpDate);
    // Dates are shown in the locale's short format instead of QDateEdit's default.
    dtpDate->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));

    grid->addWidget(AddOkCancelButtons(*this, OKBtn, CancelBtn, QDialogButtonBox::ActionRole), row,
                    0, 1, 2);
    OKBtn->setToolTip(QStringLiteral("Set the filter"));
    CancelBtn->setToolTip(QString());
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    // Switching the date-filter kind enables the matching control at once.
    connect(rgDateFilterItems, &QButtonGroup::idClicked, this, [this] { rgDateFilterClick(); });

    Language1 = new TLanguage(this);
    Language1->Properties = {
        QStringLiteral("frmSchedFilter.Caption"),
        QStringLiteral("frmSchedFilter.lblSQL.Caption"),
        QStringLiteral("frmSchedFilter.rgDateFilter.Caption"),
        QStringLiteral("frmSchedFilter.lblDate.Caption"),
        QStringLiteral("frmSchedFilter.OKBtn.Caption"),
        QStringLiteral("frmSchedFilter.OKBtn.Hint"),
        QStringLiteral("frmSchedFilter.CancelBtn.Caption"),
    };
    const TConfig &config = *AppConfig;
    ApplyLanguage(*Language1, AppDir, config.Language);

    // For SchedulingType 1 the caption is Group:; for other types it is the configured student
    // term with a colon.
    lblStudent->setText(config.SchedulingType == 1 ? QStringLiteral("Group:")
                                                   : Colon(config.StudentTerm));
    lblInstructor->setText(Colon(config.InstructorTerm));
    lblClass->setText(Colon(config.ClassTerm));
    lblRoom->setText(Colon(config.RoomTerm));
    lblTerm->setText(Colon(config.TermTerm));

    FillFilterBox(cboRoom, &TDM::FillRoomList, false);
    FillFilterBox(cboClass, &TDM::FillClassList, false);
    FillFilterBox(cboStudent,
                  config.SchedulingType != 0 ? &TDM::FillGroupList : &TDM::FillStudentList, false);
    FillFilterBox(cboInstructor, &TDM::FillInstructorList, false);
    FillFilterBox(cboTerm, &TDM::FillTermList, false);

    for (TCompletingComboBox *combo : {cboClass, cboRoom, cboStudent, cboInstructor})
        connect(combo, &QComboBox::editTextChanged, this, [this, combo] {
            if (!m_clearing)
                ClearFilters(combo->objectName());
        });

    // Each text set counts as a change of its box, so of the four exclusive boxes the last one
    // set with a value keeps it.
    const TSchedule &filter = *ScheduleFilter;
    cboRoom->setEditText(filter.RoomFilter);
    cboClass->setEditText(filter.ClassFilter);
    cboInstructor->setEditText(filter.InstructorFilter);
    cboStudent->setEditText(filter.StudentFilter);
    // The term box is not one of the exclusive four, so it keeps its value next to any of them.
    cboTerm->setEditText(filter.TermFilter);
    // A stored date that cannot be read is reported and the picker keeps today, so the user can
    // set a good one here.
    if (!filter.DateFilter.trimmed().isEmpty())
        err::guarded([&] { dtpDate->setDate(ParseIsoDate(filter.DateFilter)); });
    // Setting the memo text clears no boxes; only focusing the memo does, through eventFilter.
    memSQL->setPlainText(filter.SQLFilter);
    // A stored kind with no matching button is ignored here.
    if (QAbstractButton *kind = rgDateFilterItems->button(filter.DateFilterType))
        kind->setChecked(true);
    // Called directly because setChecked does not emit idClicked; this enables the term box or the
    // date picker to match the loaded kind.
    rgDateFilterClick();
}

TfrmSchedFilter::~TfrmSchedFilter()
{
    // checkedId gives -1 when no button is checked, and that value is then stored.
    ScheduleFilter->DateFilterType = rgDateFilterItems->checkedId();
}

void TfrmSchedFilter::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    raise();
    activateWindow();
}

bool TfrmSchedFilter::eventFilter(QObject *watched, QEvent *event)
{
    // Entering the memo by mouse or keyboard empties all four exclusive boxes, since Keep is the
    // memo's name and no box has that name.
    if (watched == memSQL && event->type() == QEvent::FocusIn)
        memSQLEnter();
    return QDialog::eventFilter(watched, event);
}

void TfrmSchedFilter::ClearFilters(const QString &Keep)
{
    m_clearing = true;
    for (TCompletingComboBox *combo : {cboClass, cboRoom, cboStudent, cboInstructor})
        if (combo->objectName() != Keep)
            combo->clearEditText();
    m_clearing = false;
}

void TfrmSchedFilter::rgDateFilterClick()
{
    // Any id other than 0, including -1 for nothing checked, counts as Date.
    const bool byTerm = rgDateFilterItems->checkedId() == 0;
    cboTerm->setEnabled(byTerm);
    dtpDate->setEnabled(!byTerm);
}

void TfrmSchedFilter::memSQLEnter()
{
    ClearFilters(memSQL->objectName());
}

bool TfrmSchedFilter::ConditionIsUsable(const QString &Condition)
{
    db::Query &qry = DM->qry;
    // The query object is shared through DM, so its earlier result is closed before the SQL
    // changes.
    qry.close();
    try {
        // The read-only access lasts for the scope's lifetime and ends with the try block, even
        // when open throws.
        const db::AccessScope access(qry, db::SqlAccess::ReadOnly);
        // The condition is appended as typed: Room = 'A1' becomes SELECT * FROM Classes WHERE Room
        // = 'A1'.
        qry.setSql(QStringLiteral("SELECT * FROM Classes WHERE ") + Condition);
        qry.open();
    } catch (const err::EngineError &e) {
        // A timeout is rethrown so OKBtnClick can show the engine's message; any other failure
        // just marks the condition unusable.
        if (e.code() == db::TimedOut)
            throw;
        return false;
    } catch (...) {
        return false;
    }
    // Opening is not enough: ClassConditionAccepted must also take the condition.
    return engine::ClassConditionAccepted(*DM, Condition);
}

void TfrmSchedFilter::OKBtnClick()
{
    const QString sql = memSQL->toPlainText();
    try {
        // An empty memo skips the check entirely.
        if (!sql.isEmpty() && !ConditionIsUsable(sql)) {
            ui::dialogs().showMessage(sql + QStringLiteral(" is not valid SQL"));
            return;
        }
    } catch (const err::EngineError &e) {
        // Only timeouts are handled here; other engine errors leave the click handler.
        if (e.code() != db::TimedOut)
            throw;
        ui::dialogs().showMessage(sql + QLatin1Char('\n') + e.message());
        return;
    }

    TSchedule &filter = *ScheduleFilter;
    filter.RoomFilter = cboRoom->currentText();
    filter.ClassFilter = cboClass->currentText();
    filter.InstructorFilter = cboInstructor->currentText();
    filter.StudentFilter = cboStudent->currentText();
    // Emptied before it is rebuilt, so a value from an earlier run cannot survive.
    filter.Filter.clear();
    filter.TermFilter = cboTerm->currentText();
    filter.DateFilter = FormatIsoDate(dtpDate->date());
    filter.SQLFilter = sql;

    // The order sets priority when more than one box holds text: class, then room, student,
    // instructor. With Room A1 and the rest empty, Filter becomes [Room] = followed by QuotedSql
    // of A1.
    const std::pair<const char *, QString> conditions[] = {
        {"[Class] = ", filter.ClassFilter},
        {"[Room] = ", filter.RoomFilter},
        {"[StudentID] = ", filter.StudentFilter},
        {"[Instructor] = ", filter.InstructorFilter},
    };
    for (const auto &[field, value] : conditions)
        if (!value.isEmpty()) {
            filter.Filter = QString::fromLatin1(field) + engine::QuotedSql(value);
            break;
        }
    // With no box value, the memo condition becomes Filter, even when it is empty.
    if (filter.Filter.isEmpty())
        filter.Filter = sql;

    // The planner is rebuilt before accept, while this dialog is still open.
    Form1->RefreshSchedule();
    accept();
}
