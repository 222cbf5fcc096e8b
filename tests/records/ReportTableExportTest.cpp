#include "../platform/report/WorkbookReader.h"
#include "ReportsWindowFixture.h"
#include "TestFiles.h"

#include "platform/report/Report.h"
#include "platform/widgets/CompletingComboBox.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

struct TableCase
{
    const char *name;
    std::vector<QStringList> rows; // the heading row first
};

// A workbook's row as texts; a number as the spreadsheet shows it.
QStringList texts(const QJsonArray &row)
{
    QStringList cells;
    for (const QJsonValue &cell : row)
        cells << (cell.isDouble() ? QString::number(cell.toDouble()) : cell.toString());
    return cells;
}

QString csvLine(const QStringList &cells)
{
    QStringList fields;
    for (QString cell : cells) {
        if (cell.contains(QLatin1Char(',')) || cell.contains(QLatin1Char('"')))
            cell = QLatin1Char('"') + cell.replace(QLatin1String("\""), QLatin1String("\"\""))
                + QLatin1Char('"');
        fields << cell;
    }
    return fields.join(QLatin1Char(','));
}

// The week-grid templates, the attendance sheet and the roster give their workbook and CSV file
// as a table a spreadsheet can sort: named columns, one row per person (room, instructor) and
// class meeting or per enrolment, no day headings or object names among them, no column that
// can never hold a value.
TEST_F(ReportsWindow, TableExportsOfShippedTemplatesAreSortableTables)
{
    DM->DB.execute(QStringLiteral(
        "INSERT INTO Instructors (InstructorID, Name) VALUES ('I1', 'Iris'), ('I2', 'Ivo');"
        "UPDATE Students SET Grade = 9, Phone = '555-0100'"));
    const std::vector<TableCase> cases {
        {"Student schedule",
         {{"Student", "Name", "Day", "Start", "End", "Class", "Description", "Room", "Instructor"},
          {"S1", "Ann", "Mo", "08:00", "08:50", "C1", "C1", "R1", "I1"},
          {"S1", "Ann", "Tu", "08:50", "09:40", "Art \"B\"", "Art \"B\"", "R2", "I2"},
          {"S1", "Ann", "We", "08:00", "08:50", "C1", "C1", "R1", "I1"},
          {"S2", "Bo", "Mo", "08:00", "08:50", "C1", "C1", "R1", "I1"},
          {"S2", "Bo", "We", "08:00", "08:50", "C1", "C1", "R1", "I1"},
          {"S3", "Cy", "Mo", "08:50", "09:40", "C9", "C9", "R1", "I2"}}},
        // The rooms have no descriptions: no column for them; the class's room is the key.
        {"Room schedule",
         {{"Room", "Day", "Start", "End", "Class", "Description", "Instructor"},
          {"R1", "Mo", "08:00", "08:50", "C1", "C1", "I1"},
          {"R1", "Mo", "08:50", "09:40", "C9", "C9", "I2"},
          {"R1", "We", "08:00", "08:50", "C1", "C1", "I1"},
          {"R2", "Tu", "08:50", "09:40", "Art \"B\"", "Art \"B\"", "I2"},
          {"R2", "Fr", "08:00", "08:50", "O'Hara", "O'Hara", "I1"}}},
        {"Instructor schedule",
         {{"Instructor", "Name", "Day", "Start", "End", "Class", "Description", "Room"},
          {"I1", "Iris", "Mo", "08:00", "08:50", "C1", "C1", "R1"},
          {"I1", "Iris", "We", "08:00", "08:50", "C1", "C1", "R1"},
          {"I1", "Iris", "Fr", "08:00", "08:50", "O'Hara", "O'Hara", "R2"},
          {"I2", "Ivo", "Mo", "08:50", "09:40", "C9", "C9", "R1"},
          {"I2", "Ivo", "Tu", "08:50", "09:40", "Art \"B\"", "Art \"B\"", "R2"}}},
        // The ten boxes for ticks print nothing; the class's line gives a column per field.
        {"Attendance sheet",
         {{"Class", "Description", "Term", "Days", "Time", "Room", "Instructor", "Name"},
          {"Art \"B\"", "Art \"B\"", "Fall", "Tu", "08:50-09:40", "R2", "I2 Ivo", "Ann"},
          {"C1", "C1", "Fall", "Mo,We", "08:00-08:50", "R1", "I1 Iris", "Ann"},
          {"C1", "C1", "Fall", "Mo,We", "08:00-08:50", "R1", "I1 Iris", "Bo"},
          {"C9", "C9", "Spring", "Mo", "08:50-09:40", "R1", "I2 Ivo", "Cy"}}},
        {"Class roster",
         {{"Class", "Description", "Term", "Days", "Time", "Room", "Instructor", "ID", "Name",
           "Grade", "Phone"},
          {"Art \"B\"", "Art \"B\"", "Fall", "Tu", "08:50-09:40", "R2", "I2 Ivo", "S1", "Ann", "9",
           "555-0100"},
          {"C1", "C1", "Fall", "Mo,We", "08:00-08:50", "R1", "I1 Iris", "S1", "Ann", "9",
           "555-0100"},
          {"C1", "C1", "Fall", "Mo,We", "08:00-08:50", "R1", "I1 Iris", "S2", "Bo", "9",
           "555-0100"},
          {"C9", "C9", "Spring", "Mo", "08:50-09:40", "R1", "I2 Ivo", "S3", "Cy", "9",
           "555-0100"}}},
    };
    for (const TableCase &c : cases)
        testing_support::installShippedReport(AppDir, QString::fromUtf8(c.name));
    open();
    // Every term: the Spring class shows too.
    rep->cboTerm->setEditText(QString());
    for (const TableCase &c : cases) {
        SCOPED_TRACE(c.name);
        choose(QString::fromUtf8(c.name));
        ASSERT_TRUE(rep->PrepareReportData());
        const QString base = root.filePath(QString::fromUtf8(c.name));
        EXPECT_EQ(rep->frxReport1.exportTo(report::ExportFormat::Xlsx, base + ".xlsx"), QString());
        std::vector<QStringList> read;
        for (const QJsonValue &row :
             reporttest::readWorkbook(base + ".xlsx").value(QLatin1String("rows")).toArray())
            read.push_back(texts(row.toArray()));
        EXPECT_EQ(read, c.rows);

        rep->frxReport1.exportTo(report::ExportFormat::Csv, base + ".csv");
        QStringList expected;
        for (const QStringList &row : c.rows)
            expected << csvLine(row);
        EXPECT_EQ(QString::fromUtf8(testing_support::readFile(base + ".csv")),
                  expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join('\n').toStdString();
}

} // namespace
