/*
 * Loads each template in data/report, prepares it against in-memory rows and compares a dump of
 * the prepared pages with the .expected file beside it. goldens supplies two cases. The first is a
 * class list of fourteen rows in two classes, with one name long enough to wrap; the second is a
 * schedule of two students with two lessons each. The test registers the rows as frxDBDataset1,
 * along with two user functions, CellColor and CellValue, that split one tab-separated cell.
 */
#include "ReportFixture.h"
#include "TestFiles.h"

#include "platform/report/Report.h"

#include <gtest/gtest.h>

using namespace report;
using namespace reporttest;

namespace {

struct Golden
{
    const char *name; // the template and the expectation in data/report
    QStringList fields;
    std::vector<QVariantList> rows;
};

QString cellFunction(const QVariantList &args, int field)
{
    // Returns the field-th tab-separated part of the first argument, trimmed: for "255\tMaths R1",
    // field 0 gives "255" and field 1 gives "Maths R1". A missing argument or part gives an empty
    // string, which toInt turns into 0.
    return args.value(0).toString().section(QLatin1Char('\t'), field, field).trimmed();
}

std::vector<Golden> goldens()
{
    std::vector<Golden> cases;
    Golden list {"ClassList", {"Class", "StudentID", "Name"}, {}};
    const char *const names[] = {"Ada Brook", "Ben Carter", "Cleo Dunn", "Dev Ellis", "Eve Fox"};
    // Rows 0 to 8 are Art and rows 9 to 13 Maths, and the IDs run from S100 to S113. Row 3 gets
    // the long name, and the other rows cycle through the five names.
    for (int i = 0; i < 14; ++i)
        list.rows.push_back({i < 9 ? "Art" : "Maths", QStringLiteral("S%1").arg(100 + i),
                             i == 3 ? QStringLiteral("A name long enough to need a second line "
                                                     "in its box")
                                    : QString::fromLatin1(names[i % 5])});
    cases.push_back(list);

    Golden schedule {"StudentSchedule", {"Key", "StartTime", "EndTime", "Mo", "Tu"}, {}};
    for (const char *key : {"S100", "S101"}) {
        // Each filled cell is a number, a tab and a value, for CellColor and CellValue to split;
        // an empty cell has neither.
        schedule.rows.push_back({key, "16777215\t08:00", "16777215\t09:00", "255\tMaths R1", ""});
        schedule.rows.push_back({key, "16777215\t09:00", "16777215\t10:00", "", "65280\tArt R2"});
    }
    cases.push_back(schedule);
    return cases;
}

class GoldenTest : public ::testing::TestWithParam<Golden>
{
};

} // namespace

TEST_P(GoldenTest, PreparedPagesMatchTheExpectation)
{
    const Golden &g = GetParam();
    const QString base
        = QStringLiteral(KESTROVA_TEST_DATA "/report/") + QString::fromLatin1(g.name);
    MemoryDataSource rows(g.fields, g.rows);
    Report r;
    r.registerDataSet(QStringLiteral("frxDBDataset1"), &rows);
    r.addFunction({"CellColor", "Userfunctions", "function CellColor(sCell: string): integer",
                   "returns color of passed cell", [](const QVariantList &args) {
                       return QVariant(cellFunction(args, 0).toInt());
                   }});
    r.addFunction({"CellValue", "Userfunctions", "function CellValue(sCell: string): string",
                   "returns value of passed cell",
                   [](const QVariantList &args) { return QVariant(cellFunction(args, 1)); }});
    r.load(base + kTemplateExtension);
    const QString expected
        = QString::fromUtf8(testing_support::readFile(base + QStringLiteral(".expected")));
    // An empty expectation fails here instead of being compared with the dump.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(dump(r.prepare()).toStdString(), expected.toStdString());
}

// Each test is named after its case, so the output names a failing template.
INSTANTIATE_TEST_SUITE_P(Templates, GoldenTest, ::testing::ValuesIn(goldens()),
                         [](const auto &info) { return std::string(info.param.name); });
