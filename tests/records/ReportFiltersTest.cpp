#include "ReportsWindowFixture.h"
#include "TestFiles.h"

#include "platform/widgets/CompletingComboBox.h"
#include "records/ReportFilter.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct OrderCase
{
    const char *name;
    const char *sql;
    std::optional<QString> carried;
};

const QStringList kColumns {"Class", "Room", "Name", "StudentID", "Start Time"};

class CarriedOrder : public ::testing::TestWithParam<OrderCase>
{
};

TEST_P(CarriedOrder, SortsTheSubQueryAsTheStatementSortsItsRows)
{
    EXPECT_EQ(CarriedOrderBy(QString::fromUtf8(GetParam().sql), kColumns), GetParam().carried);
}

const OrderCase kOrderCases[] = {
    {"NoOrder", "SELECT * FROM Classes", QString()},
    {"TableNamesDropAndOrdinalsStay", "SELECT C.Class FROM Classes C ORDER BY C.Class DESC, 2",
     QStringLiteral("\"Class\" DESC, 2")},
    {"QuotedNamesAnyCaseAndCollation",
     "SELECT * FROM t c ORDER BY [Start Time], \"c\".\"ROOM\" COLLATE NOCASE",
     QStringLiteral("\"Start Time\", \"Room\" COLLATE NOCASE")},
    {"FunctionsAndLimit", "SELECT S.Name FROM Students S ORDER BY lower(S.Name) NULLS LAST LIMIT 5",
     QStringLiteral("lower(\"Name\") NULLS LAST")},
    {"CaseExpression",
     "SELECT Room FROM Classes ORDER BY CASE WHEN Room = 'R1' THEN 0 ELSE 1 END, Class;",
     QStringLiteral("CASE WHEN \"Room\" = 'R1' THEN 0 ELSE 1 END, \"Class\"")},
    {"OrderInsideBracketsCommentsAndTextsIsNotTheStatements",
     "SELECT 'ORDER BY Room' AS Class, row_number() OVER (ORDER BY Room) FROM (SELECT * FROM "
     "Classes ORDER BY Room) -- ORDER BY Room\n",
     QString()},
    {"UnionByOrdinal", "SELECT Class FROM a UNION SELECT Class FROM b ORDER BY 1",
     QStringLiteral("1")},
    {"AColumnTheRowsLack", "SELECT Class FROM Classes ORDER BY Capacity", std::nullopt},
    {"ASubQuery", "SELECT Class FROM Classes ORDER BY (SELECT MAX(Room) FROM Rooms)", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Cases, CarriedOrder, ::testing::ValuesIn(kOrderCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A user's template of the kind the shipped ones avoid: a sub-query with its own WHERE, joins,
// and an order of its own.
const QString kUserSql = QStringLiteral(
    "SELECT C.Class, C.Room, R.Description, C.Instructor, SC.StudentID FROM Classes C "
    "LEFT JOIN (SELECT RoomID, Description FROM Rooms WHERE RoomID <> '') R ON R.RoomID = C.Room "
    "LEFT JOIN StudentClasses SC ON SC.Class = C.Class "
    "LEFT JOIN Instructors I ON I.InstructorID = C.Instructor "
    "ORDER BY C.Class DESC, SC.StudentID");

class ReportFilters : public ReportsWindow
{
protected:
    void SetUp() override
    {
        ReportsWindow::SetUp();
        DM->DB.execute(QStringLiteral("UPDATE Rooms SET Description = 'Hall ' || RoomID"));
        save(QStringLiteral("Mine"), GridTemplate(kUserSql, false));
    }

    // The report's rows as "Class|Room|Description|StudentID".
    static QStringList reportRows()
    {
        db::Query &q = DM->qryReport;
        if (!q.active())
            q.open();
        QStringList rows;
        for (q.first(); !q.eof(); q.next())
            rows << QStringList({q.field(0).asString(), q.field(1).asString(),
                                 q.field(2).asString(), q.field(4).asString()})
                        .join(QLatin1Char('|'));
        return rows;
    }

    void fill(const TReportFilterValues &values)
    {
        rep->cboStudent->setEditText(values.Student);
        rep->cboInstructor->setEditText(values.Instructor);
        rep->cboClass->setEditText(values.Class);
        rep->cboRoom->setEditText(values.Room);
        rep->memSQL->setPlainText(values.Memo);
    }
};

struct FilterCase
{
    const char *name;
    TReportFilterValues values; // student, instructor, class, room, memo
    QStringList rows;
    const char *status;
};

TEST_F(ReportFilters, EachBoxNarrowsTheRowsOfAUserTemplateAsAWholeInItsOrder)
{
    const std::vector<FilterCase> cases {
        {"none",
         {},
         {"O'Hara|R2|Hall R2|", "C9|R1|Hall R1|S3", "C1|R1|Hall R1|S1", "C1|R1|Hall R1|S2",
          "Art \"B\"|R2|Hall R2|S1"},
         ""},
        {"room",
         {"", "", "", "R1", ""},
         {"C9|R1|Hall R1|S3", "C1|R1|Hall R1|S1", "C1|R1|Hall R1|S2"},
         "Filtered: Room = R1"},
        {"class",
         {"", "", "C1", "", ""},
         {"C1|R1|Hall R1|S1", "C1|R1|Hall R1|S2"},
         "Filtered: Class = C1"},
        {"instructor",
         {"", "I2", "", "", ""},
         {"C9|R1|Hall R1|S3", "Art \"B\"|R2|Hall R2|S1"},
         "Filtered: Instructor = I2"},
        {"student",
         {"S1", "", "", "", ""},
         {"C1|R1|Hall R1|S1", "Art \"B\"|R2|Hall R2|S1"},
         "Filtered: Student = S1"},
        {"student and room",
         {"S1", "", "", "R2", ""},
         {"Art \"B\"|R2|Hall R2|S1"},
         "Filtered: Student = S1, Room = R2"},
        // The memo's OR stays within the memo: without brackets Ann's (S1) rows would show.
        {"memo with OR",
         {"", "", "C9", "", "Room = 'R2' OR StudentID = 'S1'"},
         {},
         "Filtered: Class = C9, Room = 'R2' OR StudentID = 'S1'. No rows match the filters"},
    };
    open();
    choose(QStringLiteral("Mine"));
    for (const FilterCase &c : cases) {
        SCOPED_TRACE(c.name);
        fill(c.values);
        ASSERT_TRUE(rep->PrepareReportData());
        EXPECT_EQ(reportRows(), c.rows);
        EXPECT_EQ(rep->RunStatus(), QString::fromUtf8(c.status));
    }
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join('\n').toStdString();
}

TEST_F(ReportFilters, AFilterTheRowsCannotTakeIsRefusedAndNothingRuns)
{
    save(QStringLiteral("Halls"),
         GridTemplate(QStringLiteral("SELECT C.Class, R.Description FROM Classes C JOIN Rooms R "
                                     "ON R.RoomID = C.Room ORDER BY C.Class"),
                      false));
    save(QStringLiteral("By capacity"),
         GridTemplate(QStringLiteral("SELECT Class FROM Classes ORDER BY Capacity"), false));
    open();
    choose(QStringLiteral("Halls"));
    fill({"", "", "", "R1", ""});
    EXPECT_FALSE(rep->PrepareReportData());
    EXPECT_EQ(dialogs->texts(),
              QStringList({"Room = R1 cannot narrow this report: its rows have no column Room or "
                           "RoomID. Empty the box to run it."}));

    dialogs->clear();
    choose(QStringLiteral("By capacity"));
    fill({"", "", "C1", "", ""});
    EXPECT_FALSE(rep->PrepareReportData());
    ASSERT_EQ(dialogs->texts().size(), 1);
    EXPECT_TRUE(dialogs->texts().front().startsWith(
        QLatin1String("The filters cannot keep this report's order")));

    // Without a filter both run as they stand.
    dialogs->clear();
    fill({});
    EXPECT_TRUE(rep->PrepareReportData());
    choose(QStringLiteral("Halls"));
    EXPECT_TRUE(rep->PrepareReportData());
    DM->qryReport.open();
    EXPECT_EQ(DM->qryReport.recordCount(), 4);
    EXPECT_TRUE(dialogs->texts().isEmpty());
}

TEST_F(ReportFilters, ThePreviewAndTheWindowSayWhatARunWasFilteredBy)
{
    open();
    choose(QStringLiteral("Mine"));
    fill({"", "", "", "R1", ""});
    EXPECT_EQ(PreviewStatus(*rep), QStringLiteral("Filtered: Room = R1"));
    EXPECT_EQ(rep->StatusBar1->currentMessage(), QStringLiteral("Filtered: Room = R1"));

    fill({"", "", "", "R9", ""});
    const QString empty = QStringLiteral("Filtered: Room = R9. No rows match the filters");
    EXPECT_EQ(PreviewStatus(*rep), empty);
    EXPECT_EQ(rep->StatusBar1->currentMessage(), empty);

    fill({});
    EXPECT_EQ(PreviewStatus(*rep), QString());
    EXPECT_EQ(rep->StatusBar1->currentMessage(), QString());
}

// The key query keeps one row per class, so that a class or room narrows the instructors; each
// instructor's week is printed once.
TEST_F(ReportFilters, AGridReportNarrowsItsKeysAndPrintsEachOnce)
{
    testing_support::installShippedReport(AppDir, QStringLiteral("Instructor schedule"));
    open();
    choose(QStringLiteral("Instructor schedule"));
    const auto keys = [] {
        QStringList seen;
        db::Table &t = DM->tblScheduleTmp;
        for (t.first(); !t.eof(); t.next())
            if (!seen.contains(t.field(0).asString()))
                seen << t.field(0).asString();
        return std::pair(seen, t.recordCount());
    };
    fill({"", "", "", "R2", ""});
    ASSERT_TRUE(rep->PrepareReportData());
    EXPECT_EQ(keys(), std::pair(QStringList({"I1", "I2"}), 8));
    EXPECT_EQ(rep->RunStatus(), QStringLiteral("Filtered: Room = R2, Term = Fall"));

    fill({"", "", "O'Hara", "", ""});
    ASSERT_TRUE(rep->PrepareReportData());
    EXPECT_EQ(keys(), std::pair(QStringList({"I1"}), 4));

    fill({"", "", "Nothing", "", ""});
    ASSERT_TRUE(rep->PrepareReportData());
    EXPECT_EQ(keys(), std::pair(QStringList(), 0));
    EXPECT_EQ(rep->RunStatus(),
              QStringLiteral("Filtered: Class = Nothing, Term = Fall. No rows match the filters"));
}

TEST_F(ReportFilters, AKeyQueryThatFailsLeavesTheScheduleTableEmpty)
{
    save(QStringLiteral("Week"),
         GridTemplate(QStringLiteral("SELECT StudentID FROM Students ORDER BY StudentID"), true));
    save(QStringLiteral("Broken week"),
         GridTemplate(QStringLiteral("SELECT StudentID FROM Nowhere"), true));
    open();
    choose(QStringLiteral("Week"));
    ASSERT_TRUE(rep->PrepareReportData());
    ASSERT_FALSE(scheduleRows().isEmpty());

    choose(QStringLiteral("Broken week"));
    rep->PrintPreview1Click();
    EXPECT_TRUE(rep->StatusBar1->currentMessage().contains(QLatin1String("Nowhere")))
        << rep->StatusBar1->currentMessage().toStdString();
    EXPECT_TRUE(scheduleRows().isEmpty());
}

} // namespace
