/*
 * Tests the student search dialog TfrmFind and the Find and Find Next commands on the WeekFixture
 * data. The parameterised test fills the class and classification boxes, presses Find and reads
 * the matches left in DM->qryFind. When nobody matches, it expects the no-more message and a
 * dialog that was not accepted. The command test answers the modal dialog through ModalScript. It
 * then follows the schedule filter from one match to the next until the query runs out.
 */
#include "mainwindow/fFind.h"

#include "CaseName.h"
#include "ModalScript.h"
#include "WeekFixture.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

using FindStudentTest = WeekFixture;

struct SearchCase
{
    const char *name;
    const char *cls;
    const char *classification;
    QStringList found; // in the order of the query; empty: nobody matches
};

void PrintTo(const SearchCase &c, std::ostream *out)
{
    *out << c.name;
}

class FindStudentSearch : public FindStudentTest, public testing::WithParamInterface<SearchCase>
{
};

TEST_P(FindStudentSearch, LeavesTheMatchesInTheFindQuery)
{
    const SearchCase &c = GetParam();
    TfrmFind dialog;
    dialog.edtClass->setText(QString::fromUtf8(c.cls));
    dialog.edtClassification->setText(QString::fromUtf8(c.classification));
    dialog.btnFindClick();
    if (c.found.isEmpty()) {
        EXPECT_EQ(dialogs->texts(), QStringList {"No more Students match search criteria."});
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        return;
    }
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    QStringList found;
    // After an accepted Find, qryFind is positioned at its first match, so reading to eof gives
    // every match in query order.
    for (db::Query &q = DM->qryFind; !q.eof(); q.next())
        found << q.field(0).asString();
    EXPECT_EQ(found, c.found);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindStudentSearch,
    testing::Values(
        SearchCase {"both boxes empty: every student", "", "", {"S1", "S2", "S3"}},
        SearchCase {"any part of a class name", "1", "", {"S1", "S2"}},
        SearchCase {"two matching classes find a student twice", "%", "", {"S1", "S1", "S2", "S3"}},
        SearchCase {"a double quote in the class", "t \"B", "", {"S1"}},
        SearchCase {"a single quote matches literally", "", "O'Neil", {"S3"}},
        SearchCase {"class and classification together", "C", "Senior", {"S1"}},
        SearchCase {"nobody", "C1", "Junior's", {}}),
    testing_support::CaseName());

TEST_F(FindStudentTest, FindShowsTheFirstMatchAndFindNextStepsToTheEnd)
{
    // A room chosen before: the status bar names the student shown instead.
    ScheduleFilter->RoomFilter = QStringLiteral("R107");
    ModalScript script;
    script.then([](QDialog &d) {
        auto &dialog = static_cast<TfrmFind &>(d);
        dialog.edtClass->setText(QStringLiteral("C1"));
        dialog.btnFind->click();
    });
    form->RunCommand(form->FindStudent1);
    EXPECT_TRUE(script.done());
    // The filter names the first match even though a room was chosen before.
    EXPECT_EQ(ScheduleFilter->Filter, "[StudentID] = 'S1'");
    QStringList shown = plannerClasses();
    shown.sort();
    EXPECT_EQ(shown, QStringList({"Art \"B\"", "C1", "C1"}));

    form->RunCommand(form->FindNext1);
    EXPECT_EQ(ScheduleFilter->Filter, "[StudentID] = 'S2'");
    // The status bar names the student now shown, not the earlier room.
    EXPECT_EQ(form->StatusPanel(0), "Student: S2 ");
    EXPECT_TRUE(dialogs->texts().isEmpty());
    form->RunCommand(form->FindNext1);
    // Past the last match the message appears, and the filter stays on S2.
    EXPECT_EQ(dialogs->texts(), QStringList {"No more Students match search criteria."});
    EXPECT_EQ(ScheduleFilter->Filter, "[StudentID] = 'S2'");
}

} // namespace
