/*
 * Tests how the reports window narrows a template's rows by its student, instructor, class and
 * room boxes and its SQL memo, and how it says what a run was filtered by. The fixture saves
 * templates with save(), opens the window once, chooses a template, fills the boxes and then calls
 * PrepareReportData, reading DM->qryReport or the schedule table afterwards. Expected rows are
 * either written out or taken from SQLite running the bare SQL, so a filtered run must give the
 * same rows in the same order. Preview tests run a modal preview inside an event loop and close it
 * from a zero-delay timer. The calls must come in order: save before open so the template is
 * listed, open before choose, and choose before fill and PrepareReportData.
 */
#include "QueryShapes.h"
#include "ReportsWindowFixture.h"
#include "TestFiles.h"

#include "platform/widgets/CompletingComboBox.h"
#include "records/ReportFilter.h"
#include "records/ReportOrder.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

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
        // The base setup runs first; the update and save below then act on the state it leaves,
        // and "Mine" is saved before any test opens the window so it is listed.
        ReportsWindow::SetUp();
        // Room R1 gets the description "Hall R1", which is why the rows expected below carry "Hall
        // R1" and "Hall R2" in their third section.
        DM->DB.execute(QStringLiteral("UPDATE Rooms SET Description = 'Hall ' || RoomID"));
        save(QStringLiteral("Mine"), GridTemplate(kUserSql, false));
    }

    // The report's rows as "Class|Room|Description|StudentID".
    static QStringList reportRows()
    {
        // The query is opened only when not already active, then walked from first to eof. Fields
        // 0, 1, 2 and 4 are Class, Room, Description and StudentID of kUserSql; the Instructor
        // column is skipped. A class with no students keeps an empty last section from the LEFT
        // JOIN, as in "O'Hara|R2|Hall R2|".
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

    // Saves the shape's SQL as the template "Shape" (a grid report's when `schedule`) and
    // chooses it; gives the rows SQLite gives for that SQL.
    QStringList chooseShape(const testing_support::QueryShape &shape, bool schedule)
    {
        // The rows returned come from running the same SQL on the database file directly, so they
        // are the reference the window's rows are compared with.
        const QString sql = QString::fromUtf8(shape.sql);
        // Listed when the window opens, read again from its file when chosen.
        save(QStringLiteral("Shape"), GridTemplate(sql, schedule));
        // The window is opened only for the first shape; later shapes reuse it and depend on
        // choose reading the saved file again.
        if (!rep)
            open();
        choose(QStringLiteral("Shape"));
        return testing_support::PlainSqliteRows(DM->DB.filePath(), sql);
    }

    // Every box is overwritten, so an empty value clears it and no filter from an earlier case is
    // carried into the next one.
    void fill(const TReportFilterValues &values)
    {
        rep->cboStudent->setEditText(values.Student);
        rep->cboInstructor->setEditText(values.Instructor);
        rep->cboClass->setEditText(values.Class);
        rep->cboRoom->setEditText(values.Room);
        rep->memSQL->setPlainText(values.Memo);
    }
};

// One run of the user's template: the box values, the rows reportRows must give and the text
// RunStatus must give.
struct FilterCase
{
    const char *name;
    TReportFilterValues values; // student, instructor, class, room, memo
    QStringList rows;
    const char *status;
};

TEST_F(ReportFilters, EachBoxNarrowsTheRowsOfAUserTemplateAsAWholeInItsOrder)
{
    // The cases run one after another on the same window. The rows keep the template's ORDER BY
    // C.Class DESC, SC.StudentID: with byte order 'O' > 'C' > 'A', so O'Hara comes before C9, C1
    // and Art "B", and C1's S1 comes before S2. The status lists the boxes in order, then the
    // memo, and adds ". No rows match the filters" when nothing is left.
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
        // ASSERT ends the loop, since the rows of a run that did not prepare would mean nothing.
        ASSERT_TRUE(rep->PrepareReportData());
        EXPECT_EQ(reportRows(), c.rows);
        EXPECT_EQ(rep->RunStatus(), QString::fromUtf8(c.status));
    }
    // No case may raise a dialog; any that appeared are printed with the failure.
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join('\n').toStdString();
}

// "Halls" has no Room or RoomID column for the room box to narrow, and "By capacity" sorts by a
// column its rows lack, so a class filter cannot keep its order. In both cases PrepareReportData
// returns false and shows one dialog.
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

    // Dialogs are cleared between steps so each check sees only the texts of its own step.
    dialogs->clear();
    choose(QStringLiteral("By capacity"));
    fill({"", "", "C1", "", ""});
    EXPECT_FALSE(rep->PrepareReportData());
    ASSERT_EQ(dialogs->texts().size(), 1);
    EXPECT_TRUE(dialogs->texts().front().startsWith(
        QLatin1String("The filters cannot keep this report's order")));

    // Without a filter both run as they stand.
    dialogs->clear();
    // With every box empty, "By capacity" (still chosen) and then "Halls" both prepare. The four
    // rows are the four classes, each joined to its room.
    fill({});
    EXPECT_TRUE(rep->PrepareReportData());
    choose(QStringLiteral("Halls"));
    EXPECT_TRUE(rep->PrepareReportData());
    DM->qryReport.open();
    EXPECT_EQ(DM->qryReport.recordCount(), 4);
    EXPECT_TRUE(dialogs->texts().isEmpty());
}

// A query compiled as the reports window compiles a template's SQL.
std::vector<db::ResultColumn> ReportColumns(const QString &sql)
{
    // Compiled read-only, so only the result columns are asked of the statement. The function is
    // also passed to CarriedOrderBy, which uses it to compile further SQL the same way.
    db::Query query(DM->DB);
    query.setAccess(db::SqlAccess::ReadOnly);
    query.setSql(sql);
    return query.resultColumns();
}

// carried is an empty string when the SQL has no ORDER BY to carry, nullopt when its order cannot
// be carried, and otherwise the order as it is carried. That order uses 1-based result positions
// where a term names a result column and keeps expressions with the column names quoted.
struct OrderCase
{
    const char *name;
    QString sql;
    std::optional<QString> carried;
};

// A term is carried only where it sorts by a column the rows hold, as the engine reads it: the
// very column of the very table, not another of the same name.
TEST_F(ReportFilters, AnOrderIsCarriedOnlyByTheColumnsItSortsBy)
{
    // I.Name, SC.Class and S.Name are result columns 1, 2 and 7, so this order is carried as "1,
    // 2, 7".
    const QString byTeacher = QStringLiteral(
        "SELECT I.Name AS Teacher, SC.Class, C.Description, C.Room, C.Instructor, S.StudentID, "
        "S.Name, S.Grade FROM StudentClasses SC JOIN Students S ON S.StudentID = SC.StudentID "
        "JOIN Classes C ON C.Class = SC.Class JOIN Instructors I ON I.InstructorID = "
        "C.Instructor ORDER BY I.Name, SC.Class, S.Name");
    // "Teacher DESC" names column 1 by its alias, and lower(SC.Class) keeps its form over the
    // returned "Class", giving "1 DESC, lower(\"Class\")".
    const QString teacherOrder = QString(byTeacher).replace(
        QLatin1String("I.Name, SC.Class, S.Name"), QLatin1String("Teacher DESC, lower(SC.Class)"));
    // C.Instructor is the fifth result column itself, so the order becomes "5" even though the
    // rows also hold the instructor's name.
    const QString classInstructor = QString(byTeacher).replace(
        QLatin1String("ORDER BY I.Name, SC.Class, S.Name"), QLatin1String("ORDER BY C.Instructor"));
    // Position terms and name terms alike become positions. A term is refused when it names
    // another table's column of the same name, a column the rows lack, an aggregate or sub-query
    // the rows do not hold, or a name the rows hold twice.
    const std::vector<OrderCase> cases {
        {"NoOrder", "SELECT * FROM Classes", QString()},
        {"TableNamesAndPositions", "SELECT C.Class, C.Room FROM Classes C ORDER BY C.Class DESC, 2",
         QStringLiteral("1 DESC, 2")},
        {"QuotedNamesAnyCaseAndCollation",
         "SELECT c.Class AS [Start Time], c.Room FROM Classes c ORDER BY [start time], "
         "\"c\".\"ROOM\" COLLATE NOCASE",
         QStringLiteral("1, 2 COLLATE NOCASE")},
        {"FunctionsAndLimit",
         "SELECT S.Name FROM Students S ORDER BY lower(S.Name) NULLS LAST LIMIT 5",
         QStringLiteral("lower(\"Name\") NULLS LAST")},
        {"CaseExpression",
         "SELECT Room, Class FROM Classes ORDER BY CASE WHEN Room = 'R1' THEN 0 ELSE 1 END, Class;",
         QStringLiteral("CASE WHEN \"Room\" = 'R1' THEN 0 ELSE 1 END, 2")},
        {"OrderInsideBracketsCommentsAndTextsIsNotTheStatements",
         "SELECT 'ORDER BY Room' AS Class, row_number() OVER (ORDER BY Room) FROM (SELECT * FROM "
         "Classes ORDER BY Room) -- ORDER BY Room\n",
         QString()},
        {"UnionByPositionAndName",
         "SELECT Class FROM Classes UNION SELECT RoomID FROM Rooms ORDER BY Class DESC, 1",
         QStringLiteral("1 DESC, 1")},
        {"AColumnTheRowsLack", "SELECT Class FROM Classes ORDER BY Capacity", std::nullopt},
        {"ASubQuery", "SELECT Class FROM Classes ORDER BY (SELECT MAX(RoomID) FROM Rooms)",
         std::nullopt},
        {"ByTeacher", byTeacher, QStringLiteral("1, 2, 7")},
        {"AnAliasAndAnExpressionOverAReturnedColumn", teacherOrder,
         QStringLiteral("1 DESC, lower(\"Class\")")},
        {"TheClassesInstructorWhereTheRowsHoldAName", classInstructor, QStringLiteral("5")},
        {"AnotherTablesColumnOfTheSameName",
         "SELECT C.Class, R.Description FROM Classes C JOIN Rooms R ON R.RoomID = C.Room "
         "ORDER BY C.Description DESC",
         std::nullopt},
        {"AnAliasOverAnotherColumn",
         "SELECT C.Class, I.Name AS Instructor FROM Classes C JOIN Instructors I ON "
         "I.InstructorID = C.Instructor ORDER BY C.Instructor",
         std::nullopt},
        {"TheAliasItself",
         "SELECT C.Class, I.Name AS Instructor FROM Classes C JOIN Instructors I ON "
         "I.InstructorID = C.Instructor ORDER BY Instructor",
         QStringLiteral("2")},
        {"AnAggregateTheRowsHold",
         "SELECT Room, COUNT(*) AS N FROM Classes GROUP BY Room ORDER BY COUNT(*) DESC, Room",
         QStringLiteral("2 DESC, 1")},
        {"AnAggregateTheRowsLack",
         "SELECT Room FROM Classes GROUP BY Room ORDER BY COUNT(*) DESC, Room", std::nullopt},
        {"AColumnOfAStar",
         "SELECT C.Class, R.* FROM Classes C JOIN Rooms R ON R.RoomID = C.Room "
         "ORDER BY R.Description",
         QStringLiteral("3")},
        {"OneTableTwiceBehindAStar",
         "SELECT * FROM Classes A JOIN Classes B ON B.Room = A.Room ORDER BY B.Room", std::nullopt},
        {"OneTableTwiceByName",
         "SELECT A.Class, B.Class FROM Classes A JOIN Classes B ON B.Room = A.Room "
         "ORDER BY B.Class, A.Room",
         std::nullopt},
        {"AComputedColumnOfASubQuery",
         "SELECT X.Room, X.N FROM (SELECT Room, COUNT(*) AS N FROM Classes GROUP BY Room) X "
         "ORDER BY N DESC, X.Room",
         QStringLiteral("2 DESC, 1")},
        {"AnExpressionOverANameTheRowsHoldTwice",
         "SELECT S.Name, I.Name FROM Students S JOIN Instructors I ORDER BY S.Name, lower(I.Name)",
         std::nullopt},
        {"AnOpenCommentAtTheEnd", "SELECT Class FROM Classes ORDER BY 1 /* by class",
         QStringLiteral("1")},
    };
    // The same compile function serves both the statement and CarriedOrderBy's own look-ups.
    for (const OrderCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CarriedOrderBy(c.sql, ReportColumns(c.sql), ReportColumns), c.carried);
    }
}

// Filtered or not, a report's rows are those SQLite gives for its SQL, in SQLite's order.
TEST_F(ReportFilters, EveryShapeOfQueryGivesSqlitesRowsInSqlitesOrder)
{
    // The rows every shape reads are inserted first, so no shape returns an empty result.
    DM->DB.execute(testing_support::QueryShapeRows());
    for (const testing_support::QueryShape &shape : testing_support::QueryShapes()) {
        SCOPED_TRACE(shape.name);
        const QStringList plain = chooseShape(shape, false);
        // An empty reference would make the comparisons below pass without checking anything.
        ASSERT_FALSE(plain.isEmpty());
        // The three memos are no memo, a condition every row meets, and the same condition
        // followed by a block comment left open. Each run must give exactly the unfiltered rows.
        for (const char *memo : {"", "1 = 1", "1 = 1 /* every row"}) {
            // Shapes that sort by a column they do not return are run only without a memo, because
            // a filter cannot keep such an order.
            if (shape.sortsByHidden && *memo)
                continue;
            SCOPED_TRACE(memo);
            fill({"", "", "", "", QString::fromLatin1(memo)});
            ASSERT_TRUE(rep->PrepareReportData());
            EXPECT_EQ(testing_support::QueryRows(DM->qryReport), plain);
        }
    }
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join('\n').toStdString();
}

// A grid report lays out one week for each key its SQL gives, once, in the order SQLite gives
// them, however its tables are joined.
TEST_F(ReportFilters, AGridReportLaysOutSqlitesKeysInSqlitesOrder)
{
    DM->DB.execute(testing_support::QueryShapeRows());
    // Takes the first '|' section of each row and keeps it once, in first-seen order; rows
    // "I1|Mo", "I2|Tu", "I1|We" give I1, I2.
    const auto firstOfEach = [](const QStringList &rows) {
        QStringList keys;
        for (const QString &row : rows)
            if (const QString key = row.section(QLatin1Char('|'), 0, 0); !keys.contains(key))
                keys << key;
        return keys;
    };
    for (const testing_support::QueryShape &shape : testing_support::QueryShapes()) {
        // Only shapes whose rows are class keys are laid out as a grid.
        if (!shape.classKeys)
            continue;
        SCOPED_TRACE(shape.name);
        const QStringList plain = chooseShape(shape, true);
        ASSERT_FALSE(plain.isEmpty());
        fill({});
        ASSERT_TRUE(rep->PrepareReportData());
        // Each key appears once in the schedule, in the order SQLite first gives it, however many
        // rows the joins repeat it on.
        EXPECT_EQ(firstOfEach(scheduleRows()), firstOfEach(plain));
    }
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join('\n').toStdString();
}

// The preview and the status bar must give the same text: the filters in effect, the no-match note
// when a filter leaves nothing, and nothing once the boxes are empty.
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

// A report band with one text object.
report::Band TextBand(report::BandKind kind, const QString &text)
{
    // The object is named after the band kind, so each band built here gets a different object
    // name. It is 150 by 6 in size.
    report::Band band;
    band.kind = kind;
    report::ReportObject object;
    object.name = QStringLiteral("Memo%1").arg(int(kind));
    object.geometry = QRectF(0, 0, 150, 6);
    object.text = text;
    band.objects.push_back(object);
    return band;
}

// Runs the preview of the chosen report and gives the texts of its prepared pages.
QStringList PreviewTexts(TfrmRep &rep)
{
    // The timer is queued before the click and fires once the preview's modal loop is running. It
    // finishes preparing, collects every page item's text and accepts the window so
    // PrintPreview1Click returns. If the active modal widget is not a preview, the list stays
    // empty.
    QStringList texts;
    QTimer::singleShot(0, [&texts] {
        if (auto *preview
            = qobject_cast<report::PreviewWindow *>(QApplication::activeModalWidget())) {
            preview->finishPreparing();
            for (const report::PreparedPage &page : preview->prepared().pages)
                for (const report::PageItem &item : page.items)
                    texts << item.text;
            preview->accept();
        }
    });
    rep.PrintPreview1Click();
    return texts;
}

// A user's report grouped by teacher, each group closed by its count: the SQL Filter narrows
// the students and leaves the groups whole, in the template's order.
TEST_F(ReportFilters, AGroupedReportKeepsItsGroupsWhenFiltered)
{
    // I1 is Zed and I2 is Amy; every student is grade 9 except S3 (Cy, grade 10). The memo "Grade
    // = 9" below therefore drops only Cy's C9 row, and Amy's count goes from 2 to 1 while Zed's
    // stays 2.
    DM->DB.execute(QStringLiteral(
        "INSERT INTO Instructors (InstructorID, Name) VALUES ('I1', 'Zed'), ('I2', 'Amy');"
        "UPDATE Students SET Grade = 9; UPDATE Students SET Grade = 10 WHERE StudentID = 'S3';"
        "UPDATE Students SET Name = 'Bea' WHERE StudentID = 'S1';"
        "UPDATE Students SET Name = 'Al' WHERE StudentID = 'S2';"));
    report::Template byTeacher = GridTemplate(
        QStringLiteral(
            "SELECT I.Name AS Teacher, SC.Class, C.Description, C.Room, C.Instructor, "
            "S.StudentID, S.Name, S.Grade FROM StudentClasses SC JOIN Students S ON S.StudentID "
            "= SC.StudentID JOIN Classes C ON C.Class = SC.Class JOIN Instructors I ON "
            "I.InstructorID = C.Instructor ORDER BY I.Name, SC.Class, S.Name"),
        false);
    // The grid bands are replaced by a group header on Teacher, a data band and a footer counting
    // that band's rows.
    byTeacher.bands.clear();
    report::Band header
        = TextBand(report::BandKind::GroupHeader, QStringLiteral("[frxDBDataset1.\"Teacher\"]"));
    header.condition = QStringLiteral("frxDBDataset1.\"Teacher\"");
    byTeacher.bands.push_back(header);
    report::Band rows
        = TextBand(report::BandKind::MasterData,
                   QStringLiteral("[frxDBDataset1.\"Class\"] [frxDBDataset1.\"Name\"]"));
    // The footer's COUNT(MasterData1) refers to the data band by this name.
    rows.name = QStringLiteral("MasterData1");
    rows.dataSet = QStringLiteral("frxDBDataset1");
    byTeacher.bands.push_back(rows);
    byTeacher.bands.push_back(TextBand(report::BandKind::GroupFooter,
                                       QStringLiteral("Rows for [Teacher]: [COUNT(MasterData1)]")));
    save(QStringLiteral("By teacher"), byTeacher);
    open();
    choose(QStringLiteral("By teacher"));

    QStringList whole;
    QStringList filtered;
    bool runsAfterThePreview = false;
    // Both previews run inside the application's loop. The nested timer sets the flag and quits
    // only after both have returned.
    QTimer::singleShot(0, [&] {
        whole = PreviewTexts(*rep);
        fill({"", "", "", "", QStringLiteral("Grade = 9")});
        filtered = PreviewTexts(*rep);
        QTimer::singleShot(0, [&] {
            runsAfterThePreview = true;
            QCoreApplication::quit();
        });
    });
    // Ends the loop should the steps above never get there.
    QTimer::singleShot(30000, [] { QCoreApplication::quit(); });
    QApplication::exec();
    // The flag tells a run that finished from one ended by the thirty-second timer.
    EXPECT_TRUE(runsAfterThePreview);
    EXPECT_EQ(whole,
              QStringList({"Amy", "Art \"B\" Bea", "C9 Cy", "Rows for Amy: 2", "Zed", "C1 Al",
                           "C1 Bea", "Rows for Zed: 2"}));
    EXPECT_EQ(filtered,
              QStringList({"Amy", "Art \"B\" Bea", "Rows for Amy: 1", "Zed", "C1 Al", "C1 Bea",
                           "Rows for Zed: 2"}));
    EXPECT_EQ(rep->StatusBar1->currentMessage(), QStringLiteral("Filtered: Grade = 9"));
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join('\n').toStdString();
}

// The key query keeps one row per class, so that a class or room narrows the instructors; each
// instructor's week is printed once.
TEST_F(ReportFilters, AGridReportNarrowsItsKeysAndPrintsEachOnce)
{
    // Installs one of the shipped templates into the application folder before the window lists
    // them.
    testing_support::installShippedReport(AppDir, QStringLiteral("Instructor schedule"));
    open();
    choose(QStringLiteral("Instructor schedule"));
    // Returns the distinct first-column keys of the schedule table in table order, together with
    // its row count.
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
    // Room R2 leaves classes of both instructors, and each instructor's week fills four rows,
    // eight in all. The status also names the term box, which is set to Fall.
    EXPECT_EQ(keys(), std::pair(QStringList({"I1", "I2"}), 8));
    EXPECT_EQ(rep->RunStatus(), QStringLiteral("Filtered: Room = R2, Term = Fall"));

    // The class name's quote must survive filtering: only I1 teaches O'Hara, giving one week of
    // four rows.
    fill({"", "", "O'Hara", "", ""});
    ASSERT_TRUE(rep->PrepareReportData());
    EXPECT_EQ(keys(), std::pair(QStringList({"I1"}), 4));

    // A class that does not exist leaves the table empty, and the status says no rows match.
    fill({"", "", "Nothing", "", ""});
    ASSERT_TRUE(rep->PrepareReportData());
    EXPECT_EQ(keys(), std::pair(QStringList(), 0));
    EXPECT_EQ(rep->RunStatus(),
              QStringLiteral("Filtered: Class = Nothing, Term = Fall. No rows match the filters"));
}

// A failed key query must empty the schedule table rather than leave the rows of the previous run
// behind.
TEST_F(ReportFilters, AKeyQueryThatFailsLeavesTheScheduleTableEmpty)
{
    save(QStringLiteral("Week"),
         GridTemplate(QStringLiteral("SELECT StudentID FROM Students ORDER BY StudentID"), true));
    save(QStringLiteral("Broken week"),
         GridTemplate(QStringLiteral("SELECT StudentID FROM Nowhere"), true));
    open();
    choose(QStringLiteral("Week"));
    ASSERT_TRUE(rep->PrepareReportData());
    // The table must hold rows first, or its emptiness below would prove nothing.
    ASSERT_FALSE(scheduleRows().isEmpty());

    choose(QStringLiteral("Broken week"));
    // The failure is reported in the status bar, and the message names the missing table.
    rep->PrintPreview1Click();
    EXPECT_TRUE(rep->StatusBar1->currentMessage().contains(QLatin1String("Nowhere")))
        << rep->StatusBar1->currentMessage().toStdString();
    EXPECT_TRUE(scheduleRows().isEmpty());
}

} // namespace
