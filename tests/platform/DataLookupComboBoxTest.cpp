/*
 * Tests DataLookupComboBox, which lists the Classes rows of one table and, through its link, shows
 * and writes the Class field of a second table over the same rows. Its text is the key and the
 * room, separated by two spaces, for the row whose key matches. The shown text stays right before
 * and after the first popup reads the items, and reading the list never moves the list table's
 * cursor.
 */
#include "platform/widgets/DataControls.h"

#include "db/DbFixture.h"

namespace {

// The list of classes shown by key and room, linked to the Class field of a second data set on
// the same rows.
class DataLookupComboBoxTest : public dbtest::DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        db::createTable(db, classesDef());
        rows.open();
        addClasses(rows, {{"ART1", "R1"}, {"BIO1", "R2"}, {"CHE1", "R3"}});
        rows.first();
        list.open();
        // Leaving the list on its last row makes any cursor move by the box show up in the
        // bookmark checks.
        list.last();
        box.setListSource(&list, "Class", "Class;Room");
        box.link().setDataSource(&rows);
        box.link().setDataField("Class");
    }

    db::Table rows {db, "Classes"};
    db::Table list {db, "Classes"};
    widgets::DataLookupComboBox box;
};

TEST_F(DataLookupComboBoxTest, ShowsTheCurrentValueBeforeAndAfterTheListIsRead)
{
    const auto listRow = list.bookmark();
    // Before any popup the box shows the matching row's text without filling its items.
    EXPECT_EQ(box.currentText(), "ART1  R1");
    rows.next();
    EXPECT_EQ(box.currentText(), "BIO1  R2");
    EXPECT_EQ(list.bookmark(), listRow);

    // Opening the popup fills the three items, and the current index is set to the row whose key
    // matches.
    box.showPopup();
    box.hidePopup();
    ASSERT_EQ(box.count(), 3);
    EXPECT_EQ(box.currentIndex(), 1);
    EXPECT_EQ(box.currentText(), "BIO1  R2");
    rows.next();
    EXPECT_EQ(box.currentText(), "CHE1  R3");
    EXPECT_EQ(list.bookmark(), listRow);
}

TEST_F(DataLookupComboBoxTest, AChosenItemWritesItsKeyAndAValueOutsideTheListShowsNothing)
{
    box.showPopup();
    box.hidePopup();
    // Choosing item 2 writes CHE1 into the linked field; cancel undoes that edit.
    emit box.activated(2);
    EXPECT_EQ(rows.fieldByName("Class").asString(), "CHE1");
    rows.cancel();

    box.refill();
    rows.edit();
    // A key that is in no list row leaves no current item and empty text, and cancel brings back
    // ART1's text.
    rows.fieldByName("Class").setValue("ZZZ9");
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.currentText(), QString());
    rows.cancel();
    EXPECT_EQ(box.currentText(), "ART1  R1");
}

} // namespace
