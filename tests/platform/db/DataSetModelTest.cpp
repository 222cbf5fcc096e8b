/*
 * Checks a model over an open table of 600 classes: it hands rows out a page at a time until
 * fetched in full, writes an edit through to the table, re-sorts only by an indexed field, and
 * shows a row removed on the table.
 */
#include "db/DbFixture.h"

#include "platform/ui/DataSetModel.h"

namespace {

using dbtest::DbFixture;
using DataSetModelTest = DbFixture;

TEST_F(DataSetModelTest, PagesEditsAndSortsATable)
{
    db::createTable(db, classesDef());
    db::Table table(db, "Classes");
    table.open();
    db.startTransaction();
    for (int i = 0; i < 600; ++i)
        table.appendRecord({QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0')), "R", 600 - i});
    db.commit();
    table.first();

    ui::DataSetModel model(&table);
    EXPECT_EQ(model.columnCount(), 7);
    EXPECT_EQ(model.rowCount(), ui::DataSetModel::kPageRows); // not all 600 at once
    while (model.canFetchMore({}))
        model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 600);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "K000");

    ASSERT_TRUE(model.setData(model.index(1, 1), "Lab"));
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), "Lab");
    ASSERT_TRUE(table.findKey({"K001"}));
    EXPECT_EQ(table.fieldByName("Room").asString(), "Lab");
    EXPECT_TRUE(model.flags(model.index(0, 5)) & Qt::ItemIsUserCheckable);

    model.sort(2); // Capacity has an index
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "K599");
    model.sort(3); // StartTime has none: the order stays
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "K599");

    table.setIndexName(QString());
    table.findKey({"K000"});
    table.remove();
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "K001");
}

} // namespace
