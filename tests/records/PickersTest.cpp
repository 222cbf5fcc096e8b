/*
 * Tests the list pickers behind SelectDays, SelectClassTypes and the PreReqs button by playing the
 * user from a zero-delay timer. Each test queues that timer with WhenShown before making the
 * blocking call. The timer fires inside the modal dialog's own event loop, finds the dialog as the
 * active modal widget, records what it preselected, and picks items before accepting or rejecting.
 */
#include "DataManagerFixture.h"

#include "engine/DataMod.h"
#include "records/fDaySelect.h"
#include "records/fSelector.h"

#include <QApplication>
#include <QListWidget>
#include <QTimer>

#include <functional>

namespace {

// Plays the user at the next picker: selects the named items (others as they were) and answers.
void WhenShown(std::function<void(ListPickerDialog &)> act)
{
    // The function is copied into the timer, so it outlives WhenShown; a failing ASSERT_NE ends
    // only this lambda.
    QTimer::singleShot(0, [act] {
        auto *dialog = qobject_cast<ListPickerDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

void Pick(ListPickerDialog &dialog, const QStringList &add, bool ok)
{
    // Items are only ever selected, never cleared, so preselected items stay selected.
    for (int i = 0; i < dialog.List->count(); ++i)
        if (add.contains(dialog.List->item(i)->text()))
            dialog.List->item(i)->setSelected(true);
    ok ? dialog.accept() : dialog.reject();
}

QStringList Preselected(ListPickerDialog &dialog)
{
    return dialog.SelectedItems();
}

TEST_F(DataManagerTest, SelectDaysPreselectsByTextAndReturnsListOrder)
{
    struct Case
    {
        const char *current;
        QStringList preselected;
        QStringList add;
        bool ok;
        const char *result;
    };
    // Monday preselects Mo, and Fr,Su comes back in list order as Su,Fr. The unknown Xy survives
    // only in the cancelled case, because cancelling returns the input unchanged.
    const Case cases[] = {
        {"Mo,We", {"Mo", "We"}, {"Fr"}, true, "Mo,We,Fr"},
        {"Monday", {"Mo"}, {}, true, "Mo"},
        {"Fr,Su", {"Su", "Fr"}, {}, true, "Su,Fr"},
        {"Xy,Mo", {"Mo"}, {"Tu"}, false, "Xy,Mo"},
        {"", {}, {}, true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.current);
        QStringList seen;
        WhenShown([&](ListPickerDialog &d) {
            seen = Preselected(d);
            Pick(d, c.add, c.ok);
        });
        EXPECT_EQ(SelectDays(QString::fromLatin1(c.current)), QLatin1String(c.result));
        EXPECT_EQ(seen, c.preselected);
    }
}

TEST_F(DataManagerTest, SelectClassTypesMatchesTrimmedFieldsAndKeepsTableOrder)
{
    QStringList seen;
    WhenShown([&](ListPickerDialog &d) {
        // frmSelector points at the open picker while it is shown and is null once
        // SelectClassTypes returns.
        EXPECT_EQ(frmSelector, &d);
        seen = Preselected(d);
        Pick(d, {}, true);
    });
    // ClassTypes in table order: Art, Math, Music.
    EXPECT_EQ(SelectClassTypes(QStringLiteral(" Music , Gone,Art")), QStringLiteral("Art,Music"));
    EXPECT_EQ(seen, (QStringList {"Art", "Music"}));
    EXPECT_EQ(frmSelector, nullptr);

    WhenShown([](ListPickerDialog &d) { Pick(d, {"Math"}, false); });
    // A cancelled picker returns the input as given, Gone included.
    EXPECT_EQ(SelectClassTypes(QStringLiteral("Gone")), QStringLiteral("Gone"));
}

TEST_F(DataManagerTest, ThePreReqsButtonWritesThePickedTypesIntoTheRecord)
{
    TfrmTables &f = openForm();
    f.PageControl1->setCurrentWidget(f.EditTab(TfrmTables::vClassTypes));
    db::DataSet &types = *f.NavigatorDataSet();
    ASSERT_TRUE(types.locate(QStringLiteral("ClassType"), {QStringLiteral("Music")}));
    WhenShown([](ListPickerDialog &d) { Pick(d, {"Art", "Math"}, true); });
    f.btnPreReqsClick();
    // The click leaves the dataset in Browse on the Music record, and the stored row holds
    // Art,Math.
    EXPECT_EQ(types.state(), db::DataSetState::Browse);
    EXPECT_EQ(types.fieldByName(QStringLiteral("ClassType")).asString(), QStringLiteral("Music"));
    EXPECT_EQ(folder.rowsOf(QStringLiteral("ClassTypes"), QStringLiteral("ClassType")).last(),
              QStringLiteral("Music|Music|Art,Math|||"));
}

} // namespace
