#include "DataManagerFixture.h"

#include "engine/DataMod.h"

#include <QButtonGroup>
#include <QLabel>
#include <QTabWidget>

namespace {

TEST_F(DataManagerTest, OpensOnTheClassesTabAndTheFirstDetailVisitShowsAccountsReceivable)
{
    TfrmTables &f = openForm();
    EXPECT_EQ(f.PageControl1->currentWidget(), f.EditTab(TfrmTables::vClasses));
    EXPECT_EQ(f.ViewIndex(), TfrmTables::vAccountsReceivable);
    EXPECT_EQ(f.NavigatorDataSet(), &folder.dm().tblClasses);
    EXPECT_FALSE(f.Find1->isEnabled());
    EXPECT_TRUE(f.InsertRecord1->isEnabled());

    f.PageControl1->setCurrentWidget(f.tabDetail);
    EXPECT_EQ(f.GridDataSet(), &folder.dm().tblAccountsReceivable);
    EXPECT_EQ(f.NavigatorDataSet(), &folder.dm().tblAccountsReceivable);
    EXPECT_TRUE(f.Find1->isEnabled());
}

} // namespace
