#pragma once

#include "platform/report/designer/DesignerDataTree.h"
#include "platform/report/designer/DesignerDocument.h"

#include <vector>

// Finds what a template reads from data sets before it runs: the fields its texts, scripts,
// group conditions and charts name as DataSet."Field", and the data sets of its bands and charts.
namespace report {

// A reference to a field or data set the host does not offer, with why. `where.object` is -1
// for a band's own data set or group condition.
struct FieldProblem
{
    ObjectRef where;
    QString reason;
    bool operator==(const FieldProblem &) const = default;
};

// Every reference of `report` that `dataSets` cannot answer. A data set whose fields are not
// known answers every field; bare field names are not checked, as they may be variables or
// script names.
std::vector<FieldProblem> fieldProblems(const Template &report,
                                        const std::vector<DataSetFields> &dataSets);

// Whether any band, text, script, condition or chart of `report` reads the data set `name`.
bool readsDataSet(const Template &report, const QString &name);

} // namespace report
