/*
 * Checks that the data-aware controls on the edit tabs follow the navigator's current record and
 * write back what the user types. The navigator's Post button is enabled only once a control has
 * changed the record. Radio buttons and the combo box are checked for what they store: the truth
 * for the boolean Gender and the chosen position for PaymentType.
 */
#include "DataManagerFixture.h"

#include "engine/DataMod.h"
#include "platform/widgets/DataControls.h"
#include "platform/widgets/DataNavigator.h"

#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

TEST_F(DataManagerTest, EditTabControlsShowTheCurrentRecordAndWriteWhatTheUserTypes)
{
    TfrmTables &f = openForm();
    f.PageControl1->setCurrentWidget(f.EditTab(TfrmTables::vRooms));
    widgets::DataNavigator &nav = *f.DBAdvNavigator1;
    auto *description = f.EditTab(TfrmTables::vRooms)
                            ->findChild<widgets::DataEdit *>(QStringLiteral("dbDescription"));
    ASSERT_NE(description, nullptr);
    nav.BtnClick(widgets::DataNavigator::First);
    EXPECT_EQ(description->text(), QStringLiteral("Lab"));
    // Post stays disabled while the record is only being browsed.
    EXPECT_FALSE(nav.button(widgets::DataNavigator::Post)->isEnabled());
    nav.BtnClick(widgets::DataNavigator::Next);
    EXPECT_EQ(description->text(), QStringLiteral("Hall"));

    description->clear();
    // Typing into the control starts an edit on the record, which enables Post.
    QTest::keyClicks(description, QStringLiteral("Great Hall"));
    EXPECT_TRUE(nav.button(widgets::DataNavigator::Post)->isEnabled());
    nav.BtnClick(widgets::DataNavigator::Post);
    EXPECT_EQ(folder.rowsOf(QStringLiteral("Rooms"), QStringLiteral("RoomID")).value(1),
              QStringLiteral("102|Great Hall|Hall|200"));

    // Leaving the tab with an edit under way cancels it.
    QTest::keyClicks(description, QStringLiteral("!"));
    // The stored row still reads Great Hall afterwards, so the pending "!" was never written.
    f.PageControl1->setCurrentWidget(f.tabDetail);
    EXPECT_EQ(folder.dm().tblRooms.state(), db::DataSetState::Browse);
    EXPECT_EQ(folder.rowsOf(QStringLiteral("Rooms"), QStringLiteral("RoomID")).value(1),
              QStringLiteral("102|Great Hall|Hall|200"));
}

TEST_F(DataManagerTest, ChoiceControlsOfNumberAndBooleanFieldsStoreThePositionAndTheTruth)
{
    TfrmTables &f = openForm();
    f.PageControl1->setCurrentWidget(f.EditTab(TfrmTables::vStudents));
    db::DataSet &students = *f.NavigatorDataSet();
    students.first();
    // "Male" stores true, "Female" false.
    const QList<QRadioButton *> gender
        = f.EditTab(TfrmTables::vStudents)->findChildren<QRadioButton *>();
    ASSERT_EQ(gender.size(), 2);
    // post() after each click stores the choice, so each value is read back from the stored
    // record.
    gender[0]->click();
    students.post();
    EXPECT_TRUE(students.fieldByName(QStringLiteral("Gender")).asBoolean());
    gender[1]->click();
    students.post();
    EXPECT_FALSE(students.fieldByName(QStringLiteral("Gender")).asBoolean());

    f.PageControl1->setCurrentWidget(f.EditTab(TfrmTables::vAccountsReceivable));
    db::DataSet &accounts = *f.NavigatorDataSet();
    accounts.insert();
    accounts.fieldByName(QStringLiteral("Invoice")).setAsString(QStringLiteral("I1"));
    auto *payment = f.EditTab(TfrmTables::vAccountsReceivable)
                        ->findChild<widgets::DataComboBox *>(QStringLiteral("dbPaymentType"));
    ASSERT_NE(payment, nullptr);
    // The combo stores the item's position, 2, and shows the third item's text, "Visa".
    payment->setCurrentIndex(2);
    accounts.post();
    EXPECT_EQ(accounts.fieldByName(QStringLiteral("PaymentType")).asInteger(), 2);
    EXPECT_EQ(payment->currentText(), QStringLiteral("Visa"));
}

} // namespace
