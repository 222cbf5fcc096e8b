// The schedule that the view filter selects, put out of the program: a CSV file from the hidden
// schedule grid, an HTML page from the planner opened in the browser, and a printout of the
// planner.
#include "mainwindow/fMain.h"

#include "foundation/Schedule.h"
#include "foundation/VelFile.h"
#include "foundation/VelPrint.h"
#include "foundation/VelShell.h"
#include "platform/errors/Exceptions.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/FileFilter.h"
#include "platform/ui/ReplaceQuestion.h"
#include "platform/widgets/PlannerWidget.h"
#include "platform/widgets/StringGridWidget.h"

#include <QFileInfo>
#include <QPrinter>
#include <QSaveFile>
#include <QScopeGuard>

namespace {

QString QuotedCsvField(QString text)
{
    return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\""))
        + QLatin1Char('"');
}

// One line per grid row, header row included, every cell quoted.
QByteArray GridAsCsv(const widgets::ScheduleGridModel &grid)
{
    QString text;
    for (int row = 0; row < grid.rowCount(); ++row) {
        text += QuotedCsvField(grid.cell(0, row));
        for (int col = 1; col < grid.columnCount(); ++col)
            text += QLatin1Char(',') + QuotedCsvField(grid.cell(col, row));
        text += QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

void WriteWholeFile(const QString &fileName, const QByteArray &bytes)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw err::FileCreateError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    file.write(bytes);
    if (!file.commit())
        throw err::FileCreateError(
            QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString()));
}

// The term or week part of the view filter's title.
QString TermOrWeek(const TSchedule &filter)
{
    if (filter.DateFilterType == 0 && !filter.TermFilter.isEmpty())
        return QStringLiteral(" Term: ") + filter.TermFilter;
    if (filter.DateFilterType == 1 && !filter.DateFilter.isEmpty())
        return QStringLiteral(" Week of: ") + filter.DateFilter;
    return {};
}

// The title of the HTML page and the printout: the filter's caption, then its term or week.
QString FilterTitle()
{
    return ScheduleFilter->GetFilterCaption() + TermOrWeek(*ScheduleFilter);
}

const QString kFor = QStringLiteral(" for ");

} // namespace

void TForm1::ExportScheduletoCSV1Click()
{
    const QString chosen = ui::dialogs().saveFileName(
        QStringLiteral("Save As"), SaveDialog1.FileName, ui::qtFileFilter(SaveDialog1.Filter));
    if (chosen.isEmpty())
        return;
    QString fileName = chosen;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QLatin1Char('.') + SaveDialog1.DefaultExt;
    if (!ui::mayReplace(chosen, {fileName}))
        return;
    setCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([this] { unsetCursor(); });
    RefreshScheduleGrid();
    WriteWholeFile(fileName, GridAsCsv(StringAlignGrid1->grid()));
}

void TForm1::SheduleHTMLReport1Click()
{
    setCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([this] { unsetCursor(); });
    const QString title = FilterTitle();
    Planner1->setHtmlPrefix(title.isEmpty() ? title : kFor + title);
    // The name is reserved with its final extension; the main window deletes these pages when it
    // closes.
    const QString fileName = MakeTempFileName(0, QStringLiteral(".html"));
    if (fileName.isEmpty())
        throw err::FileCreateError(
            QStringLiteral("Cannot create a file in the folder \"%1\".").arg(GetTempDir()));
    Planner1->saveToHtml(fileName);
    OpenUrl(fileName, false);
}

void TForm1::PrintScheduleReport1Click()
{
    if (!CheckDefaultPrinter())
        return;
    QPrinter printer(QPrinter::HighResolution);
    if (!ui::dialogs().printerSetup(printer))
        return;
    Planner1->setPrintHeader({kFor + FilterTitle()});
    Planner1->print(printer);
}
