// The data manager keeps what the user types within the tables' rules: texts stop at their
// field's size, keys are neither empty nor repeated (each refusal one clear box), a key that
// other records name keeps its value on every path, Insert Record makes a row of its own, and
// deleting asks, Cancel first, naming the record and what still uses it.
#include "DataManagerFixture.h"
#include "EventLoopRun.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"

#include "engine/DataMod.h"
#include "platform/db/Query.h"
#include "platform/widgets/DataControls.h"
#include "platform/widgets/DataNavigator.h"
#include "platform/widgets/FindDialog.h"
#include "records/fImportCsv.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

// Every test here starts with the fixture's classes in rooms and students enrolled in them. The
// expected texts below rely on this: room 101 is used by 2 classes, room 102 by 1, and class C1
// has 2 students.
class DataManagerSafety : public DataManagerTest
{
protected:
    void SetUp() override
    {
        DataManagerTest::SetUp();
        addClassesWithEnrolments();
    }

    // The edit tab of `view`, its navigator's data set on the first record.
    QWidget &editTab(int view)
    {
        // Reuses the form once one is open, so a test can switch between edit tabs without
        // building it again.
        TfrmTables &f = form ? *form : openForm();
        f.PageControl1->setCurrentWidget(f.EditTab(view));
        // Moving to the first record gives every test the same starting record before it inserts
        // or edits.
        f.DBAdvNavigator1->BtnClick(widgets::DataNavigator::First);
        return *f.EditTab(view);
    }

    void click(widgets::DataNavigator::Button which)
    {
        // Clicking the real button sends the click through the button's signal, whereas BtnClick
        // calls the navigator directly.
        form->DBAdvNavigator1->button(which)->click();
    }

    // Only the recorded texts selected by the "Error..." argument, so delete questions and other
    // notes do not count.
    QStringList errors() { return folder.dialogs->texts(QStringLiteral("Error...")); }
};

// Types `text` into `box` one character at a time, an emoji as one key press.
void typeCharacters(QWidget *box, const QString &text)
{
    // Iterating UTF-32 code units sends an emoji as one event; QTest::keyClicks goes per QChar and
    // would split it into two surrogate halves.
    for (const char32_t c : text.toStdU32String()) {
        const QString typed = QString::fromStdU32String(std::u32string(1, c));
        // Key_unknown with a text lets the box receive only the typed text, as an input method
        // would deliver it.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
        QCoreApplication::sendEvent(box, &press);
    }
}

// An emoji is one character of a field's size, as a letter is.
TEST_F(DataManagerSafety, TypedTextsStopAtTheFieldsSizeOnTheTabAndInTheGrid)
{
    const QString emoji = QStringLiteral("😀");
    auto *name = editTab(TfrmTables::vStudents).findChild<widgets::DataEdit *>("dbName");
    ASSERT_NE(name, nullptr);
    name->clear();
    // 47 letters typed into Name leave 30, the size of that field.
    QTest::keyClicks(name, QString(47, QLatin1Char('x')));
    EXPECT_EQ(name->text(), QString(30, QLatin1Char('x')));
    name->clear();
    // 31 emoji are 62 UTF-16 units, yet 30 of them are kept, so the limit counts characters.
    typeCharacters(name, emoji.repeated(31));
    EXPECT_EQ(name->text(), emoji.repeated(30));
    auto *state = form->EditTab(TfrmTables::vStudents)->findChild<widgets::DataEdit *>("dbState");
    ASSERT_NE(state, nullptr);
    state->clear();
    // State holds two characters: N and the emoji fill it, and Y is refused.
    typeCharacters(state, QStringLiteral("N😀Y"));
    EXPECT_EQ(state->text(), QStringLiteral("N😀"));
    form->DBAdvNavigator1->button(widgets::DataNavigator::Post)->click();
    // rowsOf joins the fields with '|', so section 1 of the first row is the stored Name.
    EXPECT_EQ(folder.rowsOf(QStringLiteral("Students"), QStringLiteral("StudentID"))
                  .first()
                  .section(QLatin1Char('|'), 1, 1),
              emoji.repeated(30));

    TfrmTables &f = showView(TfrmTables::vStudents);
    DetailGrid &grid = *f.DBGrid1;
    // Row 1 of the grid is the second student, and columnOf maps the data set's field index to the
    // grid column.
    const QModelIndex cell = grid.model()->index(
        1, DetailGridModel::columnOf(f.GridDataSet()->fieldIndex(QStringLiteral("Name"))));
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    auto *editor = grid.viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->clear();
    // 29 emoji plus "ab" make 31 characters, so only the "a" fits into the 30.
    typeCharacters(editor, emoji.repeated(29) + QStringLiteral("ab"));
    EXPECT_EQ(editor->text(), emoji.repeated(29) + QStringLiteral("a"));
}

// name becomes the suffix of the test's name, view picks the edit tab, and message is the one
// error expected.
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
    // Filling Description makes the record non-empty while its key stays empty, so the refusal
    // must come from the key rule.
    set.fieldByName(QStringLiteral("Description")).setAsString(QStringLiteral("no key"));
    click(widgets::DataNavigator::Post);
    EXPECT_EQ(errors(), QStringList {QString::fromUtf8(GetParam().message)});
    // Cancel drops the refused insert, and the record count proves nothing was stored.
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
    // With these words the messages read "Pupil ID" and "A pupil".
    setEntityWords(QStringLiteral("Pupil"), QStringLiteral("Course"));
    editTab(TfrmTables::vStudents);
    db::DataSet &students = *form->NavigatorDataSet();
    click(widgets::DataNavigator::Insert);
    // The first Post has no ID; the second, after S1 is set, repeats the existing S1. Each yields
    // one error.
    click(widgets::DataNavigator::Post);
    students.fieldByName(QStringLiteral("StudentID")).setAsString(QStringLiteral("S1"));
    students.fieldByName(QStringLiteral("Name")).setAsString(QStringLiteral("Again"));
    click(widgets::DataNavigator::Post);
    EXPECT_EQ(errors(),
              (QStringList {"Pupil ID must not be empty.", "A pupil with ID S1 already exists"}));
    click(widgets::DataNavigator::Cancel);
    // The fixture's two students remain after the Cancel.
    EXPECT_EQ(folder.rowsOf(QStringLiteral("Students"), QStringLiteral("StudentID")).size(), 2);
}

TEST_F(DataManagerSafety, DeletingAsksCancelFirstNamingTheRecordAndWhatUsesIt)
{
    TfrmTables &f = showView(TfrmTables::vRooms);
    // Row 0 is room 101; rows 1 and 2 are rooms 102 and 103, and only 102 is used, which is why
    // the second question names only 102.
    selectRows({0});
    folder.dialogs->answer(ui::Answer::Cancel);
    f.DeleteSelectedRecords1Click();
    // Without this the second delete would also cover row 0.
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
    // Row 3 is room 104, which no class uses, so the question is the plain one.
    grid.setCurrentIndex(grid.model()->index(3, 1));
    folder.dialogs->answer(ui::Answer::Cancel);
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);

    EXPECT_EQ(folder.dialogs->texts(),
              (QStringList {"Room 101 is used by 2 classes. Delete it? The 2 classes are kept "
                            "without a room.",
                            "Room 102 is used by 1 class.\nDelete the 2 selected records? The 1 "
                            "class is kept without a room.",
                            "Delete all records in the Rooms table? The 3 classes are kept "
                            "without a room.",
                            "Class C1 has 2 students enrolled. Delete it and its 2 enrolments?",
                            "Delete Room 104?"}));
    // Every question offers OK and Cancel with Cancel as the default, so pressing Enter deletes
    // nothing.
    for (const auto &shown : folder.dialogs->shown()) {
        EXPECT_EQ(shown.buttons, ui::Buttons::OkCancel);
        EXPECT_EQ(shown.defaultButton, ui::Answer::Cancel);
    }
    // Each question was cancelled, so all 5 rooms and 3 classes remain.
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
    // Records the box through the base class, then moves focus to box and runs pending events. The
    // cell editor's focus-out commit therefore happens while the box counts as shown.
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
    // The widget that takes the focus; when it is null the focus is left where it was.
    QWidget *box = nullptr;
};

TEST_F(DataManagerSafety, ARepeatedKeyTypedInTheGridShowsOneBox)
{
    auto taking = std::make_unique<FocusTakingDialogs>();
    FocusTakingDialogs &shown = *taking;
    // installDialogs hands back the previous service, and the guard reinstalls it even when an
    // ASSERT leaves the test early.
    std::unique_ptr<ui::DialogService> previous = ui::installDialogs(std::move(taking));
    const auto restore = qScopeGuard([&previous] { ui::installDialogs(std::move(previous)); });
    TfrmTables &f = showView(TfrmTables::vStudents);
    DetailGrid &grid = *f.DBGrid1;
    // Any focusable widget on the form serves to pull the focus away from the cell editor.
    shown.box = f.RadioGroup1;
    f.show();
    // The window must be exposed before focus changes and key clicks reach the grid.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // Row 1 is student S2, and field 0 is StudentID.
    const QModelIndex cell = grid.model()->index(1, DetailGridModel::columnOf(0));
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    auto *editor = grid.viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    // Selecting all makes the typed S1 replace S2 instead of being added to it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("S1"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The short wait lets the queued focus change and its second commit run before the boxes are
    // counted.
    QTest::qWait(50);
    QStringList boxes;
    for (const auto &box : shown.shown())
        boxes << box.text;
    // S2 is enrolled, so its key is kept before the repeated key is looked at.
    EXPECT_EQ(boxes,
              QStringList {QStringLiteral("Student S2 is enrolled in 1 class. S2 cannot "
                                          "become S1 while they use it: insert a new "
                                          "record for S1, or change them first.")});
    // Both students remain, and S2 keeps its ID.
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
    // Scrolls the column into view so its header section is on screen, then clicks the middle of
    // the title and returns the column.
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
    // Phone cannot order the table, so the click must leave the marker on Name.
    clickTitle("Phone");
    EXPECT_TRUE(header.isSortIndicatorShown());
    EXPECT_EQ(header.sortIndicatorSection(), name);
    EXPECT_EQ(header.sortIndicatorOrder(), Qt::AscendingOrder);
    // The table is still ordered by Name.
    EXPECT_EQ(folder.dm().tblStudents.indexFieldNames(), QStringLiteral("Name"));
}

} // namespace

namespace {

// Real mouse clicks and key presses go the same way a user's do; the repeated S1 must show one
// error and no second one from a later commit.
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

// All RoomIDs in sorted order; every key path must leave them exactly like this.
const QStringList kRooms = {"101", "102", "103", "104", "105"};
// The full refusal that a path changing room 101's key must show.
const QString kRefusal
    = QStringLiteral("Room 101 is used by 2 classes. 101 cannot become 901 while they use it: "
                     "insert a new record for 901, or change them first.");

// Rooms 101 to 105 with classes C1 and C2 in room 101 and C3 in 102.
class KeyChanges : public DataManagerSafety
{
public:
    // The steps of the paths below play the user through these.
    using DataManagerSafety::click;
    using DataManagerTest::folder;
    using DataManagerTest::showView;

    // Reads a field straight from the database, ordered by that field, so a comparison does not
    // depend on the form's row order. The names go unescaped into the SQL and come only from the
    // tests.
    QStringList column(const QString &table, const QString &field)
    {
        QStringList values;
        db::Query query(folder.database());
        query.setSql(QStringLiteral("SELECT \"%1\" FROM \"%2\" ORDER BY \"%1\"").arg(field, table));
        query.open();
        for (; !query.eof(); query.next())
            values << query.field(0).asString();
        return values;
    }

    // Changes data directly, bypassing the form and its checks.
    void execute(const QString &sql)
    {
        db::Query query(folder.database());
        query.setSql(sql);
        query.execSql();
    }

    // The Rooms edit tab on room 101, its RoomID box holding `key` as typed.
    void typeKeyOnTheRoomsTab(const QString &key)
    {
        // After First the tab shows room 101, and selecting all lets the typed key replace 101.
        TfrmTables &f = openForm();
        f.PageControl1->setCurrentWidget(f.EditTab(TfrmTables::vRooms));
        f.DBAdvNavigator1->BtnClick(widgets::DataNavigator::First);
        auto *id = f.EditTab(TfrmTables::vRooms)->findChild<widgets::DataEdit *>("dbRoomID");
        ASSERT_NE(id, nullptr);
        id->selectAll();
        QTest::keyClicks(id, key);
    }

    // The import wizard over `csv` into Rooms, on its page that shows the table.
    void importWizardOnTheTablePage(TfrmImportCSV &wizard, const QByteArray &csv)
    {
        // The wizard needs the data module before FormActivate; the file path is queued as the
        // answer to its file question.
        wizard.DataModule = &folder.dm();
        const QString path = folder.root.filePath(QStringLiteral("rooms.csv"));
        testing_support::writeFile(path, csv);
        folder.dialogs->answerPath(path);
        wizard.FormActivate();
        wizard.btnNext->click();
        // The date order is set on the second page before moving to the table list.
        wizard.cbDateOrder->setCurrentText(QStringLiteral("DMY"));
        wizard.btnNext->click();
        // Exactly one Rooms.DAT entry must be listed, otherwise the wizard would be on another
        // table.
        const auto found
            = wizard.lbTables->findItems(QStringLiteral("Rooms.DAT"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        wizard.lbTables->setCurrentItem(found.first());
        wizard.btnNext->click();
    }
};

// name is the suffix of the test's name, tryRoom101As901 drives one user path, and told is text
// the messages must contain.
struct KeyPath
{
    const char *name;
    std::function<void(KeyChanges &)> tryRoom101As901;
    // What the user is told: the refusal naming the classes, or for paths that only add
    // records, that 101 exists.
    const char *told;
};

class EveryKeyPath : public KeyChanges, public ::testing::WithParamInterface<KeyPath>
{
};

// A prefix of kRefusal; when a path expects it, the whole refusal is checked too.
const char *const kUsedBy = "Room 101 is used by 2 classes.";
const char *const kExists = "A room with ID 101 already exists";

// Edits that change the key expect kUsedBy. Paths that add a record with key 101 (the paste and
// the imported file) expect kExists.
const KeyPath kKeyPaths[] = {
    {"GridCell",
     [](KeyChanges &t) {
         TfrmTables &f = t.showView(TfrmTables::vRooms);
         DetailGridModel &model = *f.DBGrid1->gridModel();
         model.setData(model.index(0, DetailGridModel::columnOf(0)), QStringLiteral("901"));
     },
     kUsedBy},
    {"EditTabAndNavigatorPost",
     [](KeyChanges &t) {
         t.typeKeyOnTheRoomsTab(QStringLiteral("901"));
         t.click(widgets::DataNavigator::Post);
     },
     kUsedBy},
    {"ReplaceAll",
     [](KeyChanges &t) {
         TfrmTables &f = t.showView(TfrmTables::vRooms);
         f.DBGrid1->setSelectedField(0);
         f.Replace1Click();
         f.ReplaceDialog1->setFindText(QStringLiteral("101"));
         f.ReplaceDialog1->setReplaceText(QStringLiteral("901"));
         f.ReplaceDialog1ReplaceAll();
     },
     kUsedBy},
    {"Paste",
     [](KeyChanges &t) {
         TfrmTables &f = t.showView(TfrmTables::vRooms);
         // One quoted CSV row of four fields whose key 101 is already in Rooms.
         QGuiApplication::clipboard()->setText(QStringLiteral("\"101\",\"Renamed\",\"Lab\",\"9\""));
         f.Paste1->trigger();
     },
     kExists},
    {"ImportWizardTableGrid",
     [](KeyChanges &t) {
         TfrmImportCSV wizard;
         t.importWizardOnTheTablePage(wizard, "106,Annex\n");
         QAbstractItemModel &shown = *wizard.grdTable->model();
         // Row 0 of the wizard's table grid is room 101, so setting 901 there tries to change a
         // key in use. The wizard is never finished, so 106 is not imported either.
         shown.setData(shown.index(0, DetailGridModel::columnOf(0)), QStringLiteral("901"));
     },
     kUsedBy},
    {"ImportWizardFile",
     [](KeyChanges &t) {
         TfrmImportCSV wizard;
         t.importWizardOnTheTablePage(wizard, "101,Renamed\n");
         wizard.btnFinish->click();
     },
     kExists},
};

TEST_P(EveryKeyPath, LeavesAKeyInUseAsItWasAndSaysWhy)
{
    // Whichever path ran, the Rooms keys and the rooms the classes name must be unchanged.
    GetParam().tryRoom101As901(*this);
    EXPECT_EQ(column(QStringLiteral("Rooms"), QStringLiteral("RoomID")), kRooms);
    EXPECT_EQ(column(QStringLiteral("Classes"), QStringLiteral("Room")),
              (QStringList {"101", "101", "102"}));
    const QString told = folder.dialogs->texts().join(QLatin1Char('\n'));
    // The texts of all boxes are joined and searched without regard to case.
    EXPECT_TRUE(told.contains(QLatin1String(GetParam().told), Qt::CaseInsensitive))
        << told.toStdString();
    // QLatin1String compares the texts, not the pointers.
    if (QLatin1String(GetParam().told) == QLatin1String(kUsedBy)) {
        EXPECT_TRUE(told.contains(kRefusal)) << told.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, EveryKeyPath, ::testing::ValuesIn(kKeyPaths),
                         [](const ::testing::TestParamInfo<KeyPath> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(KeyChanges, AKeyNothingUsesChangesAndOneInUseKeepsItsOtherFieldsChangeable)
{
    TfrmTables &f = showView(TfrmTables::vRooms);
    DetailGridModel &model = *f.DBGrid1->gridModel();
    // Row 4 is room 105, which nothing uses, so it can become 905. Room 101 is in use, yet its
    // second field can still change.
    ASSERT_TRUE(model.setData(model.index(4, DetailGridModel::columnOf(0)), QStringLiteral("905")));
    ASSERT_TRUE(
        model.setData(model.index(0, DetailGridModel::columnOf(1)), QStringLiteral("Lab 1")));
    EXPECT_EQ(folder.rowsOf(QStringLiteral("Rooms"), QStringLiteral("RoomID")),
              (QStringList {"101|Lab 1|Lab|30", "102|Hall|Hall|200", "103|Studio|Lab|12",
                            "104|Library|Quiet|40", "905|Gym|Hall|80"}));
    EXPECT_TRUE(folder.dialogs->texts().isEmpty());
}

// Insert Record on the Detail grid shows the new record as a row before the current one and
// puts the cursor there, so what is typed goes into it and the current record keeps its key; on
// an edit tab the boxes fill the new record alike.
TEST_F(KeyChanges, InsertRecordMakesANewRowInTheGridAndOnTheTabsThroughTheProgramsLoop)
{
    // Every class now names building MAIN, so MAIN's key must not change while WEST is typed into
    // the new row.
    folder.addRows(QStringLiteral("Buildings"), {{"MAIN", "Main building"}});
    execute(QStringLiteral("UPDATE Classes SET Building = 'MAIN'"));
    TfrmTables &f = showView(TfrmTables::vBuildings);
    DetailGrid &grid = *f.DBGrid1;
    QStringList rowsAfterInsert;
    int newRow = -1;
    int cursorRow = -1;
    const bool alive = testing_support::RunInEventLoop([&] {
        f.show();
        // The new row goes before the current row 0, so it becomes row 0 with the cursor on it.
        f.InsertRecord1->trigger();
        rowsAfterInsert = gridRows();
        newRow = grid.gridModel()->newRow();
        cursorRow = grid.currentIndex().row();
        // A key press on the grid opens the cell editor holding "W", and "EST" then completes
        // WEST.
        QTest::keyClicks(&grid, QStringLiteral("W"));
        auto *editor = grid.viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, QStringLiteral("EST"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The grid takes the typed text once the loop has handled the Return.
        QCoreApplication::processEvents();
        f.DBAdvNavigator1->button(widgets::DataNavigator::Post)->click();

        f.PageControl1->setCurrentWidget(f.EditTab(TfrmTables::vRooms));
        // Insert Record on the Rooms edit tab: the boxes fill a new record, and 201 is posted as a
        // sixth room.
        f.InsertRecord1->trigger();
        auto *id = f.EditTab(TfrmTables::vRooms)->findChild<widgets::DataEdit *>("dbRoomID");
        ASSERT_NE(id, nullptr);
        QTest::keyClicks(id, QStringLiteral("201"));
        f.DBAdvNavigator1->button(widgets::DataNavigator::Post)->click();
        f.close();
    });
    EXPECT_TRUE(alive);
    // The "|" row is the empty new record, standing before MAIN.
    EXPECT_EQ(rowsAfterInsert, (QStringList {"|", "MAIN|Main building"}));
    EXPECT_EQ(newRow, 0);
    EXPECT_EQ(cursorRow, 0);
    EXPECT_EQ(column(QStringLiteral("Buildings"), QStringLiteral("Building")),
              (QStringList {"MAIN", "WEST"}));
    // The classes still name MAIN, so the typed WEST did not rename MAIN.
    EXPECT_EQ(column(QStringLiteral("Classes"), QStringLiteral("Building")),
              (QStringList {"MAIN", "MAIN", "MAIN"}));
    EXPECT_EQ(column(QStringLiteral("Rooms"), QStringLiteral("RoomID")),
              (QStringList {"101", "102", "103", "104", "105", "201"}));
    EXPECT_EQ(folder.dialogs->texts(), QStringList());
}

// Leaving the new row for another one posts it, as the navigator would; a new row left empty
// is dropped and the record it stood before is edited instead.
TEST_F(KeyChanges, EditingAnotherRowPostsTheNewRowOrDropsItWhenEmpty)
{
    TfrmTables &f = showView(TfrmTables::vRooms);
    DetailGridModel &model = *f.DBGrid1->gridModel();
    // The grid shows a sixth row for the new record before anything is stored.
    f.InsertRecord1->trigger();
    ASSERT_EQ(model.newRow(), 0);
    EXPECT_EQ(model.rowCount(), 6);
    // The key shows in the model, but the database is unchanged until the row is left.
    ASSERT_TRUE(model.setData(model.index(0, DetailGridModel::columnOf(0)), QStringLiteral("100")));
    EXPECT_EQ(model.data(model.index(0, DetailGridModel::columnOf(0))).toString(),
              QStringLiteral("100"));
    EXPECT_EQ(column(QStringLiteral("Rooms"), QStringLiteral("RoomID")), kRooms);
    // Editing another row posts the new row: 100 is stored and newRow goes back to -1.
    ASSERT_TRUE(
        model.setData(model.index(2, DetailGridModel::columnOf(1)), QStringLiteral("Lab 1")));
    EXPECT_EQ(model.newRow(), -1);
    EXPECT_EQ(column(QStringLiteral("Rooms"), QStringLiteral("RoomID")),
              (QStringList {"100", "101", "102", "103", "104", "105"}));

    // This time the new row is left empty before another row is edited.
    f.InsertRecord1->trigger();
    EXPECT_EQ(model.rowCount(), 7);
    ASSERT_TRUE(
        model.setData(model.index(3, DetailGridModel::columnOf(1)), QStringLiteral("Hall 2")));
    // The empty new row is dropped rather than stored, so the count goes back to 6.
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(column(QStringLiteral("Rooms"), QStringLiteral("Description")),
              (QStringList {"", "Gym", "Hall 2", "Lab", "Library", "Studio"}));
    EXPECT_TRUE(folder.dialogs->texts().isEmpty());
}

} // namespace

namespace {

// A deleted student or class takes the rows that served only it, in the same write, after a
// question that names them; Cancel keeps everything.
TEST_F(DataManagerSafety, DeletingAStudentOrAClassTakesTheRowsThatServedOnlyIt)
{
    // StudentID, ClassID, GradeDate, PercentGrade, LetterGrade
    folder.addRows(QStringLiteral("GradeBook"), {{"S1", "C1", "2026-01-05", 90, "A"}});
    // S1 has one grade and one prerequisite; S2's prerequisite must survive S1's deletion.
    folder.addRows(QStringLiteral("StudentPreReqs"), {{"S1", "Art"}, {"S2", "Art"}});
    TfrmTables &f = showView(TfrmTables::vStudents);
    selectRows({0});
    // Cancel first: both enrolments must still be there before the Ok that follows.
    folder.dialogs->answer(ui::Answer::Cancel);
    f.DeleteSelectedRecords1Click();
    EXPECT_EQ(folder.rowsOf(QStringLiteral("StudentClasses"), QStringLiteral("StudentID")).size(),
              2);
    folder.dialogs->answer(ui::Answer::Ok);
    f.DeleteSelectedRecords1Click();

    editTab(TfrmTables::vClasses);
    folder.dialogs->answer(ui::Answer::Ok);
    // C1 now has only S2 enrolled, so its question names 1 enrolment; deleting the class removes
    // it.
    f.DBAdvNavigator1->BtnClick(widgets::DataNavigator::Delete);

    const QString studentQuestion = QStringLiteral(
        "Student S1 is enrolled in 1 class, has 1 prerequisite and has 1 grade. Delete it and its "
        "1 enrolment, 1 met prerequisite and 1 grade?");
    // The same question appears twice: once cancelled, once confirmed.
    EXPECT_EQ(folder.dialogs->texts(),
              (QStringList {studentQuestion, studentQuestion,
                            "Class C1 has 1 student enrolled. Delete it and its 1 enrolment?"}));
    EXPECT_EQ(folder.rowsOf(QStringLiteral("Students"), QStringLiteral("StudentID")).size(), 1);
    EXPECT_EQ(folder.rowsOf(QStringLiteral("StudentClasses"), QStringLiteral("StudentID")),
              QStringList());
    EXPECT_EQ(folder.rowsOf(QStringLiteral("GradeBook"), QStringLiteral("StudentID")),
              QStringList());
    EXPECT_EQ(folder.rowsOf(QStringLiteral("StudentPreReqs"), QStringLiteral("StudentID")),
              QStringList {QStringLiteral("S2|Art")});
}

// Deleting every student says how many enrolments go with them.
TEST_F(DataManagerSafety, DeletingAllStudentsNamesTheirEnrolments)
{
    TfrmTables &f = showView(TfrmTables::vStudents);
    folder.dialogs->answer(ui::Answer::Cancel);
    f.DeleteAllRecords1Click();
    ASSERT_EQ(folder.dialogs->texts().size(), 1);
    // endsWith lets the message begin with other text, as long as it ends with the enrolment
    // count.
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
    // The new room gets two problems at once: the repeated key 101 and the capacity "abc".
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
    // One box only, and its text names abc, so the capacity was the problem reported.
    ASSERT_EQ(errors().size(), 1) << errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors().front().contains(QLatin1String("abc"))) << errors().front().toStdString();
    // Cancel drops the refused insert, so the five fixture rooms remain.
    click(widgets::DataNavigator::Cancel);
    EXPECT_EQ(folder.rowsOf(QStringLiteral("Rooms"), QStringLiteral("RoomID")).size(), 5);
}

} // namespace
