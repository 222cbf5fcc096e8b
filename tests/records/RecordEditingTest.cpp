// The data manager's record commands as a user meets them: Cut asks as Delete does and says what
// Paste cannot bring back, a paste is stored whole or not at all, a login's password is set in
// the one form the login reads (and the grid says how), Insert Record puts the keyboard in the
// new record, and a date typed into an empty field is taken however the field is left.
#include "ClerkPasswords.h"
#include "DataManagerFixture.h"
#include "EventLoopRun.h"
#include "ScriptedDialogs.h"

#include "engine/DataMod.h"
#include "platform/db/Query.h"
#include "platform/widgets/DBDateTimePicker.h"
#include "platform/widgets/DataControls.h"
#include "platform/widgets/DataNavigator.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

class RecordEditing : public DataManagerTest
{
protected:
    void SetUp() override
    {
        DataManagerTest::SetUp();
        // Class, ClassType, Description, Notes, Room
        folder.addRows(QStringLiteral("Classes"),
                       {{"C1", "Math", "Algebra", "", "101"}, {"C2", "Art", "Drawing", "", "101"}});
        folder.addRows(QStringLiteral("StudentClasses"), {{"S1", "C1"}, {"S2", "C1"}});
    }

    QStringList keys(const QString &table, const QString &key)
    {
        QStringList values;
        for (const QString &row : folder.rowsOf(table, key))
            values << row.section(QLatin1Char('|'), 0, 0);
        return values;
    }
};

// Cut deletes what Delete Selected Records deletes, after the same question, which also says that
// Paste brings back only the records; a cancelled cut neither deletes nor copies.
TEST_F(RecordEditing, CutAsksAsDeleteDoesAndPasteBringsBackOnlyTheRecord)
{
    TfrmTables &f = showView(TfrmTables::vClasses);
    selectRows({0});
    folder.dialogs->answer(ui::Answer::Cancel);
    folder.dialogs->answer(ui::Answer::Ok);
    QString clipboardAfterCancel;
    QStringList classesAfterCancel;
    QStringList classesAfterCut;
    const bool alive = testing_support::RunInEventLoop([&] {
        f.show();
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        f.Cut1->trigger();
        clipboardAfterCancel = QGuiApplication::clipboard()->text();
        classesAfterCancel = keys(QStringLiteral("Classes"), QStringLiteral("Class"));
        f.Cut1->trigger();
        classesAfterCut = keys(QStringLiteral("Classes"), QStringLiteral("Class"));
        f.Paste1->trigger();
        f.close();
    });
    EXPECT_TRUE(alive);
    const QString question
        = QStringLiteral("Class C1 has 2 students enrolled. Delete it and its 2 enrolments?\n"
                         "Paste brings back only the records, not their 2 enrolments.");
    EXPECT_EQ(folder.dialogs->texts(), (QStringList {question, question}));
    EXPECT_EQ(clipboardAfterCancel, QStringLiteral("kept"));
    EXPECT_EQ(classesAfterCancel, (QStringList {"C1", "C2"}));
    EXPECT_EQ(classesAfterCut, QStringList {"C2"});
    EXPECT_EQ(keys(QStringLiteral("Classes"), QStringLiteral("Class")), (QStringList {"C1", "C2"}));
    EXPECT_EQ(folder.rowsOf(QStringLiteral("StudentClasses"), QStringLiteral("StudentID")),
              QStringList());
}

// A record that nothing goes with is cut after the plain question.
TEST_F(RecordEditing, CuttingARecordWithoutDependentsAsksThePlainQuestion)
{
    TfrmTables &f = showView(TfrmTables::vClasses);
    selectRows({1});
    folder.dialogs->answer(ui::Answer::Ok);
    f.Cut1Click();
    EXPECT_EQ(folder.dialogs->texts(), QStringList {"Delete Class C2?"});
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("\"C2\",")));
    EXPECT_EQ(keys(QStringLiteral("Classes"), QStringLiteral("Class")), QStringList {"C1"});
}

struct PasteCase
{
    const char *name;
    int view;
    const char *table;
    const char *clipboard;
    const char *message;
};

class RefusedPaste : public RecordEditing, public ::testing::WithParamInterface<PasteCase>
{
};

// A paste is stored whole or not at all: a line the table refuses, or a value that cannot be
// stored as it stands, takes the lines before it back and names its line.
TEST_P(RefusedPaste, StoresNothingAndNamesTheLine)
{
    const PasteCase &c = GetParam();
    TfrmTables &f = showView(c.view);
    const QString table = QString::fromLatin1(c.table);
    const QStringList before = folder.rowsOf(table, f.GridDataSet()->fieldDef(0).name);
    QGuiApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
    f.Paste1Click();
    EXPECT_EQ(folder.dialogs->texts(),
              QStringList {QString::fromUtf8(c.message)
                           + QStringLiteral("\nNothing of the clipboard was pasted.")});
    EXPECT_EQ(f.GridDataSet()->state(), db::DataSetState::Browse);
    EXPECT_EQ(folder.rowsOf(table, f.GridDataSet()->fieldDef(0).name), before);
}

const PasteCase kRefusedPastes[] = {
    {"RepeatedKey", TfrmTables::vRooms, "Rooms", "201,New A\r\n202,New B\r\n101,Again\r\n",
     "Line 3: a room with ID 101 already exists"},
    {"RepeatedWithinThePaste", TfrmTables::vRooms, "Rooms", "201,New A\r\n201,New B\r\n",
     "Line 2: a room with ID 201 already exists"},
    {"EmptyKey", TfrmTables::vRooms, "Rooms", "201,New A\r\n,Nameless\r\n",
     "Line 2: Room ID must not be empty."},
    {"CopiedPassword", TfrmTables::vSecurity, "Security",
     "\"clerk\",\"secret\"\r\n\"clerk2\",\"********\"\r\n",
     "Line 2: ******** is a hidden password, not one to set; type the password in its place"},
    {"PasswordTooLong", TfrmTables::vSecurity, "Security",
     "\"clerk\",\"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
     "012345678901234567890123456789012345678901\"",
     "Line 1: A password may have at most 120 characters."},
    {"NoPassword", TfrmTables::vSecurity, "Security", "\"clerk\",\"secret\"\r\n\"clerk2\",\"\"\r\n",
     "Line 2: Field 'Password' must have a value. A password cannot be typed into the grid. Set "
     "it by pasting a line such as \"clerk\",\"password\" with Records > Paste, or by importing a "
     "CSV file; a user changes their own password with File > Change Password."},
};

INSTANTIATE_TEST_SUITE_P(Cases, RefusedPaste, ::testing::ValuesIn(kRefusedPastes),
                         [](const auto &info) { return std::string(info.param.name); });

// Passwords pasted into the Security grid are kept whole, in the form the login reads: each logs
// in with the whole password and with nothing else.
TEST_F(RecordEditing, PastedPasswordsLogInWholeAndOnlyWhole)
{
    TfrmTables &f = showView(TfrmTables::vSecurity);
    QGuiApplication::clipboard()->setText(QString::fromLatin1(kClerkPasswordsCsv));
    f.Paste1Click();
    EXPECT_EQ(folder.dialogs->texts(), QStringList());
    ExpectClerksOpenOnlyWithWholePasswords(folder.database());
}

// The Password cells cannot be typed into; they say how a password is set, as a hint and when
// the user tries to type one.
TEST_F(RecordEditing, ThePasswordCellSaysHowToSetAPassword)
{
    TfrmTables &f = showView(TfrmTables::vSecurity);
    QGuiApplication::clipboard()->setText(QStringLiteral("\"clerk\",\"secret\"\r\n"));
    f.Paste1Click();
    DetailGridModel &model = *f.DBGrid1->gridModel();
    const QModelIndex password = model.index(0, DetailGridModel::columnOf(1));
    EXPECT_FALSE(model.flags(password) & Qt::ItemIsEditable);
    EXPECT_EQ(model.data(password, Qt::ToolTipRole).toString(), PasswordHint());
    f.DBGrid1->setCurrentIndex(password);
    f.DBGrid1->edit(password);
    EXPECT_EQ(folder.dialogs->texts(), QStringList {PasswordHint()});
    EXPECT_EQ(f.GridDataSet()->state(), db::DataSetState::Browse);
}

// After Insert Record the keyboard is in the new record, in the grid and on an edit tab: what is
// typed first goes into its key.
TEST_F(RecordEditing, InsertRecordPutsTheKeyboardInTheNewRecord)
{
    TfrmTables &f = showView(TfrmTables::vBuildings);
    QWidget *focusAfterGridInsert = nullptr;
    QWidget *focusAfterTabInsert = nullptr;
    const bool alive = testing_support::RunInEventLoop([&] {
        f.show();
        f.RadioGroup1->findChildren<QRadioButton *>().at(TfrmTables::vBuildings)->setFocus();
        f.InsertRecord1->trigger();
        focusAfterGridInsert = f.focusWidget();
        QTest::keyClicks(focusAfterGridInsert, QStringLiteral("W"));
        auto *editor = f.DBGrid1->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, QStringLiteral("EST"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        f.DBAdvNavigator1->button(widgets::DataNavigator::Post)->click();

        f.PageControl1->setCurrentWidget(f.EditTab(TfrmTables::vBuildings));
        f.PageControl1->tabBar()->setFocus();
        f.InsertRecord1->trigger();
        focusAfterTabInsert = f.focusWidget();
        QTest::keyClicks(focusAfterTabInsert, QStringLiteral("EAST"));
        f.DBAdvNavigator1->button(widgets::DataNavigator::Post)->click();
        f.close();
    });
    EXPECT_TRUE(alive);
    EXPECT_EQ(focusAfterGridInsert, f.DBGrid1);
    EXPECT_EQ(focusAfterTabInsert,
              f.EditTab(TfrmTables::vBuildings)->findChild<widgets::DataEdit *>("dbBuilding"));
    EXPECT_EQ(folder.rowsOf(QStringLiteral("Buildings"), QStringLiteral("Building")),
              (QStringList {"EAST|", "WEST|"}));
    EXPECT_EQ(folder.dialogs->texts(), QStringList());
}

// A date typed into an empty date field is taken as soon as it is a date: the record is being
// edited, so Post keeps it and the navigator cannot move off it and drop it. Return takes the
// field and presses no button.
TEST_F(RecordEditing, ADateTypedIntoAnEmptyFieldStartsTheEditAndIsPosted)
{
    TfrmTables &f = openForm();
    QWidget *tab = f.EditTab(TfrmTables::vStudents);
    bool postEnabled = false;
    bool nextEnabled = true;
    QStringList defaultButtons;
    const bool alive = testing_support::RunInEventLoop([&] {
        f.show();
        f.PageControl1->setCurrentWidget(tab);
        f.DBAdvNavigator1->BtnClick(widgets::DataNavigator::First);
        auto *birth = tab->findChild<TDBDateTimePicker *>(QStringLiteral("dbBirthDate"));
        ASSERT_NE(birth, nullptr);
        birth->setFocus();
        birth->selectAll();
        QTest::keyClicks(birth, QStringLiteral("2010-05-04"));
        postEnabled = f.DBAdvNavigator1->button(widgets::DataNavigator::Post)->isEnabled();
        nextEnabled = f.DBAdvNavigator1->button(widgets::DataNavigator::Next)->isEnabled();
        // Return takes the field; the window has no button that it would press.
        QTest::keyClick(birth, Qt::Key_Return);
        for (const QPushButton *button : f.findChildren<QPushButton *>())
            if (button->window() == &f && button->isDefault())
                defaultButtons << button->objectName();
        f.DBAdvNavigator1->button(widgets::DataNavigator::Post)->click();
        f.close();
    });
    EXPECT_TRUE(alive);
    EXPECT_TRUE(postEnabled);
    EXPECT_FALSE(nextEnabled);
    EXPECT_EQ(defaultButtons, QStringList());
    db::Query query(folder.database());
    query.setSql(QStringLiteral("SELECT BirthDate FROM Students WHERE StudentID = 'S1'"));
    query.open();
    EXPECT_EQ(query.field(0).asString(), QStringLiteral("2010-05-04"));
    EXPECT_EQ(folder.dialogs->texts(), QStringList());
}

} // namespace
