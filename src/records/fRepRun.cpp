// Running a template: the report's data (the template's SQL with the window's conditions, or the
// Schedule table filled with the week of every key) and its preview or printout.
#include "records/fRep.h"

#include "engine/DataMod.h"
#include "engine/ReportHost.h"
#include "engine/ScheduleMeetings.h"
#include "engine/SqlValues.h"
#include "engine/WeekGridFit.h"
#include "engine/fStatusDialog.h"
#include "foundation/Config.h"
#include "foundation/Include.h"
#include "foundation/VelDBISAM.h"
#include "foundation/VelPrint.h"
#include "foundation/VelSQL.h"
#include "foundation/VelStrings.h"
#include "foundation/VelTime.h"
#include "mainwindow/ScheduleFillContext.h"
#include "platform/db/EngineCode.h"
#include "platform/db/Schema.h"
#include "platform/db/TimeLimit.h"
#include "platform/errors/Exceptions.h"
#include "platform/report/ReportTable.h"
#include "platform/report/designer/DesignerFieldCheck.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/WaitCursor.h"
#include "platform/widgets/CompletingComboBox.h"
#include "platform/widgets/ScheduleGridModel.h"
#include "records/ReportFilter.h"
#include "records/ReportOrder.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <QStatusBar>

namespace {

// A filter's caption without its colon ("Class").
QString Caption(const QLabel *label)
{
    QString text = label->text();
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

// The columns of a grid report's table: the key headed as the template's group text heads it
// ("Student: ..." gives Student), else by its field; the key's name by the key query's column,
// said with the key's heading where a class column has its heading ("Room Description").
engine::ScheduleMeetings::Headings
MeetingHeadings(const report::Template &design, const QString &keyField, const QString &nameColumn)
{
    engine::ScheduleMeetings::Headings h;
    const report::TableLayout layout = report::tableLayout(design);
    h.key = !layout.cells.empty() && layout.cells.front().band != layout.band
        ? layout.columns.front().heading
        : keyField;
    h.keyField = keyField;
    h.day = TranslateText(QStringLiteral("Day"));
    h.start = TranslateText(QStringLiteral("Start"));
    h.end = TranslateText(QStringLiteral("End"));
    h.cls = AppConfig->ClassTerm;
    h.description = TranslateText(QStringLiteral("Description"));
    h.room = AppConfig->RoomTerm;
    h.instructor = AppConfig->InstructorTerm;
    const QStringList taken {h.key, h.day,         h.start, h.end,
                             h.cls, h.description, h.room,  h.instructor};
    h.name = nameColumn.isEmpty() || !taken.contains(nameColumn, Qt::CaseInsensitive)
        ? nameColumn
        : h.key + QLatin1Char(' ') + nameColumn;
    return h;
}

} // namespace

void TfrmRep::RunReport(const QString &FileName, bool Preview)
{
    if (!QFileInfo::exists(FileName)) {
        ui::dialogs().showMessage(FileName + QLatin1Char(' ')
                                  + TranslateText(QStringLiteral("does not exist.")));
        return;
    }
    try {
        frxReport1.load(FileName);
    } catch (const err::KesError &e) {
        ShowRunMessage(e.message());
        return;
    }
    DM->frxDBDataset1.setDataSet(&DM->tblScheduleTmp);
    if (!CheckDefaultPrinter())
        return;
    ClearRunMessage();
    ExecuteReport(Preview);
}

void TfrmRep::ExecuteReport(bool Preview)
{
    try {
        if (!PrepareReportData())
            return;
        const db::AccessScope generalQuery = TemplateReadsOfGeneralQuery();
        const QString status = RunStatus();
        ShowRunMessage(status);
        if (Preview) {
            frxReport1.showPreview(this, status);
            return;
        }
        const int pages = frxReport1.printAsked(*m_printer);
        if (pages > 0)
            ShowRunMessage((report::printedMessage(frxReport1.title(), pages, *m_printer)
                            + QLatin1Char(' ') + status)
                               .trimmed());
    } catch (const err::KesError &e) {
        ShowRunMessage(e.message());
    } catch (const std::exception &e) {
        ShowRunMessage(QString::fromLocal8Bit(e.what()));
    }
}

void TfrmRep::ShowRunMessage(const QString &Message)
{
    m_runMessage = Message;
    StatusBar1->showMessage(Message);
}

void TfrmRep::ClearRunMessage()
{
    if (!m_runMessage.isEmpty() && StatusBar1->currentMessage() == m_runMessage)
        StatusBar1->clearMessage();
    m_runMessage.clear();
}

QString TfrmRep::MemoRefusal(const QString &Memo, const err::EngineError &Error) const
{
    QString reason = Error.message();
    // The SQL the memo was tried in is the window's own wrapping of the template's; it would
    // only hide the reason.
    reason = reason.left(reason.indexOf(QLatin1String(" in SQL: ")));
    static const QRegularExpression missing(QStringLiteral("^no such column: (\\S+)$"));
    static const QRegularExpression unreadable(
        QStringLiteral("syntax error|unrecognized token|incomplete input"));
    if (const QRegularExpressionMatch column = missing.match(reason); column.hasMatch())
        return Memo.simplified() + QLatin1Char(' ')
            + TranslateText(QStringLiteral("cannot narrow this report: its rows have no column"))
            + QLatin1Char(' ') + column.captured(1) + QStringLiteral(". ")
            + TranslateText(QStringLiteral("Empty the box to run it."));
    if (Error.code() == db::SqlError && unreadable.match(reason).hasMatch())
        return Memo + QStringLiteral(" is not valid SQL");
    // Valid SQL that was refused or stopped: the reason is said, as typed SQL's refusals are.
    return Memo + QLatin1Char('\n') + reason;
}

QString TfrmRep::RunStatus() const
{
    QString status;
    if (!m_filters.isEmpty())
        status = TranslateText(QStringLiteral("Filtered:")) + QLatin1Char(' ')
            + m_filters.join(QStringLiteral(", "));
    if (m_noRows)
        status += QStringLiteral(". ") + TranslateText(QStringLiteral("No rows match the filters"));
    return status;
}

db::AccessScope TfrmRep::TemplateReadsOfGeneralQuery()
{
    // The general query keeps the SQL it last ran, the memo's or the key query's among others; a
    // template that reads it (frxDBDataset2) runs that SQL as it runs its own.
    return db::AccessScope(DM->qry, db::SqlAccess::ReadOnly);
}

bool TfrmRep::PrepareReportData()
{
    QString SQL = frxReport1.variable(QStringLiteral("SQL"));
    const bool IsGrid = frxReport1.reportTemplate().boolVariable(QStringLiteral("Schedule"));
    m_filters.clear();
    m_noRows = false;
    // A query report's exports read its data band; a grid report's get the weeks' meetings.
    frxReport1.setTable({});
    // Whatever stops this run, no week of an earlier one is left in the table.
    if (IsGrid)
        EmptyScheduleTable();
    if (!CheckDefaultPrinter())
        return false;
    TDM &dm = *DM;
    dm.frxDBDataset1.setDataSet(&dm.qryReport);

    const QString memo = FilterValues().Memo;
    if (!memo.isEmpty()) {
        dm.qry.close();
        try {
            const db::AccessScope access(dm.qry, db::SqlAccess::ReadOnly);
            dm.qry.setSql(ReportRowsWhere(SQL, TypedCondition(memo), QString()));
            dm.qry.open();
        } catch (const err::EngineError &e) {
            ui::dialogs().showMessage(MemoRefusal(memo, e));
            return false;
        } catch (const err::KesError &) {
            ui::dialogs().showMessage(memo + QStringLiteral(" is not valid SQL"));
            return false;
        }
    }

    // Said here, where the template's variables are known, rather than by the empty query when
    // the engine opens it.
    if (!IsGrid && SQL.trimmed().isEmpty()
        && report::readsDataSet(frxReport1.reportTemplate(), QStringLiteral("frxDBDataset1")))
        throw err::DataSetError(TranslateText(QStringLiteral(
            "Data set frxDBDataset1 (the report query) has no SQL: in the report designer, "
            "enter the query on the Variables page and press Apply.")));

    const QString KeyField = ReportKeyField(SQL);
    dm.qryReport.close();
    dm.qryReport.setSql(SQL);
    // A report runs one query; the engine would run the first statement of several and drop
    // the rest without a word.
    if (dm.qryReport.statementKinds().size() > 1)
        throw err::DataSetError(QStringLiteral("The SQL of the report \"%1\" holds more than one "
                                               "statement; a report runs one query only")
                                    .arg(QFileInfo(frxReport1.fileName()).completeBaseName()));
    const std::optional<QString> filtered = FilteredReportSql(SQL);
    if (!filtered)
        return false;
    SQL = *filtered;
    dm.qryReport.setSql(SQL);
    if (!IsGrid) {
        // Read here, so that an empty result is said; the engine reads the open query.
        if (!m_filters.isEmpty()) {
            dm.qryReport.open();
            m_noRows = dm.qryReport.isEmpty();
        }
        return true;
    }
    // The term or date narrows the weeks, not the keys.
    const bool rowsFiltered = !m_filters.isEmpty();
    if (!GridExtraCondition().isEmpty())
        m_filters << (rgDateFilterItems->checkedId() == 0
                          ? Caption(lblTerm) + QStringLiteral(" = ") + cboTerm->currentText()
                          : Caption(lblDate) + QStringLiteral(" = ")
                              + FormatIsoDate(dtpDate->date()));
    dm.frxDBDataset1.setDataSet(&dm.tblScheduleTmp);
    try {
        if (FillScheduleTable(SQL, KeyField)) {
            m_noRows = m_noRows && rowsFiltered;
            return true;
        }
    } catch (...) {
        EmptyScheduleTable();
        throw;
    }
    EmptyScheduleTable();
    return false;
}

std::optional<QString> TfrmRep::FilteredReportSql(const QString &SQL)
{
    const TReportFilterValues values = FilterValues();
    const std::vector<TReportCondition> asked = ReportBoxConditions(SQL, values);
    if (SQL.isEmpty() || (asked.empty() && values.Memo.isEmpty()))
        return SQL;
    // The rows the template's SQL returns, compiled as the run will.
    const std::vector<db::ResultColumn> returned = DM->qryReport.resultColumns();
    QStringList columns;
    for (const db::ResultColumn &c : returned)
        columns << c.name;
    std::vector<TReportCondition> refused;
    const std::vector<TReportCondition> applied = ApplicableConditions(asked, columns, refused);
    if (!refused.empty()) {
        const TReportCondition &box = refused.front();
        QStringList missing;
        for (const TReportCondition &c : refused)
            if (c.Box == box.Box && !missing.contains(c.Column))
                missing << c.Column;
        ui::dialogs().showMessage(
            FilterLabel(box.Box) + QStringLiteral(" = ") + box.Value + QLatin1Char(' ')
            + TranslateText(QStringLiteral("cannot narrow this report: its rows have no column"))
            + QLatin1Char(' ')
            + missing.join(QLatin1Char(' ') + TranslateText(QStringLiteral("or"))
                           + QLatin1Char(' '))
            + QStringLiteral(". ") + TranslateText(QStringLiteral("Empty the box to run it.")));
        return std::nullopt;
    }
    const std::optional<QString> order
        = CarriedOrderBy(SQL, returned, [access = DM->qryReport.access()](const QString &probe) {
              db::Query query(DM->DB);
              query.setAccess(access);
              query.setSql(probe);
              return query.resultColumns();
          });
    if (!order) {
        ui::dialogs().showMessage(TranslateText(QStringLiteral(
            "The filters cannot keep this report's order: its ORDER BY sorts by what its rows do "
            "not hold. Add those columns to the report's SELECT, or empty the filter boxes.")));
        return std::nullopt;
    }
    QString conditions;
    for (const TReportCondition &c : applied) {
        conditions = AddCondition(conditions, c.text());
        const QString shown = FilterLabel(c.Box) + QStringLiteral(" = ") + c.Value;
        if (!m_filters.contains(shown))
            m_filters << shown;
    }
    if (!values.Memo.isEmpty()) {
        conditions = AddCondition(conditions, TypedCondition(values.Memo));
        m_filters << values.Memo.simplified();
    }
    return ReportRowsWhere(SQL, conditions, *order);
}

QString TfrmRep::FilterLabel(TReportBox Box) const
{
    return Caption(Box == TReportBox::Student          ? lblStudent
                       : Box == TReportBox::Instructor ? lblInstructor
                       : Box == TReportBox::Class      ? lblClass
                                                       : lblRoom);
}

void TfrmRep::EmptyScheduleTable()
{
    db::Table &schedule = DM->tblScheduleTmp;
    schedule.close();
    DM->DB.execute(
        QStringLiteral("DELETE FROM %1.\"%2\"").arg(db::kMemorySchema, schedule.tableName()));
    OpenTable(schedule);
}

bool TfrmRep::FillScheduleTable(const QString &SQL, const QString &KeyField)
{
    ui::WaitCursor wait;
    TDM &dm = *DM;
    const QString KeyPrefix = KeyField + QLatin1Char('=');
    const int Days = CountFields(AppConfig->DaysOfWeek, QLatin1Char(','));
    if (!AppConfig->NoLines)
        FrameScheduleCells(frxReport1, Days);
    Form1->FillTimeGrid(*m_grid);

    QStringList keys;
    // A second column of the key query names each key (the student's or instructor's name); it
    // goes into the week grid's empty top left cell, where the template's heading finds it.
    QStringList names;
    QString nameColumn;
    if (!SQL.isEmpty()) {
        const db::AccessScope access(dm.qry, db::SqlAccess::ReadOnly);
        dm.qry.setSql(SQL);
        dm.qry.open();
        // A key that several rows give (one row per class of an instructor, say) gets its week
        // once, where it first comes.
        QSet<QString> seen;
        for (dm.qry.first(); !dm.qry.eof(); dm.qry.next()) {
            const QString key = dm.qry.field(0).asString();
            if (seen.contains(key))
                continue;
            seen.insert(key);
            keys << key;
            names << (dm.qry.fieldCount() > 1 ? dm.qry.field(1).asString() : QString());
        }
        if (dm.qry.fieldCount() > 1)
            nameColumn = dm.qry.fieldNames().at(1);
        m_noRows = keys.isEmpty();
    } else {
        keys << KeyField;
        names << QString();
    }
    TScheduleFillContext context(dm, *m_grid, GridExtraCondition());
    if (KeyField == QLatin1String("StudentID"))
        context.readStudentClasses(dm, keys);
    std::vector<int> dayColumns;
    QStringList days;
    for (int c = 2; c <= Days + 1; ++c) {
        dayColumns.push_back(c);
        days << m_grid->cell(c, 0).left(2);
    }
    // The table that the workbook and CSV exports write: the classes each week places.
    const auto meetings = std::make_shared<engine::ScheduleMeetings>(
        days, MeetingHeadings(frxReport1.reportTemplate(), KeyField, nameColumn));
    context.placed = [&meetings](const QString &cls) { meetings->addClass(cls); };
    TWeekGridTexts texts;
    TStatusDialogRun progress(TranslateText(QStringLiteral("Preparing report")));
    int shown = -1;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QString &key = keys.at(i);
        // The window is painted, and asked for Cancel, each time the percentage moves on.
        const int percent = int(i * 100 / keys.size());
        if (percent != shown) {
            progress.dialog().setWindowTitle(
                TranslateText(QStringLiteral("Preparing report"))
                + QStringLiteral(": %1 (%2 of %3)").arg(key).arg(i + 1).arg(keys.size()));
            if (!progress.dialog().ShowProgress(percent))
                return false;
            shown = percent;
        }
        meetings->addKey(key, names.at(i));
        // One read of the classes fills every day column of this key's week.
        Form1->FillScheduleColumns(*m_grid, dayColumns, KeyPrefix + engine::QuotedSql(key),
                                   QString(), context);
        m_grid->setCell(0, 0, names.at(i));
        dm.CopyGridToScheduleTable(*m_grid, key);
        texts.add(*m_grid);
    }
    // Every configured day across the page, and each key's week on one page where it fits.
    FitWeekGrid(frxReport1.reportTemplate(), Days, texts);
    meetings->readClasses(dm.DB);
    frxReport1.setTable(meetings);
    return true;
}
