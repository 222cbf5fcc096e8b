/*
 * Checks that automatic enrolment never proposes or stores a section that overlaps a class the
 * student already keeps, both in the class-selection dialog and in the bulk command that reads a
 * CSV of student lines. Each ClashCase feeds both tests: wanted lists class types, offered is the
 * exact candidate list the schedule dialog must show, and its first entry is what ends up enrolled
 * next to ALG1-9A. The fixture builds the tables before openProgram. TearDown clears the global
 * frmSelectClass before closeProgram, because the first test points it at a dialog on its own
 * stack.
 */
#include "mainwindow/fMain.h"
#include "mainwindow/fSelClass.h"
#include "mainwindow/fSelectSched.h"

#include "engine/DataMod.h"
#include "foundation/Config.h"
#include "platform/db/Query.h"
#include "platform/widgets/CompletingComboBox.h"

#include "CaseName.h"
#include "MainWindowFixture.h"
#include "ModalScript.h"

#include <QListWidget>
#include <QPushButton>

namespace {

// An empty offered means no combination fits, and both tests then expect S1 to keep only ALG1-9A.
struct ClashCase
{
    const char *name;
    QStringList wanted;
    QStringList offered; // the candidate lines of the dialog, in their order
    const char *bulkMessage; // the bulk run's message for the one line "S1,<wanted>"
};

// Lets googletest name a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const ClashCase &c, std::ostream *out)
{
    *out << c.name;
}

// S1 keeps ALG1-9A, every weekday 08:55-09:45 of term T1. ART-12B (Mo, We, Fr at 08:55) and
// PE-10B (Tu 09:30) clash with it; ART-12C starts when it ends, PE-10A ends when it starts, and
// ART-S1 is in another term. GYM has only a clashing section.
class EnrolmentClash : public MainWindowFixture, public testing::WithParamInterface<ClashCase>
{
protected:
    void SetUp() override
    {
        loadSettings();
        AppConfig->DaysOfWeek = QStringLiteral("Mo,Tu,We,Th,Fr");
        AppConfig->IsAdmin = true;
        // Worked overlaps against ALG1-9A (08:55-09:45): PE-10B on Tuesday runs 09:30-10:20, so
        // they share 09:30-09:45, and GYM-1 (09:00-09:30) lies wholly inside it. ART-12C starts at
        // 09:45 and PE-10A ends at 08:55, so times that only touch count as no clash.
        createTables(R"(
INSERT INTO ClassTimes (StartTime, EndTime, Day, Description, Break) VALUES
  ('08:00', '08:55', '', '', 0), ('08:55', '09:45', '', '', 0);
INSERT INTO ClassTypes (ClassType, Description, PreReqs) VALUES
  ('ALG', '', ''), ('ART', '', ''), ('PE', '', ''), ('GYM', '', '');
INSERT INTO Classes (Class, ClassType, Term, Days, StartTime, EndTime, Capacity) VALUES
  ('ALG1-9A', 'ALG', 'T1', 'Mo,Tu,We,Th,Fr', '08:55', '09:45', 30),
  ('ART-12B', 'ART', 'T1', 'Mo,We,Fr', '08:55', '09:45', 30),
  ('ART-12C', 'ART', 'T1', 'Mo,We,Fr', '09:45', '10:35', 30),
  ('ART-S1', 'ART', 'T2', 'Mo', '08:55', '09:45', 30),
  ('PE-10A', 'PE', 'T1', 'Tu', '08:00', '08:55', 30),
  ('PE-10B', 'PE', 'T1', 'Tu', '09:30', '10:20', 30),
  ('GYM-1', 'GYM', 'T1', 'Fr', '09:00', '09:30', 30);
INSERT INTO Students (StudentID, Name) VALUES ('S1', 'Ann');
INSERT INTO StudentClasses (StudentID, Class) VALUES ('S1', 'ALG1-9A');
)");
        openProgram();
    }
    void TearDown() override
    {
        frmSelectClass = nullptr;
        closeProgram();
    }

    // Sorted by Class, so the comparison with the sorted expected list does not depend on
    // insertion order.
    QStringList enrolled()
    {
        db::Query q(DM->DB);
        q.setSql(QStringLiteral("SELECT Class FROM StudentClasses WHERE StudentID = 'S1' "
                                "ORDER BY Class"));
        q.open();
        QStringList classes;
        for (q.first(); !q.eof(); q.next())
            classes << q.field(0).asString();
        return classes;
    }
};

TEST_P(EnrolmentClash, TheAutoScheduleDialogOffersNoCombinationThatClashesWithAKeptClass)
{
    const ClashCase &c = GetParam();
    TfrmSelectClass dialog;
    dialog.AutoMode = true;
    // frmSelectClass points at the local dialog only for this test; TearDown resets it.
    frmSelectClass = &dialog;
    dialog.cboStudent->setEditText(QStringLiteral("S1"));
    dialog.lboxEnroll->addItems(c.wanted);
    QStringList offered;
    ModalScript script;
    // The modal chooser is answered only when candidates are expected; with none, btnOKClick must
    // show the not-available message instead.
    if (!c.offered.isEmpty())
        script.then([&](QDialog &d) {
            auto &sched = static_cast<TfrmSelectSched &>(d);
            for (int i = 0; i < sched.ListBox1->count(); ++i)
                offered << sched.ListBox1->item(i)->text();
            // Choosing the first line makes its sections the enrolled ones, which the expectation
            // below rebuilds from c.offered.value(0).
            sched.ListBox1->item(0)->setSelected(true);
            sched.btnOK->click();
        });
    dialog.btnOKClick();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(offered, c.offered);
    EXPECT_EQ(dialogs->texts(),
              c.offered.isEmpty() ? QStringList {"A schedule with these Classes is not available."}
                                  : QStringList {});
    // "ART-12C\tPE-10A" splits into ART-12C and PE-10A; with ALG1-9A added and sorted, that gives
    // ALG1-9A, ART-12C, PE-10A. With no candidate, value(0) is an empty string, and SkipEmptyParts
    // leaves only ALG1-9A.
    QStringList expected = c.offered.value(0).split('\t', Qt::SkipEmptyParts);
    expected << "ALG1-9A";
    expected.sort();
    EXPECT_EQ(enrolled(), expected);
}

TEST_P(EnrolmentClash, BulkEnrolmentTakesTheFirstCombinationThatFitsTheKeptClasses)
{
    const ClashCase &c = GetParam();
    const QString file = root.filePath(QStringLiteral("wanted.csv"));
    // For the "art and PE" case this writes "S1,ART,PE\r\n"; the bulk run must take the same first
    // candidate the dialog lists first.
    writeFile(file, "S1," + c.wanted.join(',').toUtf8() + "\r\n");
    // The path is queued as the answer to the command's file prompt.
    dialogs->answerPath(file);
    form->RunCommand(form->AutoScheduleAllStudents1);
    EXPECT_EQ(dialogs->texts(), QStringList {QString::fromUtf8(c.bulkMessage)});
    QStringList expected = c.offered.value(0).split('\t', Qt::SkipEmptyParts);
    expected << "ALG1-9A";
    expected.sort();
    EXPECT_EQ(enrolled(), expected);
}

// "art and PE" and "PE and art" show that each candidate line follows the order of the wanted
// types. The last case shows that a single type with no fitting section blocks the whole line,
// even though ART alone would fit.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnrolmentClash,
    testing::Values(ClashCase {"art", {"ART"}, {"ART-12C", "ART-S1"}, "Students enrolled: 1"},
                    ClashCase {"art and PE",
                               {"ART", "PE"},
                               {"ART-12C\tPE-10A", "ART-S1\tPE-10A"},
                               "Students enrolled: 1"},
                    ClashCase {"PE and art",
                               {"PE", "ART"},
                               {"PE-10A\tART-12C", "PE-10A\tART-S1"},
                               "Students enrolled: 1"},
                    ClashCase {"only a clashing section",
                               {"GYM"},
                               {},
                               "Students enrolled: 0\nNot every line of the file was enrolled:\n"
                               "Line 1: no schedule without conflicts is available"},
                    ClashCase {"art with only a clashing section",
                               {"ART", "GYM"},
                               {},
                               "Students enrolled: 0\nNot every line of the file was enrolled:\n"
                               "Line 1: no schedule without conflicts is available"}),
    testing_support::CaseName());

} // namespace
