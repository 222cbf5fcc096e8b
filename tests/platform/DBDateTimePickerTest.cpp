/*
 * Tests TDBDateTimePicker, a date editor bound to a field of a db::Table. It shows the current
 * row's date, or the zero date with blank text for an empty field. It follows moves, cancel,
 * program changes and the end of disabled controls. A date set by the user puts the table into
 * Edit and writes the field at once, and typed text is parsed in several forms, with text that is
 * no date reported through the dialog service. The fixture makes three Classes rows, with BIO1
 * lacking a start date, and binds the picker to StartDate on the first row.
 */
#include "platform/widgets/DBDateTimePicker.h"

#include "db/DbFixture.h"

#include "ScriptedDialogs.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

namespace {

class DBDateTimePickerTest : public dbtest::DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        db::createTable(db, classesDef());
        table.open();
        // Only ART1 and CHE1 get a StartDate, so moving across the rows passes through an empty
        // field.
        addClasses(table,
                   {{"ART1", "R1", 10, QVariant(), QDate(2024, 9, 2)},
                    {"BIO1", "R2", 12, QVariant(), QVariant()},
                    {"CHE1", "R3", 14, QVariant(), QDate(2025, 1, 13)}});
        table.first();
        picker.setDataSource(&table);
        // Setting the field reads the current row right away, as the test that sets it back after
        // an unknown name confirms.
        picker.setDataField("StartDate");
    }

    db::Table table {db, "Classes"};
    TDBDateTimePicker picker;
};

TEST_F(DBDateTimePickerTest, ShowsTheDateOfEachRowMovedToAndTheZeroDateForAnEmptyOne)
{
    // The picker's own updates from the table emit no dateChanged, so the count must stay at zero
    // while the shown date changes five times.
    QSignalSpy userChanges(&picker, &QDateEdit::dateChanged);
    EXPECT_EQ(picker.date(), QDate(2024, 9, 2));
    table.next();
    // The zero date is 1899-12-30, and its text is blank.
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
    // A date set from outside the table counts as a user change: the table goes into Edit and the
    // field holds the date before any post.
    picker.setDate(QDate(2024, 10, 7));
    EXPECT_EQ(table.state(), db::DataSetState::Edit);
    EXPECT_EQ(table.fieldByName("StartDate").asDate(), QDate(2024, 10, 7));
    EXPECT_EQ(picker.date(), QDate(2024, 10, 7));

    picker.setDate(QDate(2024, 10, 8));
    // post stores the row, and locate reads it back from the table to prove the value was written.
    table.post();
    EXPECT_EQ(picker.date(), QDate(2024, 10, 8));
    ASSERT_TRUE(table.locate("Class", {"BIO1"}));
    EXPECT_EQ(table.fieldByName("StartDate").asDate(), QDate(2024, 10, 8));
}

TEST_F(DBDateTimePickerTest, ChangesOfTheFieldByTheProgramAndCancelAreShown)
{
    table.edit();
    // A change the program makes to the bound field while editing is shown at once.
    table.fieldByName("StartDate").setAsDate(QDate(2030, 3, 4));
    EXPECT_EQ(picker.date(), QDate(2030, 3, 4));
    // Another field's change leaves the picker alone.
    picker.setDate(QDate(2030, 3, 5));
    table.fieldByName("Room").setAsString("R9");
    EXPECT_EQ(picker.date(), QDate(2030, 3, 5));
    // cancel drops both the program's and the picker's edits, and the picker shows ART1's stored
    // date again.
    table.cancel();
    EXPECT_EQ(picker.date(), QDate(2024, 9, 2));
}

TEST_F(DBDateTimePickerTest, WithoutAFieldThePickerShowsTheZeroDate)
{
    TDBDateTimePicker unbound;
    EXPECT_EQ(unbound.date(), TDBDateTimePicker::zeroDate());

    // An unknown field name shows the zero date instead of raising.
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
    // With defaultToday set, an empty field shows today's date but writes nothing, so the table
    // stays in Browse.
    picker.setDefaultToday(true);
    table.next();
    EXPECT_EQ(picker.date(), QDate::currentDate());
    EXPECT_EQ(table.state(), db::DataSetState::Browse);
}

TEST_F(DBDateTimePickerTest, WhileControlsAreDisabledThePickerWaitsForTheEnd)
{
    // While controls are disabled the picker ignores the two moves, and on enabling it shows the
    // row the cursor ended on, CHE1.
    table.disableControls();
    table.next();
    table.next();
    EXPECT_EQ(picker.date(), QDate(2024, 9, 2));
    table.enableControls();
    EXPECT_EQ(picker.date(), QDate(2025, 1, 13));
}

// A date typed whole into an empty field, in each form a user types; nullptr stands for the
// locale's short form of the day.
struct TypedDateCase
{
    // Becomes the suffix of the test's name.
    const char *name;
    const char *typed;
    // An invalid date marks text that must be refused.
    QDate stored; // invalid: refused, the field stays empty
};

class TypedIntoAnEmptyField : public DBDateTimePickerTest,
                              public ::testing::WithParamInterface<TypedDateCase>
{
};

TEST_P(TypedIntoAnEmptyField, IsStoredOrRefusedWithAMessage)
{
    const TypedDateCase &c = GetParam();
    testing_support::ScopedScriptedDialogs dialogs;
    table.next(); // BIO1, without a start date
    // The short form is computed at run time from the current locale, so the case holds in any
    // locale.
    const QString typed = c.typed ? QString::fromUtf8(c.typed)
                                  : QLocale().toString(QDate(2026, 12, 20), QLocale::ShortFormat);
    // Selecting all first makes the typed text replace the blank text of the empty field.
    picker.selectAll();
    QTest::keyClicks(&picker, typed);
    QTest::keyClick(&picker, Qt::Key_Return);
    // A refused text may leave the table in Browse, so post is called only when an edit is open.
    if (table.state() != db::DataSetState::Browse)
        table.post();
    ASSERT_TRUE(table.locate("Class", {"BIO1"}));
    const db::Field field = table.fieldByName("StartDate");
    if (c.stored.isValid()) {
        EXPECT_EQ(field.asDate(), c.stored) << typed.toStdString();
        EXPECT_EQ(dialogs->texts(), QStringList());
    } else {
        EXPECT_TRUE(field.isNull()) << typed.toStdString();
        // The message quotes the text as typed and gives three forms that would be accepted.
        EXPECT_EQ(dialogs->texts(),
                  QStringList({"\"" + typed
                               + "\" is not a date. Type a date such as 2026-12-20, "
                                 "20 Dec 2026 or 20/12/2026."}));
        EXPECT_EQ(picker.date(), TDBDateTimePicker::zeroDate());
    }
}

// no_such_day has the form of a date but names no day, so it must be refused rather than rolled
// over into March.
INSTANTIATE_TEST_SUITE_P(
    Forms, TypedIntoAnEmptyField,
    ::testing::Values(TypedDateCase {"iso", "2026-12-20", QDate(2026, 12, 20)},
                      TypedDateCase {"month_named", "20 Dec 2026", QDate(2026, 12, 20)},
                      TypedDateCase {"month_named_in_full", "20 December 2026",
                                     QDate(2026, 12, 20)},
                      TypedDateCase {"day_first", "20/12/2026", QDate(2026, 12, 20)},
                      TypedDateCase {"day_first_with_dots", "20.12.2026", QDate(2026, 12, 20)},
                      TypedDateCase {"two_digit_year", "20/12/26", QDate(2026, 12, 20)},
                      TypedDateCase {"locale_short_form", nullptr, QDate(2026, 12, 20)},
                      TypedDateCase {"no_such_day", "31/02/2026", QDate()},
                      TypedDateCase {"no_date", "next Tuesday", QDate()}),
    [](const ::testing::TestParamInfo<TypedDateCase> &info) {
        // Each name becomes part of the test's name, so the names must differ and use only
        // letters, digits and underscores.
        return std::string(info.param.name);
    });

// The field takes a typed text as soon as it is a date, before the picker is left, and gives it
// up again when further typing makes it no date.
TEST_F(DBDateTimePickerTest, ATypedDateIsTakenAsSoonAsItIsADate)
{
    testing_support::ScopedScriptedDialogs dialogs;
    table.next(); // BIO1, without a start date
    picker.selectAll();
    // The field already holds the date while typing goes on, before Return or leaving the picker.
    QTest::keyClicks(&picker, QStringLiteral("2026-12-20"));
    EXPECT_EQ(table.state(), db::DataSetState::Edit);
    EXPECT_EQ(table.fieldByName("StartDate").asDate(), QDate(2026, 12, 20));
    // One more character makes the text no date, and the field goes back to empty.
    QTest::keyClicks(&picker, QStringLiteral("x"));
    EXPECT_TRUE(table.fieldByName("StartDate").isNull());
    picker.selectAll();
    QTest::keyClicks(&picker, QStringLiteral("21/12/2026"));
    table.post();
    ASSERT_TRUE(table.locate("Class", {"BIO1"}));
    EXPECT_EQ(table.fieldByName("StartDate").asDate(), QDate(2026, 12, 21));
    EXPECT_EQ(dialogs->texts(), QStringList());
}

TEST_F(DBDateTimePickerTest, AnEmptiedTextEmptiesTheField)
{
    picker.selectAll();
    // Delete over the whole text and then Return store an empty field in place of ART1's date.
    QTest::keyClick(&picker, Qt::Key_Delete);
    QTest::keyClick(&picker, Qt::Key_Return);
    table.post();
    ASSERT_TRUE(table.locate("Class", {"ART1"}));
    EXPECT_TRUE(table.fieldByName("StartDate").isNull());
}

TEST_F(DBDateTimePickerTest, TheCalendarOfAnEmptyFieldOpensOnTodayAndPickingStoresTheDay)
{
    table.next(); // BIO1, without a start date
    picker.resize(picker.sizeHint());
    picker.show();
    // Clicks four pixels inside the right edge, where the drop-down button of the picker lies.
    const auto openCalendar = [this] {
        QTest::mouseClick(&picker, Qt::LeftButton, {},
                          QPoint(picker.width() - 4, picker.height() / 2));
    };
    // A form of many pickers makes no calendar until one is opened.
    EXPECT_EQ(picker.findChild<QCalendarWidget *>(), nullptr);
    openCalendar();
    QCalendarWidget *calendar = picker.calendarWidget();
    ASSERT_TRUE(calendar->isVisible());
    const QDate today = QDate::currentDate();
    EXPECT_EQ(calendar->yearShown(), today.year());
    EXPECT_EQ(calendar->monthShown(), today.month());
    EXPECT_EQ(table.state(), db::DataSetState::Browse) << "opening the calendar writes nothing";

    // The first of the current month lies in the month the calendar shows, and emitting clicked
    // stands for the user picking it.
    const QDate picked(today.year(), today.month(), 1);
    emit calendar->clicked(picked);
    table.post();
    ASSERT_TRUE(table.locate("Class", {"BIO1"}));
    EXPECT_EQ(table.fieldByName("StartDate").asDate(), picked);

    // A field with a date opens the calendar on its month.
    ASSERT_TRUE(table.locate("Class", {"ART1"}));
    // The same calendar, opened again over ART1, shows the month of the stored date, September
    // 2024.
    openCalendar();
    EXPECT_EQ(calendar->yearShown(), 2024);
    EXPECT_EQ(calendar->monthShown(), 9);
}

} // namespace
