#include "platform/widgets/DBDateTimePicker.h"

#include "db/DbFixture.h"

#include <QSignalSpy>

namespace {

class DBDateTimePickerTest : public dbtest::DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        db::createTable(db, classesDef());
        table.open();
        addClasses(table,
                   {{"ART1", "R1", 10, QVariant(), QDate(2024, 9, 2)},
                    {"BIO1", "R2", 12, QVariant(), QVariant()},
                    {"CHE1", "R3", 14, QVariant(), QDate(2025, 1, 13)}});
        table.first();
        picker.setDataSource(&table);
        picker.setDataField("StartDate");
    }

    db::Table table {db, "Classes"};
    TDBDateTimePicker picker;
};

TEST_F(DBDateTimePickerTest, ShowsTheDateOfEachRowMovedToAndTheZeroDateForAnEmptyOne)
{
    QSignalSpy userChanges(&picker, &QDateEdit::dateChanged);
    EXPECT_EQ(picker.date(), QDate(2024, 9, 2));
    table.next();
    EXPECT_EQ(picker.date(), QDate(1899, 12, 30));
    EXPECT_EQ(picker.text().trimmed(), QString());
    table.next();
    EXPECT_EQ(picker.date(), QDate(2025, 1, 13));
    table.prior();
    EXPECT_EQ(picker.date(), TDBDateTimePicker::zeroDate());
    ASSERT_TRUE(table.locate("Class", {"ART1"}));
    EXPECT_EQ(picker.date(), QDate(2024, 9, 2));
    // What the program shows is no change by the user: nothing was written.
    EXPECT_EQ(userChanges.count(), 0);
    EXPECT_EQ(table.state(), db::DataSetState::Browse);
}

TEST_F(DBDateTimePickerTest, TheUsersChangeEditsTheRowAndWritesTheField)
{
    table.next();
    picker.setDate(QDate(2024, 10, 7));
    EXPECT_EQ(table.state(), db::DataSetState::Edit);
    EXPECT_EQ(table.fieldByName("StartDate").asDate(), QDate(2024, 10, 7));
    EXPECT_EQ(picker.date(), QDate(2024, 10, 7));

    picker.setDate(QDate(2024, 10, 8));
    table.post();
    EXPECT_EQ(picker.date(), QDate(2024, 10, 8));
    ASSERT_TRUE(table.locate("Class", {"BIO1"}));
    EXPECT_EQ(table.fieldByName("StartDate").asDate(), QDate(2024, 10, 8));
}

TEST_F(DBDateTimePickerTest, ChangesOfTheFieldByTheProgramAndCancelAreShown)
{
    table.edit();
    table.fieldByName("StartDate").setAsDate(QDate(2030, 3, 4));
    EXPECT_EQ(picker.date(), QDate(2030, 3, 4));
    // Another field's change leaves the picker alone.
    picker.setDate(QDate(2030, 3, 5));
    table.fieldByName("Room").setAsString("R9");
    EXPECT_EQ(picker.date(), QDate(2030, 3, 5));
    table.cancel();
    EXPECT_EQ(picker.date(), QDate(2024, 9, 2));
}

TEST_F(DBDateTimePickerTest, WithoutAFieldThePickerShowsTheZeroDate)
{
    TDBDateTimePicker unbound;
    EXPECT_EQ(unbound.date(), TDBDateTimePicker::zeroDate());

    picker.setDataField("NoSuchField");
    EXPECT_EQ(picker.date(), TDBDateTimePicker::zeroDate());
    picker.setDataField("StartDate");
    EXPECT_EQ(picker.date(), QDate(2024, 9, 2));
    table.close();
    EXPECT_EQ(picker.date(), TDBDateTimePicker::zeroDate());
    // A user's date with no field behind it writes nothing and raises nothing.
    picker.setDate(QDate(2024, 1, 1));
    EXPECT_EQ(table.state(), db::DataSetState::Inactive);
}

TEST_F(DBDateTimePickerTest, DefaultTodayShowsTodayForAnEmptyField)
{
    picker.setDefaultToday(true);
    table.next();
    EXPECT_EQ(picker.date(), QDate::currentDate());
    EXPECT_EQ(table.state(), db::DataSetState::Browse);
}

TEST_F(DBDateTimePickerTest, WhileControlsAreDisabledThePickerWaitsForTheEnd)
{
    table.disableControls();
    table.next();
    table.next();
    EXPECT_EQ(picker.date(), QDate(2024, 9, 2));
    table.enableControls();
    EXPECT_EQ(picker.date(), QDate(2025, 1, 13));
}

} // namespace
