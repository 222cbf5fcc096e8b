// The data manager keeps what the user types within the tables' rules: texts stop at their
// field's size, keys are neither empty nor repeated (each refusal one clear box), and deleting
// asks, Cancel first, naming the record and what still uses it.
#include "DataManagerFixture.h"
#include "ScriptedDialogs.h"

#include "engine/DataMod.h"
#include "platform/widgets/DataControls.h"
#include "platform/widgets/DataNavigator.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

class DataManagerSafety : public DataManagerTest
{
protected:
    void SetUp() override
    {
        DataManagerTest::SetUp();
        // Class, ClassType, Description, Notes, Room
        folder.addRows(QStringLiteral("Classes"),
                       {{"C1", "Math", "Algebra", "", "101"},
                        {"C2", "Art", "Drawing", "", "101"},
                        {"C3", "Music", "Choir", "", "102"}});
        folder.addRows(QStringLiteral("StudentClasses"), {{"S1", "C1"}, {"S2", "C1"}});
    }

    // The edit tab of `view`, its navigator's data set on the first record.
    QWidget &editTab(int view)
    {
        TfrmTables &f = form ? *form : openForm();
        f.PageControl1->setCurrentWidget(f.EditTab(view));
        f.DBAdvNavigator1->BtnClick(widgets::DataNavigator::First);
        return *f.EditTab(view);
    }

    void click(widgets::DataNavigator::Button which)
    {
        form->DBAdvNavigator1->button(which)->click();
    }

    QStringList errors() { return folder.dialogs->texts(QStringLiteral("Error...")); }
};

TEST_F(DataManagerSafety, TypedTextsStopAtTheFieldsSizeOnTheTabAndInTheGrid)
{
    const QString longName(47, QLatin1Char('x'));
    auto *name = editTab(TfrmTables::vStudents).findChild<widgets::DataEdit *>("dbName");
    ASSERT_NE(name, nullptr);
    name->clear();
    QTest::keyClicks(name, longName);
    EXPECT_EQ(name->text(), QString(30, QLatin1Char('x')));
    auto *state = form->EditTab(TfrmTables::vStudents)->findChild<widgets::DataEdit *>("dbState");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->maxLength(), 2);

    TfrmTables &f = showView(TfrmTables::vStudents);
    DetailGrid &grid = *f.DBGrid1;
    const QModelIndex cell = grid.model()->index(
        0, DetailGridModel::columnOf(f.GridDataSet()->fieldIndex(QStringLiteral("Name"))));
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    auto *editor = grid.viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->maxLength(), 30);
}

struct EmptyKeyCase
{
    const char *name;
    int view;
    const char *message;
};

class EmptyKey : public DataManagerSafety, public ::testing::WithParamInterface<EmptyKeyCase>
{
};

TEST_P(EmptyKey, IsRefusedWithOneBoxAndNothingStored)
{
    editTab(GetParam().view);
    db::DataSet &set = *form->NavigatorDataSet();
    const int before = set.recordCount();
    click(widgets::DataNavigator::Insert);
    set.fieldByName(QStringLiteral("Description")).setAsString(QStringLiteral("no key"));
    click(widgets::DataNavigator::Post);
    EXPECT_EQ(errors(), QStringList {QString::fromUtf8(GetParam().message)});
    click(widgets::DataNavigator::Cancel);
    EXPECT_EQ(set.recordCount(), before);
}

INSTANTIATE_TEST_SUITE_P(
    TablesWithTypedKeys, EmptyKey,
    ::testing::Values(EmptyKeyCase {"Rooms", TfrmTables::vRooms, "Room ID must not be empty."},
                      EmptyKeyCase {"Classes", TfrmTables::vClasses, "Class must not be empty."},
                      EmptyKeyCase {"ClassTypes", TfrmTables::vClassTypes,
                                    "Class type must not be empty."},
                      EmptyKeyCase {"Terms", TfrmTables::vTerms, "Term ID must not be empty."}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DataManagerSafety, AStudentWithoutIdOrARepeatedIdIsRefusedInTheSchoolsWords)
{
    setEntityWords(QStringLiteral("Pupil"), QStringLiteral("Course"));
    editTab(TfrmTables::vStudents);
    db::DataSet &students = *form->NavigatorDataSet();
    click(widgets::DataNavigator::Insert);
    click(widgets::DataNavigator::Post);
    students.fieldByName(QStringLiteral("StudentID")).setAsString(QStringLiteral("S1"));
    students.fieldByName(QStringLiteral("Name")).setAsString(QStringLiteral("Again"));
    click(widgets::DataNavigator::Post);
    EXPECT_EQ(errors(),
              (QStringList {"Pupil ID must not be empty.", "A pupil with ID S1 already exists"}));
    click(widgets::DataNavigator::Cancel);
    EXPECT_EQ(folder.rowsOf(QStringLiteral("Students"), QStringLiteral("StudentID")).size(), 2);
}

TEST_F(DataManagerSafety, DeletingAsksCancelFirstNamingTheRecordAndWhatUsesIt)
{
    TfrmTables &f = showView(TfrmTables::vRooms);
    selectRows({0});
    folder.dialogs->answer(ui::Answer::Cancel);
    f.DeleteSelectedRecords1Click();
    f.DBGrid1->gridModel()->clearSelection();
    selectRows({1, 2});
    folder.dialogs->answer(ui::Answer::Cancel);
    f.DeleteSelectedRecords1Click();
    folder.dialogs->answer(ui::Answer::Cancel);
    f.DeleteAllRecords1Click();

    // The navigator's Delete on the classes tab, and Ctrl+Delete in the grid.
    editTab(TfrmTables::vClasses);
    folder.dialogs->answer(ui::Answer::Cancel);
    f.DBAdvNavigator1->BtnClick(widgets::DataNavigator::Delete);
    showView(TfrmTables::vRooms);
    DetailGrid &grid = *f.DBGrid1;
    grid.setCurrentIndex(grid.model()->index(3, 1));
    folder.dialogs->answer(ui::Answer::Cancel);
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);

    EXPECT_EQ(folder.dialogs->texts(),
              (QStringList {"Room 101 is used by 2 classes. Delete it?",
                            "Room 102 is used by 1 class.\nDelete the 2 selected records?",
                            "3 classes use records of this table.\n"
                            "Delete all records in the Rooms table?",
                            "Class C1 has 2 students enrolled. Delete it and its 2 enrolments?",
                            "Delete Room 104?"}));
    for (const auto &shown : folder.dialogs->shown()) {
        EXPECT_EQ(shown.buttons, ui::Buttons::OkCancel);
        EXPECT_EQ(shown.defaultButton, ui::Answer::Cancel);
    }
    EXPECT_EQ(folder.rowsOf(QStringLiteral("Rooms"), QStringLiteral("RoomID")).size(), 5);
    EXPECT_EQ(folder.rowsOf(QStringLiteral("Classes"), QStringLiteral("Class")).size(), 3);
}

} // namespace

namespace {

// A message box takes the focus while it is shown, as a real one does: the cell editor loses it
// then, which commits the cell again.
class FocusTakingDialogs : public testing_support::ScriptedDialogs
{
public:
    ui::Answer messageBox(const QString &text, const QString &caption, ui::Icon icon,
                          ui::Buttons buttons, std::optional<ui::Answer> defaultButton) override
    {
        const ui::Answer answer
            = ScriptedDialogs::messageBox(text, caption, icon, buttons, defaultButton);
        if (box)
            box->setFocus();
        QCoreApplication::processEvents();
        return answer;
    }
    QWidget *box = nullptr;
};

TEST_F(DataManagerSafety, ARepeatedKeyTypedInTheGridShowsOneBox)
{
    auto taking = std::make_unique<FocusTakingDialogs>();
    FocusTakingDialogs &shown = *taking;
    std::unique_ptr<ui::DialogService> previous = ui::installDialogs(std::move(taking));
    const auto restore = qScopeGuard([&previous] { ui::installDialogs(std::move(previous)); });
    TfrmTables &f = showView(TfrmTables::vStudents);
    DetailGrid &grid = *f.DBGrid1;
    shown.box = f.RadioGroup1;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    const QModelIndex cell = grid.model()->index(1, DetailGridModel::columnOf(0));
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    auto *editor = grid.viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("S1"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::qWait(50);
    QStringList boxes;
    for (const auto &box : shown.shown())
        boxes << box.text;
    EXPECT_EQ(boxes, QStringList {QStringLiteral("A student with ID S1 already exists")});
    EXPECT_EQ(folder.rowsOf(QStringLiteral("Students"), QStringLiteral("StudentID")).size(), 2);
}

} // namespace

namespace {

// A click on a column title that cannot order the table leaves the order and the marker.
TEST_F(DataManagerSafety, AnUnsortableColumnKeepsTheSortMarkerWhereItWas)
{
    TfrmTables &f = showView(TfrmTables::vStudents);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QHeaderView &header = *f.DBGrid1->horizontalHeader();
    const auto clickTitle = [&](const char *field) {
        const int column
            = DetailGridModel::columnOf(f.GridDataSet()->fieldIndex(QString::fromLatin1(field)));
        f.DBGrid1->scrollTo(f.DBGrid1->model()->index(0, column));
        QTest::mouseClick(
            header.viewport(), Qt::LeftButton, {},
            QPoint(header.sectionViewportPosition(column) + header.sectionSize(column) / 2,
                   header.height() / 2));
        return column;
    };
    const int name = clickTitle("Name");
    EXPECT_EQ(header.sortIndicatorSection(), name);
    clickTitle("Phone");
    EXPECT_TRUE(header.isSortIndicatorShown());
    EXPECT_EQ(header.sortIndicatorSection(), name);
    EXPECT_EQ(header.sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(folder.dm().tblStudents.indexFieldNames(), QStringLiteral("Name"));
}

} // namespace

namespace {

TEST_F(DataManagerSafety, ARepeatedKeyTypedOnTheTabShowsOneBox)
{
    QWidget &tab = editTab(TfrmTables::vStudents);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QToolButton *insert = form->DBAdvNavigator1->button(widgets::DataNavigator::Insert);
    QTest::mouseClick(insert, Qt::LeftButton);
    auto *id = tab.findChild<widgets::DataEdit *>("dbStudentID");
    ASSERT_NE(id, nullptr);
    id->setFocus();
    QTest::keyClicks(id, QStringLiteral("S1"));
    QTest::mouseClick(form->DBAdvNavigator1->button(widgets::DataNavigator::Post), Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_EQ(errors(), QStringList {QStringLiteral("A student with ID S1 already exists")});
}

} // namespace

namespace {

// A deleted student or class takes the rows that served only it, in the same write, after a
// question that names them; Cancel keeps everything.
TEST_F(DataManagerSafety, DeletingAStudentOrAClassTakesTheRowsThatServedOnlyIt)
{
    // StudentID, ClassID, GradeDate, PercentGrade, LetterGrade
    folder.addRows(QStringLiteral("GradeBook"), {{"S1", "C1", "2026-01-05", 90, "A"}});
    folder.addRows(QStringLiteral("StudentPreReqs"), {{"S1", "C0"}, {"S2", "C0"}});
    TfrmTables &f = showView(TfrmTables::vStudents);
    selectRows({0});
    folder.dialogs->answer(ui::Answer::Cancel);
    f.DeleteSelectedRecords1Click();
    EXPECT_EQ(folder.rowsOf(QStringLiteral("StudentClasses"), QStringLiteral("StudentID")).size(),
              2);
    folder.dialogs->answer(ui::Answer::Ok);
    f.DeleteSelectedRecords1Click();

    editTab(TfrmTables::vClasses);
    folder.dialogs->answer(ui::Answer::Ok);
    f.DBAdvNavigator1->BtnClick(widgets::DataNavigator::Delete);

    const QString studentQuestion = QStringLiteral(
        "Student S1 is enrolled in 1 class and has 1 grade. Delete it and its 1 enrolment, 1 "
        "met prerequisite and 1 grade?");
    EXPECT_EQ(folder.dialogs->texts(),
              (QStringList {studentQuestion, studentQuestion,
                            "Class C1 has 1 student enrolled. Delete it and its 1 enrolment?"}));
    EXPECT_EQ(folder.rowsOf(QStringLiteral("Students"), QStringLiteral("StudentID")).size(), 1);
    EXPECT_EQ(folder.rowsOf(QStringLiteral("StudentClasses"), QStringLiteral("StudentID")),
              QStringList());
    EXPECT_EQ(folder.rowsOf(QStringLiteral("GradeBook"), QStringLiteral("StudentID")),
              QStringList());
    EXPECT_EQ(folder.rowsOf(QStringLiteral("StudentPreReqs"), QStringLiteral("StudentID")),
              QStringList {QStringLiteral("S2|C0")});
}

// Deleting every student says how many enrolments go with them.
TEST_F(DataManagerSafety, DeletingAllStudentsNamesTheirEnrolments)
{
    TfrmTables &f = showView(TfrmTables::vStudents);
    folder.dialogs->answer(ui::Answer::Cancel);
    f.DeleteAllRecords1Click();
    ASSERT_EQ(folder.dialogs->texts().size(), 1);
    EXPECT_TRUE(folder.dialogs->texts().front().endsWith(
        QStringLiteral("Delete all records in the Students table? Their 2 enrolments are deleted "
                       "with them.")))
        << folder.dialogs->texts().front().toStdString();
}

// A capacity that is no number and a repeated key in one Post: one box, for the first problem,
// and nothing stored.
TEST_F(DataManagerSafety, AValueThatIsNoNumberStopsThePostWithOneBox)
{
    QWidget &tab = editTab(TfrmTables::vRooms);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTest::mouseClick(form->DBAdvNavigator1->button(widgets::DataNavigator::Insert),
                      Qt::LeftButton);
    auto *id = tab.findChild<widgets::DataEdit *>("dbRoomID");
    auto *capacity = tab.findChild<widgets::DataEdit *>("dbCapacity");
    ASSERT_NE(id, nullptr);
    ASSERT_NE(capacity, nullptr);
    id->setFocus();
    QTest::keyClicks(id, QStringLiteral("101"));
    capacity->setFocus();
    QTest::keyClicks(capacity, QStringLiteral("abc"));
    QTest::mouseClick(form->DBAdvNavigator1->button(widgets::DataNavigator::Post), Qt::LeftButton);
    QTest::qWait(50);
    ASSERT_EQ(errors().size(), 1) << errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors().front().contains(QLatin1String("abc"))) << errors().front().toStdString();
    click(widgets::DataNavigator::Cancel);
    EXPECT_EQ(folder.rowsOf(QStringLiteral("Rooms"), QStringLiteral("RoomID")).size(), 5);
}

} // namespace
