/*
 * Exercises the form's Find and Replace dialogs on the Students detail grid. SetUp adds S3, S4 and
 * S5 to the existing students, shows the Students view, points the grid's search at the Name field
 * and clears the dialog log. Each test therefore starts on S1 with no messages. The find helper
 * fills the Find dialog and runs FindDialog1Find. Results are read from the grid's current
 * StudentID and from the texts folder.dialogs recorded.
 */
#include "DataManagerFixture.h"

#include "engine/DataMod.h"
#include "platform/widgets/FindDialog.h"

namespace {

const QString kNoMatches = QStringLiteral("No matches found");

// The Students view on the Name column with the names of the cases.
class FindReplace : public DataManagerTest
{
protected:
    void SetUp() override
    {
        DataManagerTest::SetUp();
        folder.dm().tblStudents.open();
        folder.dm().tblStudents.appendRecord({"S3", "SMITHSON"});
        folder.dm().tblStudents.appendRecord({"S4", "Joann and ann"});
        folder.dm().tblStudents.appendRecord({"S5", "O'Neil"});
        showView(TfrmTables::vStudents);
        // setSelectedField takes a field index; Name is the field these tests search.
        form->DBGrid1->setSelectedField(name());
        folder.dialogs->clear();
    }

    int name() { return folder.dm().tblStudents.fieldIndex(QStringLiteral("Name")); }
    QString current()
    {
        return form->GridDataSet()->fieldByName(QStringLiteral("StudentID")).asString();
    }

    void find(const QString &text, bool matchCase, bool down = true)
    {
        form->FindDialog1->setFindText(text);
        form->FindDialog1->setMatchCase(matchCase);
        form->FindDialog1->setDown(down);
        form->FindDialog1Find();
    }
};

TEST_F(FindReplace, FindComparesCaseOnlyWhenToldAndStepsOnAfterAHit)
{
    struct Case
    {
        const char *text;
        bool matchCase;
        const char *found; // empty: "No matches found" and back where the search began
    };
    // "smith" without case finds S1 itself, so a search begun by Find1Click includes the current
    // record. With case only S3's upper-case name matches, and an empty text or "zzz" finds
    // nothing.
    const Case cases[] = {
        {"smith", false, "S1"}, {"SMITH", true, "S3"}, {"smith", true, ""},
        {"", false, ""},        {"zzz", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        form->Find1Click();
        folder.dialogs->clear();
        find(QString::fromLatin1(c.text), c.matchCase);
        if (*c.found) {
            EXPECT_EQ(current(), QLatin1String(c.found));
            EXPECT_TRUE(folder.dialogs->texts().isEmpty());
        } else {
            EXPECT_EQ(folder.dialogs->texts(), QStringList {kNoMatches});
            EXPECT_EQ(current(), QStringLiteral("S1"));
        }
    }

    form->Find1Click();
    find(QStringLiteral("SMITHSON"), false);
    // The second search for the same text starts past the hit on S1 and reaches S3; searching up
    // from S3 goes back to S1.
    EXPECT_EQ(current(), QStringLiteral("S1"));
    find(QStringLiteral("SMITHSON"), false);
    EXPECT_EQ(current(), QStringLiteral("S3"));
    find(QStringLiteral("SMITHSON"), false, false);
    EXPECT_EQ(current(), QStringLiteral("S1"));
}

TEST_F(FindReplace, SearchingUpwardFromTheFirstRecordFindsNothingAtOnce)
{
    form->Find1Click();
    // Upward from S1, the first record, there is nothing to search, so it fails at once even
    // though later names contain "ann"; the search does not wrap.
    find(QStringLiteral("Ann"), false, false);
    EXPECT_EQ(folder.dialogs->texts(), QStringList {kNoMatches});
    EXPECT_EQ(current(), QStringLiteral("S1"));
}

TEST_F(FindReplace, ReplaceChangesOneOccurrenceAtATimeStayingOnTheRecord)
{
    form->Replace1Click();
    form->ReplaceDialog1->setFindText(QStringLiteral("ANN"));
    form->ReplaceDialog1->setReplaceText(QStringLiteral("Jo"));
    // From Bob on, so the first hit is S4's first "ann" (inside "Joann").
    form->GridDataSet()->locate(QStringLiteral("StudentID"), {QStringLiteral("S2")});
    // Each Replace changes one occurrence, with "ANN" matching lower case here. The first turns
    // Joann into JoJo on S4 and the second changes the lone "ann".
    form->ReplaceDialog1Replace();
    EXPECT_EQ(current(), QStringLiteral("S4"));
    form->ReplaceDialog1Replace();
    EXPECT_EQ(folder.rowsOf(QStringLiteral("Students"), QStringLiteral("StudentID"))
                  .filter(QStringLiteral("S4|"))
                  .value(0)
                  .section(QLatin1Char('|'), 1, 1),
              QStringLiteral("JoJo and Jo"));
    EXPECT_TRUE(folder.dialogs->texts().isEmpty());
    // With no occurrence left, a third Replace reports no match and the current record stays S4.
    form->ReplaceDialog1Replace();
    EXPECT_EQ(folder.dialogs->texts(), QStringList {kNoMatches});
    EXPECT_EQ(current(), QStringLiteral("S4"));
}

TEST_F(FindReplace, ReplaceAllTakesQuotesAsTextAndReportsWhenNothingChanged)
{
    form->Replace1Click();
    folder.dialogs->clear();
    // The apostrophe is matched and written as an ordinary character, so S5's name becomes Mc'Neil
    // and no message is shown.
    form->ReplaceDialog1->setFindText(QStringLiteral("O'N"));
    form->ReplaceDialog1->setReplaceText(QStringLiteral("Mc'N"));
    form->ReplaceDialog1ReplaceAll();
    EXPECT_TRUE(folder.dialogs->texts().isEmpty());
    form->ReplaceDialog1->setFindText(QStringLiteral("nobody"));
    // A Replace All that changes nothing reports "No matches found".
    form->ReplaceDialog1ReplaceAll();
    EXPECT_EQ(folder.dialogs->texts(), QStringList {kNoMatches});
    QStringList names;
    for (const QString &row :
         folder.rowsOf(QStringLiteral("Students"), QStringLiteral("StudentID")))
        names << row.section(QLatin1Char('|'), 1, 1);
    // Names in StudentID order show that only S5 changed.
    EXPECT_EQ(names, (QStringList {"Ann Smithson", "Bob", "SMITHSON", "Joann and ann", "Mc'Neil"}));
}

TEST_F(FindReplace, FindAndReplaceRunOnlyInTheDetailView)
{
    // From an edit tab both commands refuse with the detail-only text, once each, and the Find
    // dialog stays hidden.
    form->PageControl1->setCurrentWidget(form->EditTab(TfrmTables::vStudents));
    form->Find1Click();
    form->Replace1Click();
    EXPECT_EQ(
        folder.dialogs->texts(),
        QStringList(2, QStringLiteral("This operation can only be performed in detail view.")));
    EXPECT_FALSE(form->FindDialog1->isVisible());
}

} // namespace
