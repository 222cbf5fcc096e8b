// Running a template: the report's data (the template's SQL with the window's conditions, or the
// Schedule table filled with the week of every key) and its preview or printout.
#include "records/fRep.h"

#include "engine/DataMod.h"
#include "engine/ReportHost.h"
#include "engine/SqlValues.h"
#include "engine/fStatusDialog.h"
#include "foundation/Config.h"
#include "foundation/Include.h"
#include "foundation/VelDBISAM.h"
#include "foundation/VelPrint.h"
#include "foundation/VelSQL.h"
#include "foundation/VelStrings.h"
#include "mainwindow/ScheduleFillContext.h"
#include "platform/db/Schema.h"
#include "platform/errors/Exceptions.h"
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
        if (Preview)
            frxReport1.showPreview(this);
        else
            frxReport1.print(*m_printer);
    } catch (const err::KesError &e) {
        StatusBar1->showMessage(e.message());
    } catch (const std::exception &e) {
        StatusBar1->showMessage(QString::fromLocal8Bit(e.what()));
    }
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
        } catch (const err::KesError &) {
            ui::dialogs().showMessage(memo + QStringLiteral(" is not valid SQL"));
            return false;
        }
    }

    const QString Conditions = BuildReportConditions(SQL);
    const QString KeyField = ReportKeyField(SQL);
    if (!SQL.isEmpty())
        SQL = AddWhereCondition(SQL, Conditions);
    dm.qryReport.close();
    dm.qryReport.setSql(SQL);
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
    if (!SQL.isEmpty()) {
        const db::AccessScope access(dm.qry, db::SqlAccess::ReadOnly);
        dm.qry.setSql(SQL);
        dm.qry.open();
        for (dm.qry.first(); !dm.qry.eof(); dm.qry.next())
            keys << dm.qry.field(0).asString();
    } else {
        keys << KeyField;
    }
    TScheduleFillContext context(dm, *m_grid, GridExtraCondition());
    if (KeyField == QLatin1String("StudentID"))
        context.readStudentClasses(dm, keys);
    std::vector<int> dayColumns;
    for (int c = 2; c <= Days + 1; ++c)
        dayColumns.push_back(c);
    TStatusDialogRun progress(TranslateText(QStringLiteral("Preparing report")));
    int shown = -1;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // The window is painted, and asked for Cancel, each time the percentage moves on.
        const int percent = int(i * 100 / keys.size());
        if (percent != shown && !progress.dialog().ShowProgress(percent))
            return false;
        shown = percent;
        const QString &key = keys.at(i);
        // One read of the classes fills every day column of this key's week.
        Form1->FillScheduleColumns(*m_grid, dayColumns, KeyPrefix + engine::QuotedSql(key),
                                   QString(), context);
        dm.CopyGridToScheduleTable(*m_grid, key);
    }
    return true;
}
