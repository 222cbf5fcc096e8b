/*
 * Exercises the class-selection dialog TfrmSelectClass in both modes. In manual mode, sections
 * move between an enrolled list and an available list. In automatic mode, class types are chosen
 * and TfrmSelectSched offers tab-separated combinations of sections. It also tests the bulk
 * auto-schedule command that reads a CSV of student lines. Each test opens a dialog through
 * openSelector on the fixture's small timetable and checks the StudentClasses rows through
 * enrolled. Tests whose schedule chooser enrols point the global frmSelectClass at their selector,
 * and TearDown resets it before closeProgram. Messages are collected by the fixture's dialogs
 * object, and mail goes to a local SMTP sink.
 */
#include "mainwindow/fMain.h"
#include "mainwindow/fSelClass.h"
#include "mainwindow/fSelectSched.h"

#include "engine/DataMod.h"
#include "engine/Tables.h"
#include "engine/fStatusDialog.h"
#include "foundation/Config.h"
#include "foundation/Security.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/widgets/CompletingComboBox.h"

#include "MainWindowFixture.h"
#include "ModalScript.h"
#include "SmtpSink.h"
#include "TestFiles.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Returns the texts in list order, so the tests check order as well as content.
QStringList itemsOf(const QListWidget &list)
{
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items << list.item(i)->text();
    return items;
}

// Sets the selection to exactly the matching items and deselects every other item, so an earlier
// selection does not carry over into the next move.
void select(QListWidget &list, const QStringList &texts)
{
    for (int i = 0; i < list.count(); ++i)
        list.item(i)->setSelected(texts.contains(list.item(i)->text()));
}

// Two class types of two sections each, all in term T1: M1 (Mo 08:00) clashes with A1 (Mo 08:00);
// M2 is on Tuesday, A2 on Wednesday; P1 is protected. S1 is enrolled in M1 and A2.
class EnrolmentTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        loadSettings();
        AppConfig->DaysOfWeek = QStringLiteral("Mo,Tu,We,Th,Fr");
        AppConfig->ScheduleScript = QStringLiteral("%Class%");
        AppConfig->IsAdmin = true;
        // Worked clash: M1 and A1 both run Mo 08:00-08:50, so while S1 holds M1, A1 is not offered
        // to S1. P1's Security value 'A' is what makes it protected for the ordinary-user case.
        createTables(R"(
INSERT INTO ClassTimes (StartTime, EndTime, Day, Description, Break) VALUES
  ('08:00', '08:50', '', '', 0), ('08:50', '09:40', '', '', 0);
INSERT INTO ClassTypes (ClassType, Description, PreReqs) VALUES ('MATH', '', ''), ('ART', '', '');
INSERT INTO Classes (Class, Description, ClassType, Term, Days, StartTime, EndTime, Capacity, Email, Security) VALUES
  ('M1', 'M1', 'MATH', 'T1', 'Mo', '08:00', '08:50', 5, 'm1@school.test', ''),
  ('M2', 'M2', 'MATH', 'T1', 'Tu', '08:00', '08:50', 5, '', ''),
  ('A1', 'A1', 'ART', 'T1', 'Mo', '08:00', '08:50', 5, '', ''),
  ('A2', 'A2', 'ART', 'T1', 'We', '08:50', '09:40', 5, 'a2@school.test', ''),
  ('P1', 'P1', 'ART', 'T1', 'Fr', '08:00', '08:50', 5, '', 'A');
INSERT INTO Students (StudentID, Name) VALUES ('S1', 'Ann'), ('S2', 'Bo'), ('S3', 'Cy');
INSERT INTO StudentClasses (StudentID, Class) VALUES ('S1', 'M1'), ('S1', 'A2');
)");
        openProgram();
    }
    void TearDown() override
    {
        frmSelectClass = nullptr;
        closeProgram();
    }

    // The mode is set before the student is entered; the tests read the filled lists right after
    // this returns.
    std::unique_ptr<TfrmSelectClass> openSelector(const QString &student, bool autoMode)
    {
        auto dialog = std::make_unique<TfrmSelectClass>();
        dialog->AutoMode = autoMode;
        dialog->cboStudent->setEditText(student);
        return dialog;
    }
    // Sorted like the expected lists; an ID with no rows gives an empty list.
    QStringList enrolled(const QString &student)
    {
        db::Query q(DM->DB);
        q.setSql(QStringLiteral("SELECT Class FROM StudentClasses WHERE StudentID = '%1' "
                                "ORDER BY Class")
                     .arg(student));
        q.open();
        QStringList classes;
        for (q.first(); !q.eof(); q.next())
            classes << q.field(0).asString();
        return classes;
    }
};

TEST_F(EnrolmentTest, ManualModeListsEnrolledAndAvailableSections)
{
    auto dialog = openSelector(QStringLiteral("S1"), false);
    // The enrolled list is sorted by class: A2 comes before M1, although M1 was inserted first.
    EXPECT_EQ(itemsOf(*dialog->lboxEnroll), QStringList({"A2", "M1"}));
    // A1 clashes with M1; P1 is protected but the user is an administrator.
    EXPECT_EQ(itemsOf(*dialog->lboxAvail), QStringList({"M2", "P1"}));
}

TEST_F(EnrolmentTest, ADropMovesTheDraggedItemAndRebuildsTheRightList)
{
    auto manual = openSelector(QStringLiteral("S1"), false);
    // DragIndex is the source row. Dropping row 1 inside lboxEnroll at row 0 reorders A2, M1 into
    // M1, A2.
    manual->DragIndex = 1;
    manual->lboxEnrollDragDrop(manual->lboxEnroll, manual->lboxEnroll, 0);
    EXPECT_EQ(itemsOf(*manual->lboxEnroll), QStringList({"M1", "A2"}));
    manual->DragIndex = 0;
    // Row 0 (M1) dragged onto lboxAvail leaves the enrolled list and rebuilds the available one.
    manual->lboxEnrollDragDrop(manual->lboxEnroll, manual->lboxAvail, 0);
    EXPECT_EQ(itemsOf(*manual->lboxEnroll), QStringList {"A2"});
    // Without M1, A1 no longer clashes; the dropped M1 is offered again by the rebuild.
    EXPECT_EQ(itemsOf(*manual->lboxAvail), QStringList({"A1", "M1", "M2", "P1"}));

    auto automatic = openSelector(QStringLiteral("S2"), true);
    automatic->DragIndex = 0;
    // In automatic mode the lists hold class types. Dropping ART into the enrolled list leaves the
    // available list still holding both types.
    automatic->lboxEnrollDragDrop(automatic->lboxAvail, automatic->lboxEnroll, 0);
    EXPECT_EQ(itemsOf(*automatic->lboxEnroll), QStringList {"ART"});
    EXPECT_EQ(itemsOf(*automatic->lboxAvail), QStringList({"ART", "MATH"}));
}

TEST_F(EnrolmentTest, ManualSaveReplacesTheRowsAndNotifiesTheDroppedClassOnly)
{
    testing_support::SmtpSink sink;
    // A port of 0 means the sink did not start; its error text is then shown.
    ASSERT_NE(sink.port(), 0) << sink.errors().toStdString();
    TMail &mail = *AppConfig->Mail;
    // M2 has no Email and A2 stays enrolled, so the single expected mail goes to the address of
    // the dropped M1.
    mail.NotifyOnDrop = true;
    mail.HostAddress = sink.host();
    mail.DefaultFromEMailAddress = QStringLiteral("office@school.test");

    auto dialog = openSelector(QStringLiteral("S1"), false);
    select(*dialog->lboxEnroll, {"M1"});
    dialog->MoveRight(false);
    select(*dialog->lboxAvail, {"M2"});
    dialog->MoveLeft(false);
    dialog->btnOKClick();

    // No message at all means the save went through without a prompt or an error.
    EXPECT_EQ(dialogs->texts(), QStringList());
    EXPECT_EQ(enrolled("S1"), QStringList({"A2", "M2"}));
    const QList<QJsonObject> mails = sink.received();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(testing_support::sortedStrings(mails[0]["rcpt_tos"]), QStringList {"m1@school.test"});
    const QJsonObject headers = mails[0]["headers"].toObject();
    EXPECT_EQ(headers["Subject"].toString(), "S1 has dropped M1.");
    EXPECT_TRUE(
        mails[0]["body"].toString().contains("Just a reminder not that S1 has dropped M1."));
}

TEST_F(EnrolmentTest, ManualSaveWritesNothingOnAConflictOrAFailureOrAProtectedClass)
{
    struct Case
    {
        const char *name;
        QStringList classes;
        bool ordinaryUser;
        QString message;
    };
    // Every case must leave S1's rows as they were (A2, M1) and keep the user's edited list in the
    // dialog, so a failed save changes nothing stored.
    const std::vector<Case> cases {
        {"conflict", {"M1", "A2", "A1"}, false, "M1 conflicts with A1"},
        // The second row fails after the delete and the first append.
        {"failure", {"M2", "P1", "A2"}, false, "disk is full"},
        {"protected",
         {"M1", "A2", "P1"},
         true,
         "Only Administrators may edit class enrollment. P1"},
    };
    // The trigger fires only when P1 is inserted for S1 while S1 has exactly one row, that is,
    // after the save has deleted S1's rows and appended M2. In the protected case P1 would be the
    // third insert, when S1 already has two rows, so only the failure case hits it.
    DM->DB.execute(QStringLiteral(
        "CREATE TEMP TRIGGER failP1 BEFORE INSERT ON main.StudentClasses WHEN NEW.Class = 'P1' "
        "AND NEW.StudentID = 'S1' AND (SELECT COUNT(*) FROM main.StudentClasses "
        "WHERE StudentID = 'S1') = 1 BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Enabled security without IsAdmin makes the user ordinary, which the protected case needs
        // for the refusal naming P1.
        Secure->Enabled = c.ordinaryUser;
        AppConfig->IsAdmin = !c.ordinaryUser;
        // Cleared each round so the size check sees only this case's message.
        dialogs->clear();
        auto dialog = openSelector(QStringLiteral("S1"), false);
        // Filling the list directly avoids the clash filter of the available list, so the save
        // itself must catch the M1/A1 conflict.
        dialog->lboxEnroll->clear();
        dialog->lboxEnroll->addItems(c.classes);
        dialog->btnOKClick();
        ASSERT_EQ(dialogs->texts().size(), 1);
        EXPECT_TRUE(dialogs->texts()[0].contains(c.message)) << dialogs->texts()[0].toStdString();
        EXPECT_EQ(enrolled("S1"), QStringList({"A2", "M1"}));
        EXPECT_EQ(itemsOf(*dialog->lboxEnroll), c.classes);
    }
}

TEST_F(EnrolmentTest, AutomaticModeOffersTheCandidatesAndEnrolsTheChosenOne)
{
    auto dialog = openSelector(QStringLiteral("S2"), true);
    frmSelectClass = dialog.get();
    EXPECT_EQ(itemsOf(*dialog->lboxEnroll), QStringList());
    // S2 has no classes, so both types are available and nothing is enrolled.
    EXPECT_EQ(itemsOf(*dialog->lboxAvail), QStringList({"ART", "MATH"}));
    dialog->MoveLeft(true);
    QStringList offered;
    // Starts as WaitCursor so that a chooser that never runs fails the cursor check.
    Qt::CursorShape cursorWhileChoosing = Qt::WaitCursor;
    ModalScript script;
    script.then([&](QDialog &d) {
        const QCursor *shown = QGuiApplication::overrideCursor();
        // No override cursor while the chooser is up means the user sees the normal arrow, not a
        // busy cursor.
        cursorWhileChoosing = shown ? shown->shape() : Qt::ArrowCursor;
        auto &sched = static_cast<TfrmSelectSched &>(d);
        offered = itemsOf(*sched.ListBox1);
        const QList<QListWidgetItem *> found
            = sched.ListBox1->findItems(QStringLiteral("A2\tM2"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        found[0]->setSelected(true);
        sched.btnOK->click();
    });
    dialog->btnOKClick();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(cursorWhileChoosing, Qt::ArrowCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    offered.sort();
    // Three ART sections (A1, A2, P1) times two MATH sections (M1, M2) make 6 pairs. A1 with M1
    // clash on Monday 08:00, which leaves these 5. ART comes first in each line.
    EXPECT_EQ(offered, QStringList({"A1\tM2", "A2\tM1", "A2\tM2", "P1\tM1", "P1\tM2"}));
    EXPECT_EQ(enrolled("S2"), QStringList({"A2", "M2"}));
    // After enrolling, the student box and the available list are cleared.
    EXPECT_EQ(dialog->cboStudent->currentText(), QString());
    EXPECT_EQ(dialog->lboxAvail->count(), 0);
}

TEST_F(EnrolmentTest, TheEnrolmentCommandRefusesOrdinaryUsersOnlyWhenUsersAreReadOnly)
{
    Secure->Enabled = true;
    AppConfig->IsAdmin = false;
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly);
        AppConfig->UsersReadOnly = readOnly;
        dialogs->clear();
        bool opened = false;
        ModalScript script;
        // Only when users may edit does the command open frmSelectClass; the script rejects it so
        // the test does not block.
        if (!readOnly)
            script.then([&](QDialog &d) {
                opened = d.objectName() == "frmSelectClass";
                d.reject();
            });
        form->RunCommand(form->AddClasses1);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(opened, !readOnly);
        EXPECT_EQ(dialogs->texts(),
                  readOnly ? QStringList {"Only Administrators may edit class enrollment."}
                           : QStringList());
    }
}

TEST_F(EnrolmentTest, ACandidateThatCannotBeStoredIsNotEnrolledAtAll)
{
    auto selector = openSelector(QStringLiteral("S1"), true);
    frmSelectClass = selector.get();
    TfrmSelectSched sched;
    // S1 already has A2.
    sched.ListBox1->addItems({"M2\tP1", "A2\tM2"});
    sched.ListBox1->item(1)->setSelected(true);
    sched.btnOKClick();
    EXPECT_EQ(
        dialogs->texts(),
        QStringList {"The schedule could not be assigned; nothing of it was enrolled: A2, M2"});
    EXPECT_EQ(enrolled("S1"), QStringList({"A2", "M1"}));
}

// A candidate of five classes shows whole in the list.
TEST_F(EnrolmentTest, TheCandidateListIsWideEnoughForItsLines)
{
    auto selector = openSelector(QStringLiteral("S2"), true);
    frmSelectClass = selector.get();
    TfrmSelectSched sched;
    // Five long names: the visible width must reach what column 0 needs, so no candidate line is
    // clipped.
    sched.ListBox1->addItems({"ART-12C\tMATH-10A\tPE-10A\tMUSIC-9B\tDRAMA-11C", "A2\tM2"});
    sched.show();
    // Waits for exposure so that the widths compared below come from the shown layout.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sched));
    EXPECT_GE(sched.ListBox1->viewport()->width(), sched.ListBox1->sizeHintForColumn(0));
}

TEST_F(EnrolmentTest, AutomaticModeWithoutACandidateSaysSo)
{
    auto dialog = openSelector(QStringLiteral("S1"), true);
    frmSelectClass = dialog.get();
    // There is no DRAMA section or class type in this fixture, so no combination exists.
    dialog->lboxEnroll->addItems({"MATH", "DRAMA"});
    dialog->btnOKClick();
    EXPECT_EQ(dialogs->texts(), QStringList {"A schedule with these Classes is not available."});
}

TEST_F(EnrolmentTest, ThePreviewPrintsTheCandidatesWeek)
{
    auto selector = openSelector(QStringLiteral("S2"), true);
    frmSelectClass = selector.get();
    testing_support::installShippedReport(AppDir, QStringLiteral("Student schedule"));
    TfrmSelectSched sched;
    // Called by hand because the chooser is never shown here.
    sched.FormShow();
    const QString pdf = root.filePath(QStringLiteral("preview.pdf"));
    sched.PrepareCandidateReport(QStringLiteral("A2\tM2"));
    sched.frxReport1.exportTo(report::ExportFormat::Pdf, pdf);
    const QString printed = testing_support::pdfText(pdf);
    for (const char *expected : {"Student Schedule", "Mo", "We", "08:00", "A2", "M2"})
        EXPECT_TRUE(printed.contains(QLatin1String(expected))) << expected << "\n"
                                                               << printed.toStdString();
    // M1 is in no part of the candidate, so it must not appear on S2's preview.
    EXPECT_FALSE(printed.contains(QLatin1String("M1")));
    // The page's heading names the student whose week it is.
    const report::PreparedReport pages = sched.frxReport1.prepare();
    ASSERT_FALSE(pages.pages.empty());
    QStringList texts;
    for (const report::PageItem &item : pages.pages[0].items)
        texts << item.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("Student: S2  Bo"))) << texts.join('|').toStdString();
    db::Query rows(DM->DB);
    // SQLite evaluates Key = 'S2' to 1 or 0, so the sum counts S2's rows; equal counts mean every
    // prepared row belongs to S2.
    rows.setSql(QStringLiteral("SELECT COUNT(*), SUM(Key = 'S2') FROM Memory.Schedule"));
    rows.open();
    EXPECT_GT(rows.field(0).asInteger(), 0);
    EXPECT_EQ(rows.field(0).asInteger(), rows.field(1).asInteger());
}

// DRAMA has a section but no ClassTypes row: the combination search alone decides, so S3 gets
// it. MUSIC has neither, and an empty wanted type has no sections: no schedule, line reported.
// S3's MATH must not clash with the A1 of line 3, so it is M2; S1 has the first MATH and ART
// that fit already; NOSUCH is nobody.
TEST_F(EnrolmentTest, BulkEnrolmentEnrolsGoodLinesAndNamesTheOthers)
{
    DM->DB.execute(QStringLiteral(
        "INSERT INTO Classes (Class, Description, ClassType, Term, Days, StartTime, EndTime, "
        "Capacity, Email, Security) VALUES ('D1', 'D1', 'DRAMA', 'T1', 'Th', '08:00', '08:50', 5, "
        "'', '')"));
    const QString file = root.filePath(QStringLiteral("wanted.csv"));
    writeFile(file,
              "S2,MATH,ART\r\n"
              "S3,\"MATH\r\n"
              "S3,ART,DRAMA\r\n"
              ",MATH\r\n"
              "\r\n"
              "\"S3\",MATH\r\n"
              "S1,MATH,,ART\r\n"
              "S2,MUSIC\r\n"
              "S1,MATH\r\n"
              "S1,ART\r\n"
              "NOSUCH,ART\r\n");
    dialogs->answerPath(file);
    form->RunCommand(form->AutoScheduleAllStudents1);
    EXPECT_EQ(enrolled("S1"), QStringList({"A2", "M1"}));
    EXPECT_EQ(enrolled("S2"), QStringList({"A1", "M2"}));
    EXPECT_EQ(enrolled("S3"), QStringList({"A1", "D1", "M2"}));
    EXPECT_EQ(enrolled("NOSUCH"), QStringList());
    EXPECT_EQ(dialogs->texts(),
              QStringList {"Students enrolled: 2\n"
                           "Not every line of the file was enrolled:\n"
                           "Line 2: a double quote is not closed\n"
                           "Line 4: no student ID\n"
                           "Line 7: an empty class type has no sections, so no schedule\n"
                           "Line 8: no class has the class type MUSIC\n"
                           "Line 9: already enrolled in M1\n"
                           "Line 10: already enrolled in A2\n"
                           "Line 11: no student with ID NOSUCH"});
    // The run must not leave a transaction open after finishing.
    EXPECT_FALSE(DM->DB.inTransaction());
}

// Past twenty skipped lines the rest are counted, so the message stays readable.
TEST_F(EnrolmentTest, BulkEnrolmentListsTwentySkippedLinesAndCountsTheRest)
{
    QByteArray text = "S2,ART\r\n";
    for (int i = 0; i < 23; ++i)
        text += "NOSUCH" + QByteArray::number(i) + ",ART\r\n";
    const QString file = root.filePath(QStringLiteral("wanted.csv"));
    writeFile(file, text);
    dialogs->answerPath(file);
    form->RunCommand(form->AutoScheduleAllStudents1);
    ASSERT_EQ(dialogs->texts().size(), 1);
    const QStringList shown = dialogs->texts()[0].split('\n');
    ASSERT_EQ(shown.size(), 23);
    EXPECT_EQ(shown[0], "Students enrolled: 1");
    EXPECT_EQ(shown[2], "Line 2: no student with ID NOSUCH0");
    EXPECT_EQ(shown[21], "Line 21: no student with ID NOSUCH19");
    EXPECT_EQ(shown[22], "and 3 more.");
    EXPECT_EQ(enrolled("S2"), QStringList {"A1"});
}

// An error that ends the run leaves every student enrolled before it: here the look-up of the
// second line's student fails once S2 is enrolled.
TEST_F(EnrolmentTest, AnErrorInBulkEnrolmentKeepsTheStudentsEnrolledBeforeIt)
{
    DM->DB.execute(QStringLiteral(
        "CREATE TEMP VIEW Students AS SELECT StudentID FROM main.Students UNION ALL "
        "SELECT CASE WHEN StudentID = 'S2' THEN json(StudentID) END FROM main.StudentClasses"));
    const QString file = root.filePath(QStringLiteral("wanted.csv"));
    writeFile(file, "S2,ART\r\nS3,ART\r\n");
    dialogs->answerPath(file);
    EXPECT_ANY_THROW(form->RunCommand(form->AutoScheduleAllStudents1));
    // Dropped so that later queries read main.Students again.
    DM->DB.execute(QStringLiteral("DROP VIEW temp.Students"));
    EXPECT_EQ(enrolled("S2"), QStringList {"A1"});
    EXPECT_EQ(enrolled("S3"), QStringList());
    EXPECT_FALSE(DM->DB.inTransaction());
}

TEST_F(EnrolmentTest, ClassSelectorRefusesAnIDThatIsNoStudent)
{
    for (const bool autoMode : {false, true}) {
        SCOPED_TRACE(autoMode);
        dialogs->clear();
        auto dialog = openSelector(QStringLiteral("ZZZ"), autoMode);
        frmSelectClass = dialog.get();
        dialog->lboxEnroll->addItems(autoMode ? QStringList {"ART"} : QStringList {"M2"});
        dialog->btnOKClick();
        EXPECT_EQ(dialogs->texts(), QStringList {"No student with ID ZZZ"});
        EXPECT_EQ(enrolled("ZZZ"), QStringList());
        // The unknown ID stays in the box, unlike after a successful automatic enrolment.
        EXPECT_EQ(dialog->cboStudent->currentText(), "ZZZ");
    }
}

TEST_F(EnrolmentTest, CancelledBulkEnrolmentEnrolsNothingMore)
{
    const QString file = root.filePath(QStringLiteral("wanted.csv"));
    writeFile(file, "S2,MATH\r\nS3,ART\r\n");
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [] {
        if (frmStatusDialog && frmStatusDialog->windowTitle() == "Enrolling students")
            frmStatusDialog->btnCancel->click();
    });
    cancel.start(0);
    dialogs->answerPath(file);
    form->RunCommand(form->AutoScheduleAllStudents1);
    EXPECT_TRUE(enrolled("S2").isEmpty());
    EXPECT_TRUE(enrolled("S3").isEmpty());
    EXPECT_EQ(dialogs->texts(),
              QStringList {"Students enrolled: 0\n"
                           "Not every line of the file was enrolled:\n"
                           "Cancelled before line 1."});
    EXPECT_FALSE(DM->DB.inTransaction());
}

} // namespace
