// Every path that writes the school's tables holds their relations: after each one, read back
// from the database, no row names a record that does not exist (invoices, kept as the school's
// accounts, aside), a write naming nothing is refused with a box saying so, and a delete takes,
// empties or keeps the rows naming what it deleted, as the question said.
#include "DataManagerFixture.h"
#include "EventLoopRun.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"

#include "engine/SchoolRelations.h"
#include "platform/db/Query.h"
#include "platform/errors/Exceptions.h"
#include "platform/ui/DialogService.h"
#include "platform/widgets/DataNavigator.h"
#include "platform/widgets/FindDialog.h"
#include "records/fImportCsv.h"

#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <functional>

namespace {

// Rooms 101 to 105, class types Math, Art and Music, students S1 and S2 (the data manager's
// fixture), classes C1 and C2 in room 101 and C3 in 102, S1 and S2 enrolled in C1, a grade and
// an attendance record of S1 in C1, an invoice of S2.
class ReferencePaths : public DataManagerTest
{
public:
    // Builds the relations the write paths can break: classes with rooms, enrolments, and a grade,
    // an attendance record and an invoice that name a student or class.
    void SetUp() override
    {
        DataManagerTest::SetUp();
        addClassesWithEnrolments();
        folder.addRows(QStringLiteral("GradeBook"), {{"S1", "C1", "2026-01-05", 90, "A"}});
        execute("INSERT INTO Attendance (StudentID, AttendanceDate, ClassID) VALUES "
                "('S1', '2026-01-06', 'C1')");
        // The invoice names S2, so deleting every student must keep it.
        execute("INSERT INTO AccountsReceivable (Invoice, StudentID) VALUES ('I1', 'S2')");
    }

    using DataManagerTest::folder;
    using DataManagerTest::selectRows;
    using DataManagerTest::showView;

    void execute(const char *sql)
    {
        db::Query query(folder.database());
        query.setSql(QLatin1String(sql));
        query.execSql();
    }

    qint64 count(const QString &sql)
    {
        db::Query query(folder.database());
        query.setSql(sql);
        query.open();
        // Returns the first column of the first row, so callers pass a single-value query such as
        // COUNT(*).
        return query.field(0).asInteger();
    }

    // "StudentClasses.StudentID GHOST" for every row that names a record that does not exist,
    // through a relation whose rows do not outlive their record.
    QStringList danglingReferences()
    {
        // For each relation in force whose rows do not outlive their record (Keep relations are
        // skipped), lists the child values missing from the owner's key column.
        QStringList found;
        for (const engine::SchoolRelation &r : engine::SchoolRelations()) {
            if (!engine::InForce(r) || r.onDelete == db::OnOwnerDelete::Keep)
                continue;
            db::Query query(folder.database());
            // Empty values are left out, so a class left with no room counts as no reference; %1
            // and %2 are the child table and field, %3 and %4 the owner table and its key.
            query.setSql(QStringLiteral("SELECT \"%2\" FROM \"%1\" WHERE \"%2\" <> '' AND \"%2\" "
                                        "NOT IN (SELECT \"%4\" FROM \"%3\")")
                             .arg(QLatin1String(r.child), QLatin1String(r.field),
                                  QLatin1String(r.owner), QLatin1String(r.key)));
            query.open();
            for (; !query.eof(); query.next())
                found << QStringLiteral("%1.%2 %3")
                             .arg(QLatin1String(r.child), QLatin1String(r.field),
                                  query.field(0).asString());
        }
        return found;
    }

    // Sets field `field` of the grid's row `row` to `text`, as typing into the cell does.
    void typeInCell(int row, const char *field, const char *text)
    {
        // Needs a view already shown, since form is used unchecked.
        DetailGridModel &model = *form->DBGrid1->gridModel();
        const int column
            = DetailGridModel::columnOf(form->GridDataSet()->fieldIndex(QLatin1String(field)));
        model.setData(model.index(row, column), QLatin1String(text));
    }

    void importInto(const char *table, const QByteArray &csv)
    {
        TfrmImportCSV wizard;
        wizard.DataModule = &folder.dm();
        const QString path = folder.root.filePath(QStringLiteral("rows.csv"));
        testing_support::writeFile(path, csv);
        folder.dialogs->answerPath(path);
        wizard.FormActivate();
        wizard.btnNext->click();
        // Chooses day-month-year dates before the next page, so the dates in the file are read
        // that way.
        wizard.cbDateOrder->setCurrentText(QStringLiteral("DMY"));
        wizard.btnNext->click();
        const auto found = wizard.lbTables->findItems(QLatin1String(table), Qt::MatchExactly);
        // Exactly one entry with the table's listed name, such as StudentClasses.DAT, must be
        // found, or the test stops.
        ASSERT_EQ(found.size(), 1);
        wizard.lbTables->setCurrentItem(found.first());
        wizard.btnNext->click();
        wizard.btnFinish->click();
    }
};

struct PathCase
{
    const char *name;
    std::function<void(ReferencePaths &)> run;
    // When null the test checks no message text at all.
    const char *told; // a box holding this text was shown; null: no box but the question
    const char *table; // the rows of this table afterwards, by key
    const char *orderBy;
    // Expected rows from rowsOf, fields joined by "|".
    QStringList rows;
};

class EveryWritePath : public ReferencePaths, public ::testing::WithParamInterface<PathCase>
{
};

TEST_P(EveryWritePath, LeavesNoReferenceToNothingAndSaysWhatItDid)
{
    // Answers Ok to every question up front, so deletes that ask go ahead.
    folder.dialogs->answer(ui::Answer::Ok);
    const bool alive = testing_support::RunInEventLoop([this] {
        GetParam().run(*this);
        if (form)
            form->close();
    });
    EXPECT_TRUE(alive);
    // Reads the database directly, so a reference left by any path shows whether or not a box was
    // shown.
    EXPECT_EQ(danglingReferences(), QStringList());
    const QString told = folder.dialogs->texts().join(QLatin1Char('\n'));
    if (GetParam().told) {
        EXPECT_TRUE(told.contains(QLatin1String(GetParam().told))) << told.toStdString();
    }
    EXPECT_EQ(folder.rowsOf(QLatin1String(GetParam().table), QLatin1String(GetParam().orderBy)),
              GetParam().rows);
}

const char *const kNoRoom = "Room NOWHERE does not exist.";
const char *const kNoStudent = "Student GHOST does not exist.";
// Fields of each row are joined by "|", matching what rowsOf returns.
const QStringList kClasses = {"C1|Math|Algebra||101", "C2|Art|Drawing||101", "C3|Music|Choir||102"};
// The fixture's two enrolments, both in C1; a refused write must leave exactly these.
const QStringList kEnrolments = {"S1|C1|False", "S2|C1|False"};

// The leading fields of the Classes rows: Class, ClassType, Description, Notes, Room.
QStringList classRows(const QStringList &rows)
{
    QStringList leading;
    for (const QString &row : rows)
        leading << row.section(QLatin1Char('|'), 0, 4);
    return leading;
}

// The first seven cases try to write a student, class or room that does not exist and must leave
// the checked table as it was; the last four delete and check what is left.
const PathCase kPaths[] = {
    {"GridCell",
     [](ReferencePaths &t) {
         t.showView(TfrmTables::vClasses);
         // Row 0 is C1; moving it to a room that does not exist must be refused.
         t.typeInCell(0, "Room", "NOWHERE");
     },
     kNoRoom, "StudentClasses", "StudentID", kEnrolments},
    {"EditTabAndNavigatorPost",
     [](ReferencePaths &t) {
         TfrmTables &f = t.showView(TfrmTables::vStudentClasses);
         f.PageControl1->setCurrentWidget(f.EditTab(TfrmTables::vStudentClasses));
         f.DBAdvNavigator1->BtnClick(widgets::DataNavigator::Insert);
         db::DataSet &set = *f.NavigatorDataSet();
         set.fieldByName(QStringLiteral("StudentID")).setAsString(QStringLiteral("GHOST"));
         set.fieldByName(QStringLiteral("Class")).setAsString(QStringLiteral("C3"));
         f.DBAdvNavigator1->button(widgets::DataNavigator::Post)->click();
         // Post is refused, and Cancel then drops the pending insert so that closing the form has
         // nothing left to post.
         f.DBAdvNavigator1->button(widgets::DataNavigator::Cancel)->click();
     },
     kNoStudent, "StudentClasses", "StudentID", kEnrolments},
    {"Paste",
     [](ReferencePaths &t) {
         TfrmTables &f = t.showView(TfrmTables::vStudentClasses);
         // One row in CSV form: a student, a class and an enrolment flag.
         QGuiApplication::clipboard()->setText(QStringLiteral("\"GHOST\",\"C2\",\"False\""));
         f.Paste1->trigger();
     },
     kNoStudent, "StudentClasses", "StudentID", kEnrolments},
    {"ImportFile",
     [](ReferencePaths &t) { t.importInto("StudentClasses.DAT", "S2,C2\nGHOST,C2\n"); }, kNoStudent,
     "StudentClasses", "StudentID", kEnrolments},
    {"ReplaceAll",
     [](ReferencePaths &t) {
         TfrmTables &f = t.showView(TfrmTables::vClasses);
         f.DBGrid1->setSelectedField(f.GridDataSet()->fieldIndex(QStringLiteral("Room")));
         f.Replace1Click();
         f.ReplaceDialog1->setFindText(QStringLiteral("101"));
         f.ReplaceDialog1->setReplaceText(QStringLiteral("NOWHERE"));
         // Replaces 101 with NOWHERE in the Room column, which would move C1 and C2 into a room
         // that does not exist.
         f.ReplaceDialog1ReplaceAll();
     },
     kNoRoom, "StudentClasses", "StudentID", kEnrolments},
    {"GradeBookTable",
     [](ReferencePaths &t) {
         db::Table &grades = t.folder.dm().tblGradeBook;
         grades.open();
         try {
             // Appends straight to the table, outside any window; the error it throws is shown and
             // the pending row cancelled, as the program does, so the box check and the row check
             // still apply.
             grades.appendRecord(
                 {QStringLiteral("S2"), QStringLiteral("NOCLASS"), QDate(2026, 2, 1)});
         } catch (const err::KesError &e) {
             ui::dialogs().showMessage(e.message());
             grades.cancel();
         }
     },
     "Class NOCLASS does not exist.",
     "GradeBook",
     "StudentID",
     {"S1|C1|2026-01-05|90|A|"}},
    {"LiveQuery",
     [](ReferencePaths &t) {
         db::Query live(t.folder.database());
         live.setSql(QStringLiteral("SELECT * FROM StudentClasses"));
         live.open();
         try {
             // Appends through a query on StudentClasses rather than the table, a path that must
             // meet the same check.
             live.appendRecord({QStringLiteral("GHOST"), QStringLiteral("C3")});
         } catch (const err::KesError &e) {
             ui::dialogs().showMessage(e.message());
         }
     },
     kNoStudent, "StudentClasses", "StudentID", kEnrolments},
    {"DeleteSelectedRoom",
     [](ReferencePaths &t) {
         TfrmTables &f = t.showView(TfrmTables::vRooms);
         // Row 0 is room 101, home of C1 and C2, so the message says both are kept without a room.
         t.selectRows({0});
         f.DeleteSelectedRecords1Click();
     },
     "The 2 classes are kept without a room.",
     "Rooms",
     "RoomID",
     {"102|Hall|Hall|200", "103|Studio|Lab|12", "104|Library|Quiet|40", "105|Gym|Hall|80"}},
    {"CutRoom",
     [](ReferencePaths &t) {
         TfrmTables &f = t.showView(TfrmTables::vRooms);
         // Row 1 is room 102; no text is checked, and the room must be gone afterwards.
         t.selectRows({1});
         f.Cut1->trigger();
     },
     nullptr,
     "Rooms",
     "RoomID",
     {"101|Lab|Lab|30", "103|Studio|Lab|12", "104|Library|Quiet|40", "105|Gym|Hall|80"}},
    {"NavigatorDeleteClass",
     [](ReferencePaths &t) {
         TfrmTables &f = t.showView(TfrmTables::vClasses);
         f.PageControl1->setCurrentWidget(f.EditTab(TfrmTables::vClasses));
         f.DBAdvNavigator1->BtnClick(widgets::DataNavigator::First);
         // Deletes C1, named by both enrolments, the grade and the attendance record, so the
         // question counts them all and no enrolment remains.
         f.DBAdvNavigator1->BtnClick(widgets::DataNavigator::Delete);
     },
     "Class C1 has 2 students enrolled, has 1 grade and has 1 attendance record. Delete it and "
     "its 2 enrolments, 1 grade and 1 attendance record?",
     "StudentClasses",
     "StudentID",
     {}},
    {"DeleteAllStudents",
     [](ReferencePaths &t) {
         TfrmTables &f = t.showView(TfrmTables::vStudents);
         // Removes every student: enrolments, grades and attendance go with them, and the one
         // invoice is kept.
         f.DeleteAllRecords1Click();
     },
     "Delete all records in the Students table? Their 2 enrolments, 1 grade and 1 attendance "
     "record are deleted with them. The 1 invoice is kept.",
     "StudentClasses",
     "StudentID",
     {}},
};

INSTANTIATE_TEST_SUITE_P(Paths, EveryWritePath, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<PathCase> &info) {
                             // Each case's name becomes the test's name.
                             return std::string(info.param.name);
                         });

// A room's delete leaves its classes in no room; deleting every student keeps the invoices as
// they stand.
TEST_F(ReferencePaths, DeletesEmptyOrKeepTheRowsTheirRulesSay)
{
    folder.dialogs->answer(ui::Answer::Ok);
    showView(TfrmTables::vRooms);
    selectRows({0});
    // Deleting room 101 empties the Room of C1 and C2 and leaves C3 in 102.
    form->DeleteSelectedRecords1Click();
    EXPECT_EQ(classRows(folder.rowsOf(QStringLiteral("Classes"), QStringLiteral("Class"))),
              (QStringList {"C1|Math|Algebra||", "C2|Art|Drawing||", "C3|Music|Choir||102"}));
    // The answer is set again before the second question.
    folder.dialogs->answer(ui::Answer::Ok);
    showView(TfrmTables::vStudents);
    form->DeleteAllRecords1Click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM StudentClasses")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GradeBook")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Attendance")), 0);
    // S2's invoice stays after the students are gone.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AccountsReceivable WHERE StudentID = "
                                   "'S2'")),
              1);
}

} // namespace
