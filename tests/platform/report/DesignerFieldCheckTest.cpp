/*
 * Tests the designer's field check. fieldProblems compares the data sets and fields a template
 * refers to with the data sets offered, and readsDataSet tells whether a template reads a given
 * data set. withText builds a template with one band, one text, an optional script and an optional
 * chart, so each case changes one place where a reference can sit. An expected problem names its
 * band and object index, with an object index of -1 for the band itself.
 */
#include "platform/report/designer/DesignerFieldCheck.h"

#include <gtest/gtest.h>

using namespace report;

namespace {

// A template with a master data band over `bandDataSet` holding one text and, when `chart` is
// given, a chart over frxDBDataset1 with that value field.
Template withText(const QString &text, const QString &beforePrint = QString(),
                  const QString &bandDataSet = QStringLiteral("frxDBDataset1"),
                  const QString &chart = QString())
{
    // The text is always object 0 of band 0, and the chart, when there is one, is object 1; the
    // expected problems rely on these indexes.
    Template t;
    Band &band = t.bands.emplace_back();
    band.dataSet = bandDataSet;
    ReportObject &o = band.objects.emplace_back();
    o.name = QStringLiteral("Memo1");
    o.text = text;
    o.beforePrint = beforePrint;
    // isNull, not isEmpty, so the null default means no chart, while an empty string would still
    // add one.
    if (!chart.isNull()) {
        ReportObject &c = band.objects.emplace_back();
        c.kind = ObjectKind::Chart;
        c.chart.dataSet = QStringLiteral("frxDBDataset1");
        c.chart.labelField = QStringLiteral("LastName");
        c.chart.valueField = chart;
    }
    return t;
}

// frxDBDataset1 offers two fields. frxDBDataset2 lists no fields and has false in its fourth
// member, and the case "fields not known" expects no problem for a field of it.
const std::vector<DataSetFields> kOffered = {
    {QStringLiteral("frxDBDataset1"), {"StudentID", "LastName"}, QStringLiteral("report query")},
    {QStringLiteral("frxDBDataset2"), {}, QStringLiteral("general query"), false},
};

struct CheckCase
{
    const char *name;
    Template report;
    std::vector<FieldProblem> expected;
};

TEST(DesignerFieldCheckTest, MarksWhatNoOfferedDataSetAnswers)
{
    const QString noLastNam = QStringLiteral(
        "frxDBDataset1 has no field \"LastNam\"; its fields are listed under Data.");
    // Each case expects at most one problem. Field names match without regard to case, a misspelt
    // field is reported once per object even when the script names it twice, bare names are not
    // checked, and an expression that does not parse reports nothing.
    const std::vector<CheckCase> cases = {
        {"known field, any case", withText(QStringLiteral("[frxDBDataset1.\"lastname\"]")), {}},
        {"unknown field",
         withText(QStringLiteral("Name: [frxDBDataset1.\"LastNam\"]")),
         {{{0, 0}, noLastNam}}},
        {"inside an aggregate",
         withText(QStringLiteral("[SUM(frxDBDataset1.\"LastNam\", MasterData1)]")),
         {{{0, 0}, noLastNam}}},
        {"in a script, once per object",
         withText(QString(),
                  QStringLiteral("self.Text = frxDBDataset1.\"LastNam\" + "
                                 "frxDBDataset1.\"LastNam\";")),
         {{{0, 0}, noLastNam}}},
        {"fields not known", withText(QStringLiteral("[frxDBDataset2.\"Anything\"]")), {}},
        {"bare names are not checked", withText(QStringLiteral("[LastNam] [Page#]")), {}},
        {"a data set not offered",
         withText(QStringLiteral("[Pupils.\"Name\"]")),
         {{{0, 0}, QStringLiteral("There is no data set Pupils.")}}},
        {"a band over a data set not offered",
         withText(QString(), QString(), "Pupils"),
         {{{0, -1}, QStringLiteral("There is no data set Pupils.")}}},
        {"a chart's value field",
         withText(QString(), QString(), "frxDBDataset1", "Mark"),
         {{{0, 1},
           QStringLiteral("frxDBDataset1 has no field \"Mark\"; its fields are listed under "
                          "Data.")}}},
        {"a fault in the expression",
         withText(QStringLiteral("[frxDBDataset1.\"LastName\" +]")),
         {}},
    };
    for (const CheckCase &c : cases)
        EXPECT_EQ(fieldProblems(c.report, kOffered), c.expected) << c.name;
}

TEST(DesignerFieldCheckTest, ReadsDataSetSeesBandsTextsAndScripts)
{
    const QString set = QStringLiteral("frxDBDataset1");
    // Even with an empty text, the template reads the set through its band, which withText puts
    // over frxDBDataset1 by default.
    EXPECT_TRUE(readsDataSet(withText(QString()), set));
    // The data set name matches without regard to case, as the all-capitals reference shows.
    EXPECT_TRUE(readsDataSet(withText(QStringLiteral("[FRXDBDATASET1.\"X\"]"), {}, {}), set));
    EXPECT_TRUE(
        readsDataSet(withText(QString(), QStringLiteral("a = frxDBDataset1.\"X\";"), {}), set));
    // The empty band data set leaves the band over no set, so only the text decides, and [Page#]
    // and [Date] name no data set.
    EXPECT_FALSE(readsDataSet(withText(QStringLiteral("[Page#] [Date]"), {}, {}), set));
    // A template with no bands reads nothing.
    EXPECT_FALSE(readsDataSet(Template {}, set));
}

} // namespace
