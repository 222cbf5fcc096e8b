/*
 * Walks every band and object of a template and collects the data sets and DataSet."Field" names
 * they read. It does this by translating their code with a resolver that records each qualified
 * field lookup instead of resolving it, and it adds the data sets named by bands and charts.
 * fieldProblems matches these references case-insensitively against the host's offered data sets
 * and keeps one message per place and reason. readsDataSet only asks whether any reference names a
 * given set.
 */
#include "platform/report/designer/DesignerFieldCheck.h"

#include "platform/report/DataSource.h"
#include "platform/report/Translation.h"

#include <QCoreApplication>

namespace report {

namespace {

// A data set, and one of its fields unless `field` is empty, that a template reads.
struct Reference
{
    QString dataSet;
    QString field;
    ObjectRef where;
};

// Takes note of every DataSet."Field" of the code it translates.
class ReferenceCollector : public NameResolver
{
public:
    ReferenceCollector(ObjectRef where, std::vector<Reference> &found)
        : m_where(where), m_found(found)
    {
    }

    void collect(const QString &code)
    {
        Translation translation;
        try {
            translation = translate(code, *this);
        } catch (const TranslationError &) {
            // The references before the fault are noted; the fault itself is the run's to report.
            return;
        }
        // An aggregate's argument is code of its own, so it is translated again to find the fields
        // inside it.
        for (const AggregateCall &call : translation.aggregates)
            if (!call.argument.isEmpty())
                collect(call.argument);
    }

    // Only qualified names are noted. Returning false for a bare name leaves it unchecked, and the
    // zero indexes only let translation go on.
    bool field(const QString &dataSet, const QString &name, int &set, int &index) override
    {
        if (dataSet.isEmpty())
            return false;
        m_found.push_back({dataSet, name, m_where});
        set = index = 0;
        return true;
    }
    int variable(const QString &) override { return -1; }
    QString function(const QString &) override { return {}; }

private:
    ObjectRef m_where;
    std::vector<Reference> &m_found;
};

std::vector<Reference> references(const Template &report)
{
    std::vector<Reference> found;
    for (int b = 0; std::size_t(b) < report.bands.size(); ++b) {
        const Band &band = report.bands[std::size_t(b)];
        // A band's data set is noted with an empty field and object -1, so only its existence is
        // checked.
        if (!band.dataSet.isEmpty())
            found.push_back({band.dataSet, {}, {b, -1}});
        ReferenceCollector(ObjectRef {b, -1}, found).collect(band.condition);
        for (int o = 0; std::size_t(o) < band.objects.size(); ++o) {
            const ReportObject &object = band.objects[std::size_t(o)];
            ReferenceCollector collector(ObjectRef {b, o}, found);
            // Only the expression parts of a text are code; the plain text around them is not
            // read.
            if (object.kind == ObjectKind::Text)
                for (const TextPart &part : splitText(object.text))
                    if (part.expression)
                        collector.collect(part.text);
            collector.collect(object.beforePrint);
            const ChartSpec &chart = object.chart;
            // A chart's label and value fields are checked against the chart's own data set, with
            // no code to translate.
            if (object.kind == ObjectKind::Chart && !chart.dataSet.isEmpty()) {
                found.push_back({chart.dataSet, {}, {b, o}});
                for (const QString &field : {chart.labelField, chart.valueField})
                    if (!field.isEmpty())
                        found.push_back({chart.dataSet, field, {b, o}});
            }
        }
    }
    return found;
}

const DataSetFields *offered(const std::vector<DataSetFields> &dataSets, const QString &name)
{
    for (const DataSetFields &set : dataSets)
        if (set.name.compare(name, Qt::CaseInsensitive) == 0)
            return &set;
    return nullptr;
}

} // namespace

std::vector<FieldProblem> fieldProblems(const Template &report,
                                        const std::vector<DataSetFields> &dataSets)
{
    std::vector<FieldProblem> problems;
    for (const Reference &r : references(report)) {
        const DataSetFields *set = offered(dataSets, r.dataSet);
        QString reason;
        // A missing set is reported even when the reference names a field; a field is checked only
        // when its set exists and lists known fields.
        if (!set)
            reason = QCoreApplication::translate("report::DesignerFieldCheck",
                                                 "There is no data set %1.")
                         .arg(r.dataSet);
        else if (set->fieldsKnown && !r.field.isEmpty() && indexOfName(set->fields, r.field) < 0)
            reason = QCoreApplication::translate(
                         "report::DesignerFieldCheck",
                         "%1 has no field \"%2\"; its fields are listed under Data.")
                         .arg(r.dataSet, r.field);
        if (reason.isEmpty())
            continue;
        FieldProblem problem {r.where, reason};
        // Several references to the same unknown field within one object give one problem.
        if (std::ranges::find(problems, problem) == problems.end())
            problems.push_back(std::move(problem));
    }
    return problems;
}

bool readsDataSet(const Template &report, const QString &name)
{
    return std::ranges::any_of(references(report), [&name](const Reference &r) {
        return r.dataSet.compare(name, Qt::CaseInsensitive) == 0;
    });
}

} // namespace report
