/*
 * Tests the records data manager form. Each test opens the form or shows one view, then acts
 * through the menu handlers, the grid model, the navigator or key presses. It then checks the
 * form's data sets and the rows stored in the folder's tables. Before an action, folder.dialogs is
 * given its answer with answer, answerColor or answerPath. It keeps every text and caption shown,
 * and the tests compare those afterwards. Several tests count on the Rooms table holding five
 * rooms, 101 to 105, and on ClassTypes holding Art, Math and Music.
 */
#include "DataManagerFixture.h"
#include "TestFiles.h"

#include "engine/DataMod.h"
#include "foundation/VelDBISAM.h"
#include "mainwindow/fMain.h"
#include "platform/db/Schema.h"
#include "platform/db/Table.h"
#include "platform/errors/Exceptions.h"
#include "platform/widgets/DataNavigator.h"
#include "platform/widgets/FindDialog.h"
#include "records/RecordsCommands.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

// The refusal that detail-only commands show when an edit tab is current; it is compared whole
// against the logged dialog texts.
const QString kDetailOnly = QStringLiteral("This operation can only be performed in detail view.");

TEST_F(DataManagerTest, OpensOnTheClassesTabAndTheFirstDetailVisitShowsAccountsReceivable)
{
    // The form opens on the Classes edit tab while its view index already names Accounts
    // Receivable; the navigator follows the current tab, not the view index.
    TfrmTables &f = openForm();
    EXPECT_EQ(f.PageControl1->currentWidget(), f.EditTab(TfrmTables::vClasses));
    EXPECT_EQ(f.ViewIndex(), TfrmTables::vAccountsReceivable);
    EXPECT_EQ(f.NavigatorDataSet(), &folder.dm().tblClasses);
    // On the Classes edit tab, Find and Delete Selected are disabled while Insert and Delete All
    // are enabled.
    EXPECT_FALSE(f.Find1->isEnabled());
    EXPECT_FALSE(f.DeleteSelectedRecords1->isEnabled());
    EXPECT_TRUE(f.InsertRecord1->isEnabled());
    EXPECT_TRUE(f.DeleteAllRecords1->isEnabled());

    // Showing the detail tab binds both grid and navigator to the view index's table, Accounts
    // Receivable, and enables Find.
    f.PageControl1->setCurrentWidget(f.tabDetail);
    EXPECT_EQ(f.GridDataSet(), &folder.dm().tblAccountsReceivable);
    EXPECT_EQ(f.NavigatorDataSet(), &folder.dm().tblAccountsReceivable);
    EXPECT_TRUE(f.Find1->isEnabled());
}

TEST_F(DataManagerTest, EntityWordsNameTheViewsTabsAndLabelsWithoutRegardToTheWord)
{
    // Entity words replace "Student" and "Class" in captions. The plural adds "es" to the class
    // word as it stands, so "Course" gives "Coursees", while "Class Times" keeps its own caption.
    setEntityWords(QStringLiteral("Pupil"), QStringLiteral("Course"));
    TfrmTables &f = openForm();
    const auto tabText = [&](int view) {
        return f.PageControl1->tabText(f.PageControl1->indexOf(f.EditTab(view)));
    };
    f.SetViewIndex(TfrmTables::vStudentClasses);
    EXPECT_EQ(tabText(TfrmTables::vStudentClasses), QStringLiteral("Pupil Coursees"));
    EXPECT_EQ(tabText(TfrmTables::vClasses), QStringLiteral("Coursees"));
    EXPECT_EQ(tabText(TfrmTables::vClassTimes), QStringLiteral("Class Times"));
    // Labels keep their fixed suffixes ("ID:", " type:" in lower case, " Type") and only the
    // entity word changes.
    EXPECT_EQ(f.EditTab(TfrmTables::vStudentHealth)
                  ->findChild<QLabel *>(QStringLiteral("lblStudentID"))
                  ->text(),
              QStringLiteral("Pupil ID:"));
    EXPECT_EQ(f.EditTab(TfrmTables::vStudentPreReqs)
                  ->findChild<QLabel *>(QStringLiteral("lblClass"))
                  ->text(),
              QStringLiteral("Course type:"));
    EXPECT_EQ(f.EditTab(TfrmTables::vClasses)
                  ->findChild<QLabel *>(QStringLiteral("lblClassType"))
                  ->text(),
              QStringLiteral("Course Type"));
}

TEST_F(DataManagerTest, GridEditsAppendsAndNavigatorInsertsReachTheTable)
{
    TfrmTables &f = showView(TfrmTables::vRooms);
    DetailGridModel &model = *f.DBGrid1->gridModel();
    ASSERT_EQ(gridRows().size(), 5);
    // Grid columns sit one to the right of their fields: RoomID is column 1 and Description, field
    // 1, is column 2.
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Description"));
    ASSERT_TRUE(model.setData(model.index(1, 2), QStringLiteral("Great Hall")));
    // Column 4 holds the numeric fourth field (30 for room 101); text that does not convert is
    // refused with false and is not stored.
    EXPECT_TRUE(model.setData(model.index(0, 4), QStringLiteral("not a number")) == false);

    // Insert on the navigator starts a record in the same table the grid shows; fields left unset
    // are stored empty, which rowsOf writes as nothing between the bars.
    f.DBAdvNavigator1->BtnClick(widgets::DataNavigator::Insert);
    db::DataSet &rooms = *f.NavigatorDataSet();
    rooms.fieldByName(QStringLiteral("RoomID")).setAsString(QStringLiteral("099"));
    rooms.fieldByName(QStringLiteral("Description")).setAsString(QStringLiteral("Annex"));
    f.DBAdvNavigator1->BtnClick(widgets::DataNavigator::Post);

    // rowsOf lists stored rows ordered by the named field with fields joined by '|'. So 099 comes
    // first, and the grid, also in key order, shows it at the top.
    EXPECT_EQ(folder.rowsOf(QStringLiteral("Rooms"), QStringLiteral("RoomID")),
              (QStringList {"099|Annex||", "101|Lab|Lab|30", "102|Great Hall|Hall|200",
                            "103|Studio|Lab|12", "104|Library|Quiet|40", "105|Gym|Hall|80"}));
    EXPECT_EQ(gridRows().first(), QStringLiteral("099|Annex||"));
}

TEST_F(DataManagerTest, DeleteSelectedRemovesExactlyTheCheckedRowsAfterConfirmation)
{
    TfrmTables &f = showView(TfrmTables::vRooms);
    // With no row checked, the command only explains how to check rows and deletes nothing.
    f.DeleteSelectedRecords1Click();
    EXPECT_EQ(folder.dialogs->texts().value(0),
              QStringLiteral("No records are selected. Select records by checking to box to the "
                             "left of the desired records."));

    // Rows 1 and 3 are rooms 102 and 104; Cancel on the confirmation leaves all five rooms.
    selectRows({1, 3});
    folder.dialogs->answer(ui::Answer::Cancel);
    f.DeleteSelectedRecords1Click();
    EXPECT_EQ(gridRows().size(), 5);

    folder.dialogs->answer(ui::Answer::Ok);
    f.DeleteSelectedRecords1Click();
    // OK removes just the two checked rooms, and the grid's current record is then the first
    // remaining room, 101.
    EXPECT_EQ(folder.rowsOf(QStringLiteral("Rooms"), QStringLiteral("RoomID")),
              (QStringList {"101|Lab|Lab|30", "103|Studio|Lab|12", "105|Gym|Hall|80"}));
    EXPECT_EQ(f.GridDataSet()->fieldByName(QStringLiteral("RoomID")).asString(),
              QStringLiteral("101"));
    // The confirmation counts the checked rows, uses the caption "Confirmation" and offers OK and
    // Cancel.
    const auto &asked = folder.dialogs->shown().back();
    EXPECT_EQ(asked.text, QStringLiteral("Delete the 2 selected records?"));
    EXPECT_EQ(asked.caption, QStringLiteral("Confirmation"));
    EXPECT_EQ(asked.buttons, ui::Buttons::OkCancel);

    // On an edit tab the command refuses with kDetailOnly instead of asking; the log is cleared
    // first so only that text is expected.
    f.PageControl1->setCurrentWidget(f.EditTab(TfrmTables::vRooms));
    folder.dialogs->clear();
    f.DeleteSelectedRecords1Click();
    EXPECT_EQ(folder.dialogs->texts(), QStringList {kDetailOnly});
}

TEST_F(DataManagerTest, DeleteAllAsksWithTheViewsCaptionAndBacksUpFirst)
{
    TfrmTables &f = showView(TfrmTables::vRooms);
    // The question names the table by the view's caption; Cancel keeps all five rows.
    folder.dialogs->answer(ui::Answer::Cancel);
    f.DeleteAllRecords1Click();
    EXPECT_EQ(folder.dialogs->texts(), QStringList {"Delete all records in the Rooms table?"});
    EXPECT_EQ(gridRows().size(), 5);

    // After OK the table is empty both in storage and in the grid, and after the two calls exactly
    // one zip archive is in the data folder's Backup directory.
    folder.dialogs->answer(ui::Answer::Ok);
    f.DeleteAllRecords1Click();
    EXPECT_TRUE(folder.rowsOf(QStringLiteral("Rooms"), QStringLiteral("RoomID")).isEmpty());
    EXPECT_TRUE(gridRows().isEmpty());
    EXPECT_EQ(QDir(folder.dataDir() + QStringLiteral("Backup"))
                  .entryList({QStringLiteral("*.zip")}, QDir::Files)
                  .size(),
              1);
}

TEST_F(DataManagerTest, CopiedRowsPasteBackAndABlankLineIsRefusedForItsEmptyKey)
{
    TfrmTables &f = showView(TfrmTables::vClassTypes);
    DetailGridModel &model = *f.DBGrid1->gridModel();
    // ClassTypes in key order: Art, Math, Music.
    ASSERT_TRUE(model.setData(model.index(0, 2), QStringLiteral("The \"fine\" arts")));
    // Copy writes the checked rows as CSV: each field is quoted, embedded quotes are doubled and
    // each line ends in CR LF. So The "fine" arts becomes "The ""fine"" arts".
    selectRows({0});
    f.Copy1Click();
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith(QStringLiteral("\"Art\",\"The \"\"fine\"\" arts\",")))
        << copied.toStdString();
    EXPECT_TRUE(copied.endsWith(QStringLiteral("\r\n")));

    // Cut asks "Delete Class type Art?" and, with OK, removes the row, leaving two; the first
    // Paste then brings Art back with its edited description.
    folder.dialogs->answer(ui::Answer::Ok);
    f.Cut1Click();
    EXPECT_EQ(gridRows().size(), 2);
    f.Paste1Click();
    QGuiApplication::clipboard()->setText(QStringLiteral("\r\n"));
    f.Paste1Click();
    EXPECT_EQ(folder.dialogs->texts(),
              (QStringList {"Delete Class type Art?",
                            "Line 1: Class type must not be empty.\nNothing of the clipboard was "
                            "pasted."}));
    EXPECT_EQ(f.GridDataSet()->state(), db::DataSetState::Browse);
    EXPECT_EQ(
        folder.rowsOf(QStringLiteral("ClassTypes"), QStringLiteral("ClassType")),
        (QStringList {"Art|The \"fine\" arts||||", "Math|Mathematics||||", "Music|Music||||"}));
}

// Pasted text is outside input: a value longer than its field refuses the paste, naming the line,
// rather than being cut; a cell paste likewise.
TEST_F(DataManagerTest, APasteTooLongForItsFieldIsRefusedAndNothingIsStored)
{
    TfrmTables &f = showView(TfrmTables::vClassTypes);
    // Field 1 is the class type's description; a value one character longer than its size must be
    // refused.
    const db::FieldDef &description = f.GridDataSet()->fieldDef(1);
    ASSERT_GT(description.size, 0);
    const QString tooLong(description.size + 1, QLatin1Char('x'));
    const QString refusal = QStringLiteral("%1 takes at most %2 characters")
                                .arg(description.name)
                                .arg(description.size);
    QGuiApplication::clipboard()->setText(
        QStringLiteral("Drama,Theatre\r\nDance,%1\r\n").arg(tooLong));
    f.Paste1Click();
    EXPECT_EQ(folder.dialogs->texts(),
              QStringList {
                  QStringLiteral("Line 2: %1\nNothing of the clipboard was pasted.").arg(refusal)});

    folder.dialogs->clear();
    // A cell paste into Art's description shows the same refusal without a line prefix, and Art
    // keeps "Drawing".
    DetailGridModel &model = *f.DBGrid1->gridModel();
    f.DBGrid1->setCurrentIndex(model.index(0, 2));
    QGuiApplication::clipboard()->setText(tooLong);
    f.DBGrid1->PasteCell->trigger();
    EXPECT_EQ(folder.dialogs->texts(), QStringList {refusal});
    EXPECT_EQ(folder.rowsOf(QStringLiteral("ClassTypes"), QStringLiteral("ClassType")),
              (QStringList {"Art|Drawing||||", "Math|Mathematics||||", "Music|Music||||"}));
}

TEST_F(DataManagerTest, ShiftClickMarksEveryRowBetweenTheTwoClicksEitherWay)
{
    TfrmTables &f = showView(TfrmTables::vRooms);
    DetailGridModel &model = *f.DBGrid1->gridModel();
    const auto selectedIds = [&] {
        QStringList ids;
        for (int r = 0; r < model.rowCount(); ++r)
            if (model.isSelected(model.bookmark(r)))
                ids << model.data(model.index(r, 1)).toString();
        return ids;
    };
    // A plain click sets the anchor row and the current record. A shift-click then marks every row
    // from the anchor to the clicked row inclusive and leaves the current record on the anchor:
    // rows 1 to 3 are rooms 102 to 104.
    f.DBGrid1->rowClicked(1, false);
    f.DBGrid1->rowClicked(3, true);
    EXPECT_EQ(selectedIds(), (QStringList {"102", "103", "104"}));
    EXPECT_EQ(f.GridDataSet()->fieldByName(QStringLiteral("RoomID")).asString(),
              QStringLiteral("102"));

    // The range works backward too: anchor on row 4 and shift-click on row 2 mark rows 2, 3 and 4.
    model.clearSelection();
    f.DBGrid1->rowClicked(4, false);
    f.DBGrid1->rowClicked(2, true);
    EXPECT_EQ(selectedIds(), (QStringList {"103", "104", "105"}));
}

TEST_F(DataManagerTest, TitleClicksOrderByIndexedColumnsOnlyAndClosingRestoresThePrimaryOrder)
{
    TfrmTables &f = showView(TfrmTables::vStudents);
    // Student S0 sorts first by ID but last by name, so the order on the grid shows which index is
    // in use.
    folder.dm().tblStudents.appendRecord({"S0", "Zed"});
    const int name = f.GridDataSet()->fieldIndex(QStringLiteral("Name"));
    const int phone = f.GridDataSet()->fieldIndex(QStringLiteral("Phone"));
    // Phone has no index, so its title click keeps the ID order and shows no message.
    f.DBGrid1TitleClick(phone);
    EXPECT_EQ(gridRows().first().section(QLatin1Char('|'), 0, 0), QStringLiteral("S0"));
    EXPECT_TRUE(folder.dialogs->shown().empty());
    // Name is indexed, so its click sets the table's indexFieldNames to Name and puts S1 first.
    f.DBGrid1TitleClick(name);
    EXPECT_EQ(gridRows().first().section(QLatin1Char('|'), 0, 1),
              QStringLiteral("S1|Ann Smithson"));
    EXPECT_EQ(folder.dm().tblStudents.indexFieldNames(), QStringLiteral("Name"));

    // Closing the form clears indexFieldNames, returning the shared table to its primary order.
    f.Close1Click();
    EXPECT_EQ(folder.dm().tblStudents.indexFieldNames(), QString());
}

TEST_F(DataManagerTest, PickAndColourButtonsWriteTheFieldOfTheCurrentRecord)
{
    TfrmTables &f = openForm();
    f.PageControl1->setCurrentWidget(f.EditTab(TfrmTables::vClassTypes));
    db::DataSet &types = *f.NavigatorDataSet();
    ASSERT_TRUE(types.locate(QStringLiteral("ClassType"), {QStringLiteral("Music")}));
    // The colour dialog returns red 0x10, green 0x20, blue 0x30, which the field stores with red
    // in the low byte as 0x302010.
    folder.dialogs->answerColor(QColor(0x10, 0x20, 0x30));
    f.btnClassTypeColorClick();
    types.post();
    EXPECT_EQ(types.fieldByName(QStringLiteral("Color")).asInteger(), 0x302010);

    // An invalid colour stands for a cancelled dialog: nothing is written and the table stays in
    // Browse.
    folder.dialogs->answerColor(QColor());
    f.btnClassTypeColorClick();
    EXPECT_EQ(types.state(), db::DataSetState::Browse);
}

TEST(RecordsCommands, TheDataManagerCommandIsEnabledOnceAttached)
{
    TForm1 form;
    // The Data Manager menu item starts disabled on the main form and is enabled by
    // AttachRecordsCommands.
    EXPECT_FALSE(form.DataManager1->isEnabled());
    AttachRecordsCommands(form);
    EXPECT_TRUE(form.DataManager1->isEnabled());
}

} // namespace

namespace {

TEST_F(DataManagerTest, TheGridShowsCardDataAndPasswordsOnlyMasked)
{
    // The invoice is appended directly, with its fields in the order listed below; Amount 10.5
    // shows as 10.50.
    folder.dm().tblAccountsReceivable.open();
    // Invoice, StudentID, Term, Amount, InvoiceDate, PayDate, PaymentType, CardNumber,
    // CardExpireDate, CardSecurityCode
    folder.dm().tblAccountsReceivable.appendRecord(
        {"I1", "S1", "", 10.5, QVariant(), QVariant(), 2, "4111222233334444", "12/29", "987"});
    TfrmTables &f = showView(TfrmTables::vAccountsReceivable);
    // The card number shows only its last four digits behind twelve asterisks, and the security
    // code shows empty.
    EXPECT_EQ(gridRows(), QStringList {"I1|S1||10.50|||2|************4444|12/29|||||"});
    DetailGridModel &model = *f.DBGrid1->gridModel();
    // The card column is not editable in the grid.
    const int card
        = DetailGridModel::columnOf(f.GridDataSet()->fieldIndex(QStringLiteral("CardNumber")));
    EXPECT_FALSE(model.flags(model.index(0, card)) & Qt::ItemIsEditable);

    // A search sees the card number as the grid shows it.
    f.DBGrid1->setSelectedField(DetailGridModel::fieldOf(card));
    // Find compares against the masked text, so the hidden leading digits give no match.
    f.Find1Click();
    f.FindDialog1->setFindText(QStringLiteral("4111"));
    f.FindDialog1Find();
    EXPECT_EQ(folder.dialogs->texts(), QStringList {"No matches found"});

    OpenTable(folder.dm().tblSecure);
    folder.dm().tblSecure.appendRecord({"Clerk", "secret"});
    showView(TfrmTables::vSecurity);
    // The six-letter password appears as eight asterisks.
    EXPECT_EQ(gridRows().value(0).section(QLatin1Char('|'), 0, 1),
              QStringLiteral("Clerk|********"));
}

TEST_F(DataManagerTest, CopyAndExportGiveCardDataAndPasswordsAsTheGridShowsThem)
{
    folder.dm().tblAccountsReceivable.open();
    folder.dm().tblAccountsReceivable.appendRecord(
        {"I1", "S1", "", 10.5, QVariant(), QVariant(), 2, "4111222233334444", "12/29", "987"});
    OpenTable(folder.dm().tblSecure);
    folder.dm().tblSecure.appendRecord({"Clerk", "secret"});
    // The stored password value is read straight from the table so the checks below can show it
    // never leaves through copy or export.
    const QString hash = folder.rowsOf(QStringLiteral("Security"), QStringLiteral("LoginID"))
                             .value(0)
                             .section(QLatin1Char('|'), 1, 1);
    ASSERT_FALSE(hash.isEmpty());

    // Shows the view, checks row 0, copies it and exports it to the path folder.dialogs supplies;
    // it returns clipboard and file text for the same checks.
    const auto copiedAndExported = [&](int view) {
        TfrmTables &f = showView(view);
        selectRows({0});
        f.Copy1Click();
        const QString path = folder.root.filePath(QStringLiteral("export.csv"));
        folder.dialogs->answerPath(path);
        f.ExporttoCSV1Click();
        return QStringList {QGuiApplication::clipboard()->text(),
                            QString::fromUtf8(testing_support::readFile(path))};
    };
    // Neither copy nor export carries the leading card digits or the security code, only the
    // masked number.
    for (const QString &text : copiedAndExported(TfrmTables::vAccountsReceivable)) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(text.contains(QStringLiteral("************4444")));
        EXPECT_FALSE(text.contains(QStringLiteral("4111")));
        EXPECT_FALSE(text.contains(QStringLiteral("987")));
    }
    for (const QString &text : copiedAndExported(TfrmTables::vSecurity)) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(text.contains(QStringLiteral("********")));
        EXPECT_FALSE(text.contains(hash));
    }
}

TEST_F(DataManagerTest, ReturnMovesLikeTabAndCtrlDeleteAsksBeforeDeleting)
{
    TfrmTables &f = showView(TfrmTables::vRooms);
    DetailGrid &grid = *f.DBGrid1;
    DetailGridModel &model = *grid.gridModel();
    // Grid column of the final field, used to test wrapping at the end of a row.
    const int last = DetailGridModel::columnOf(f.GridDataSet()->fieldCount() - 1);
    grid.setCurrentIndex(model.index(0, 1));
    // Return and Enter move to the next cell, and from the last column they wrap to column 0 of
    // the next row.
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(grid.currentIndex(), model.index(0, 2));
    grid.setCurrentIndex(model.index(0, last));
    QTest::keyClick(&grid, Qt::Key_Enter);
    EXPECT_EQ(grid.currentIndex(), model.index(1, 0));

    // Ctrl+Delete on the second room: Cancel keeps it, OK deletes it.
    grid.setCurrentIndex(model.index(1, DetailGridModel::columnOf(0)));
    folder.dialogs->answer(ui::Answer::Cancel);
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    folder.dialogs->answer(ui::Answer::Ok);
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    // Both presses ask the same question about room 102: the cancelled one keeps it and the
    // confirmed one deletes it, leaving four rooms.
    EXPECT_EQ(folder.dialogs->texts(), (QStringList {"Delete Room 102?", "Delete Room 102?"}));
    QStringList ids;
    for (const QString &row : folder.rowsOf(QStringLiteral("Rooms"), QStringLiteral("RoomID")))
        ids << row.section(QLatin1Char('|'), 0, 0);
    EXPECT_EQ(ids, (QStringList {"101", "103", "104", "105"}));

    // The pop-up menu checks every row and copies the focused cell as shown.
    grid.SelectAll->trigger();
    // SelectAll checks all four remaining rows.
    EXPECT_EQ(model.selection().size(), 4u);
    grid.setCurrentIndex(model.index(0, DetailGridModel::columnOf(1)));
    // CopyCell copies the focused cell's displayed text; field 1 of room 101 is "Lab".
    grid.CopyCell->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Lab"));
}

TEST_F(DataManagerTest, AMemoFieldIsEditedInATextBoxOfSeveralLines)
{
    // A separate Journal table with a required 10-character key and a memo field tests the grid's
    // delegate on its own, outside the form.
    db::TableDef def;
    def.name = QStringLiteral("Journal");
    def.fields = {{.name = "Day", .size = 10, .required = true},
                  {.name = "Text", .type = db::FieldType::Memo}};
    def.indexes = {{.name = "", .fields = "Day", .primary = true}};
    db::createTable(folder.dm().DB, def);
    db::Table journal(folder.dm().DB, QStringLiteral("Journal"));
    journal.open();
    journal.appendRecord({"Mon", "one"});
    DetailGrid grid;
    grid.setDataSet(&journal);
    DetailGridModel &model = *grid.gridModel();
    const QModelIndex memo = model.index(0, DetailGridModel::columnOf(1));
    QAbstractItemDelegate &delegate = *grid.itemDelegate();
    // createEditor gets an empty style option; for the memo column it returns a QPlainTextEdit,
    // which the unique_ptr owns.
    std::unique_ptr<QWidget> editor(delegate.createEditor(grid.viewport(), {}, memo));
    auto *box = qobject_cast<QPlainTextEdit *>(editor.get());
    ASSERT_NE(box, nullptr);
    delegate.setEditorData(box, memo);
    EXPECT_EQ(box->toPlainText(), QStringLiteral("one"));
    box->setPlainText(QStringLiteral("one\ntwo"));
    // setModelData writes the text back through the model into the table, keeping the line break.
    delegate.setModelData(box, &model, memo);
    EXPECT_EQ(journal.fieldByName(QStringLiteral("Text")).asString(), QStringLiteral("one\ntwo"));
    // The plain key column gets some editor other than a QPlainTextEdit.
    std::unique_ptr<QWidget> plain(
        delegate.createEditor(grid.viewport(), {}, model.index(0, DetailGridModel::columnOf(0))));
    EXPECT_EQ(qobject_cast<QPlainTextEdit *>(plain.get()), nullptr);
}

} // namespace

TEST_F(DataManagerTest, TheRowIndicatorIsAsWideAsTheNumbersOfTheLoadedRows)
{
    // More rooms than the grid loads at a time, numbered up to three digits.
    std::vector<QVariantList> rooms;
    // 300 rooms R000 to R299 make the table larger than one page, so the model loads only
    // kPageRows rows.
    for (int i = 0; i < 300; ++i)
        rooms.push_back({QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0')), "", "Lab", 10});
    folder.addRows(QStringLiteral("Rooms"), rooms);
    TfrmTables &f = showView(TfrmTables::vRooms);
    ASSERT_EQ(f.DBGrid1->gridModel()->rowCount(), ui::DataSetModel::kPageRows);
    // A fresh vertical header on the same model gives the size the grid's header should have,
    // sized to the row numbers of the loaded rows.
    QHeaderView measured(Qt::Vertical, f.DBGrid1);
    measured.setModel(f.DBGrid1->gridModel());
    EXPECT_EQ(f.DBGrid1->verticalHeader()->sizeHint(), measured.sizeHint());
    EXPECT_TRUE(f.DBGrid1->verticalHeader()->sectionsClickable());
}
