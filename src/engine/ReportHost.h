#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

namespace report {
class Report;
}
class TDM;

// What the program's windows offer their report templates: the data module's report data sets
// under the names the templates read, and the user functions of the category "Userfunctions".

// A window's answer to a template's call of a user function.
using TUserFunctionEvent
    = std::function<QVariant(const QString &MethodName, const QVariantList &Params)>;

void RegisterReportDataSets(report::Report &Report, TDM &Dm);
// Registers CellColor and CellValue, and DIV when `WithDiv`; every call goes to `Handler`, which
// may be called on the report's script thread and so only computes from its arguments.
void AddScheduleFunctions(report::Report &Report, const TUserFunctionEvent &Handler, bool WithDiv);
// Frames the cell objects "Memo1" to "Memo" + (Days + 2) of a grid report on all four sides, one
// per column of the week grid; the template's other objects and missing cells are left alone.
void FrameScheduleCells(report::Report &Report, int Days);
// The value of CellColor, CellValue or (with `WithDiv`) DIV, the name matched without regard to
// case; no value for any other name.
QVariant ScheduleFunctionValue(const QString &MethodName, const QVariantList &Params, bool WithDiv);
