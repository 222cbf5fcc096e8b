// Running a template: the report's data (the template's SQL with the window's conditions, or the
// Schedule table filled with the week of every key) and its preview or printout.
#include "records/fRep.h"

#include "engine/DataMod.h"
#include "engine/ReportHost.h"
#include "engine/SqlValues.h"
#include "engine/WeekGridFit.h"
#include "engine/fStatusDialog.h"
#include "foundation/Config.h"
#include "foundation/Include.h"
#include "foundation/VelDBISAM.h"
#include "foundation/VelPrint.h"
#include "foundation/VelSQL.h"
#include "foundation/VelStrings.h"
#include "mainwindow/ScheduleFillContext.h"
#include "platform/db/Schema.h"
#include "platform/db/TimeLimit.h"
#include "platform/errors/Exceptions.h"
#include "platform/report/designer/DesignerFieldCheck.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/WaitCursor.h"
#include "platform/widgets/ScheduleGridModel.h"

#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QStatusBar>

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
        StatusBar1->showMessage(e.message());
        return;
    }
    DM->frxDBDataset1.setDataSet(&DM->tblScheduleTmp);
    if (!CheckDefaultPrinter())
        return;
    StatusBar1->clearMessage();
    ExecuteReport(Preview);
}

void TfrmRep::ExecuteReport(bool Preview)
{
    try {
        if (!PrepareReportData())
            return;
        const db::AccessScope generalQuery = TemplateReadsOfGeneralQuery();
        if (Preview) {
            frxReport1.showPreview(this);
            return;
        }
        const int pages = frxReport1.printAsked(*m_printer);
        if (pages > 0)
            StatusBar1->showMessage(report::printedMessage(frxReport1.title(), pages, *m_printer));
    } catch (const err::KesError &e) {
        StatusBar1->showMessage(e.message());
    } catch (const std::exception &e) {
        StatusBar1->showMessage(QString::fromLocal8Bit(e.what()));
    }
}

db::AccessScope TfrmRep::TemplateReadsOfGeneralQuery()
{
    // The general query keeps the SQL it last ran, the memo's or the key query's among others; a
    // template that reads it (frxDBDataset2) runs that SQL as it runs its own.
    return db::AccessScope(DM->qry, db::SqlAccess::ReadOnly);
}

bool TfrmRep::PrepareReportData()
{
    if (!CheckDefaultPrinter())
        return false;
    QString SQL = frxReport1.variable(QStringLiteral("SQL"));
    const bool IsGrid = frxReport1.reportTemplate().boolVariable(QStringLiteral("Schedule"));
    TDM &dm = *DM;
    dm.frxDBDataset1.setDataSet(&dm.qryReport);

    const QString memo = memSQL->toPlainText();
    if (!memo.isEmpty()) {
        dm.qry.close();
        try {
            const db::AccessScope access(dm.qry, db::SqlAccess::ReadOnly);
            dm.qry.setSql(AddWhereCondition(SQL, memo));
            dm.qry.open();
        } catch (const err::EngineError &e) {
            // A condition stopped at the time limit may be valid; the message says so.
            ui::dialogs().showMessage(e.code() == db::TimedOut
                                          ? memo + QLatin1Char('\n') + e.message()
                                          : memo + QStringLiteral(" is not valid SQL"));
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

    const QString Conditions = BuildReportConditions(SQL);
    const QString KeyField = ReportKeyField(SQL);
    if (!SQL.isEmpty())
        SQL = AddWhereCondition(SQL, Conditions);
    dm.qryReport.close();
    dm.qryReport.setSql(SQL);
    // A report runs one query; the engine would run the first statement of several and drop
    // the rest without a word.
    if (dm.qryReport.statementKinds().size() > 1)
        throw err::DataSetError(QStringLiteral("The SQL of the report \"%1\" holds more than one "
                                               "statement; a report runs one query only")
                                    .arg(QFileInfo(frxReport1.fileName()).completeBaseName()));
    if (!IsGrid)
        return true;
    dm.frxDBDataset1.setDataSet(&dm.tblScheduleTmp);
    return FillScheduleTable(SQL, KeyField);
}

bool TfrmRep::FillScheduleTable(const QString &SQL, const QString &KeyField)
{
    ui::WaitCursor wait;
    TDM &dm = *DM;
    const QString KeyPrefix = KeyField + QLatin1Char('=');
    const int Days = CountFields(AppConfig->DaysOfWeek, QLatin1Char(','));
    if (!AppConfig->NoLines)
        FrameScheduleCells(frxReport1, Days);
    db::Table &schedule = dm.tblScheduleTmp;
    schedule.close();
    dm.DB.execute(
        QStringLiteral("DELETE FROM %1.\"%2\"").arg(db::kMemorySchema, schedule.tableName()));
    OpenTable(schedule);
    Form1->FillTimeGrid(*m_grid);

    QStringList keys;
    // A second column of the key query names each key (the student's or instructor's name); it
    // goes into the week grid's empty top left cell, where the template's heading finds it.
    QStringList names;
    if (!SQL.isEmpty()) {
        const db::AccessScope access(dm.qry, db::SqlAccess::ReadOnly);
        dm.qry.setSql(SQL);
        dm.qry.open();
        for (dm.qry.first(); !dm.qry.eof(); dm.qry.next()) {
            keys << dm.qry.field(0).asString();
            names << (dm.qry.fieldCount() > 1 ? dm.qry.field(1).asString() : QString());
        }
    } else {
        keys << KeyField;
        names << QString();
    }
    TScheduleFillContext context(dm, *m_grid, GridExtraCondition());
    if (KeyField == QLatin1String("StudentID"))
        context.readStudentClasses(dm, keys);
    std::vector<int> dayColumns;
    for (int c = 2; c <= Days + 1; ++c)
        dayColumns.push_back(c);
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
        // One read of the classes fills every day column of this key's week.
        Form1->FillScheduleColumns(*m_grid, dayColumns, KeyPrefix + engine::QuotedSql(key),
                                   QString(), context);
        m_grid->setCell(0, 0, names.at(i));
        dm.CopyGridToScheduleTable(*m_grid, key);
        texts.add(*m_grid);
    }
    // Every configured day across the page, and each key's week on one page where it fits.
    FitWeekGrid(frxReport1.reportTemplate(), Days, texts);
    return true;
}
