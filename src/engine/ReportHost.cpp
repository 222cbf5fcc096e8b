/*
 * Connects report templates to the program. The data module's two report data sets are registered
 * under the names the templates read, and the rows of kFunctions become the template's user
 * functions. Each registered function is a closure that passes its name and arguments to the
 * window's handler. ScheduleFunctionValue answers for the same three names under the same WithDiv
 * switch.
 */
#include "engine/ReportHost.h"

#include "engine/DataMod.h"
#include "engine/ReportFunctions.h"
#include "platform/report/Report.h"

namespace {

const QString kCategory = QStringLiteral("Userfunctions");

struct FunctionInfo
{
    const char *name;
    const char *declaration;
    const char *description;
};

const FunctionInfo kFunctions[] = {
    {"CellColor", "function CellColor(sCell: string): integer", "returns color of passed cell"},
    {"CellValue", "function CellValue(sCell: string): string", "returns value of passed cell"},
    {"DIV", "function DIV(iVall1, iVal2: integer): integer", "returns dividend of passed integers"},
};

// The comparison ignores case, so a template's "cellvalue" still reaches CellValue.
bool named(const QString &name, const char *function)
{
    return name.compare(QLatin1String(function), Qt::CaseInsensitive) == 0;
}

} // namespace

void RegisterReportDataSets(report::Report &Report, TDM &Dm)
{
    Report.registerDataSet(QStringLiteral("frxDBDataset1"), &Dm.frxDBDataset1);
    Report.registerDataSet(QStringLiteral("frxDBDataset2"), &Dm.frxDBDataset2);
}

void AddScheduleFunctions(report::Report &Report, const TUserFunctionEvent &Handler, bool WithDiv)
{
    for (const FunctionInfo &f : kFunctions) {
        const QString name = QString::fromLatin1(f.name);
        if (!WithDiv && name == QLatin1String("DIV"))
            continue;
        Report.addFunction(
            {name, kCategory, QString::fromLatin1(f.declaration),
             QString::fromLatin1(f.description),
             [Handler, name](const QVariantList &Params) { return Handler(name, Params); }, true});
    }
}

void FrameScheduleCells(report::Report &Report, int Days)
{
    // The loop looks for Days + 2 cells in all: with Days = 5 it looks for Memo1 to Memo7.
    for (int k = 1; k <= Days + 2; ++k)
        if (report::ReportObject *cell
            = Report.reportTemplate().findObject(QStringLiteral("Memo") + QString::number(k)))
            cell->frame.setAll(true);
}

QVariant ScheduleFunctionValue(const QString &MethodName, const QVariantList &Params, bool WithDiv)
{
    if (named(MethodName, "CellColor"))
        return CellColor(Params.value(0).toString());
    if (named(MethodName, "CellValue"))
        return CellValue(Params.value(0).toString());
    if (WithDiv && named(MethodName, "DIV"))
        return DIV(Params.value(0).toInt(), Params.value(1).toInt());
    return {};
}
