/*
 * Drives the reports window (TfrmRep) end to end: which templates it lists, which filter boxes a
 * template's SQL enables, how PrepareReportData wraps the template SQL with the memo and box
 * conditions into DM->qryReport, how grid templates fill DM->tblScheduleTmp, and how refusals
 * reach dialogs or the status bar. Each test saves templates into TfrmRep::ReportsDir() or
 * installs shipped ones, then calls open(), which builds a fresh window and runs FormShow.
 * choose() checks a list item and calls rgReportClick, as a click would. Scripted answers on
 * `dialogs` (answerPath, answerPrint, answerPrinter) are set before the command that shows the
 * dialog, and dialogs->texts() collects the messages shown. Modal windows such as the preview and
 * the designer are inspected by a zero-delay timer posted before the command, which fires inside
 * their modal loop.
 */
#include "RecordingShell.h"
#include "ReportsWindowFixture.h"
#include "TestFiles.h"

#include "engine/fStatusDialog.h"
#include "platform/db/Query.h"
#include "platform/db/TimeLimit.h"
#include "platform/os/Printers.h"
#include "platform/report/TemplateFile.h"
#include "platform/report/designer/DesignerDataTree.h"
#include "platform/report/designer/DesignerWindow.h"
#include "platform/widgets/CompletingComboBox.h"
#include "platform/widgets/ScheduleGridModel.h"
#include "records/fRep.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// 'frReportCard' is left out while 'French' stays, so the exclusion is not a case-blind match on
// the first letters. The first listed item comes checked (id 0), and because its SQL reads Classes
// the class box is on.
TEST_F(ReportsWindow, ListsTemplatesButThoseOfOtherWindows)
{
    save(QStringLiteral("Class list"),
         GridTemplate(QStringLiteral("SELECT * FROM Classes"), false));
    save(QStringLiteral("frReportCard"), GridTemplate(QString(), false));
    save(QStringLiteral("French"), GridTemplate(QString(), false));
    open();
    EXPECT_EQ(listed(), QStringList({"Class list", "French"}));
    EXPECT_EQ(rep->rgReportItems->checkedId(), 0);
    EXPECT_TRUE(rep->cboClass->isEnabled());
}

TEST_F(ReportsWindow, BoxesFollowTheTemplateSqlAndAMemoWithoutSqlIsRefused)
{
    save(QStringLiteral("A"), GridTemplate(QStringLiteral("SELECT * FROM Classes"), false));
    save(QStringLiteral("B"),
         GridTemplate(QStringLiteral("SELECT StudentID FROM StudentClasses"), false));
    save(QStringLiteral("C"), GridTemplate(QString(), false));
    open();
    // Box states in the order student, instructor, class, room, as TReportBoxes is filled here.
    const auto boxes = [this] {
        return TReportBoxes {rep->cboStudent->isEnabled(), rep->cboInstructor->isEnabled(),
                             rep->cboClass->isEnabled(), rep->cboRoom->isEnabled()};
    };
    // A reads Classes and leaves only the student box off. B enables student and class although it
    // selects StudentID alone, so the choice does not follow the select list only. C has no SQL
    // and turns every box off.
    EXPECT_EQ(boxes(), (TReportBoxes {false, true, true, true}));
    choose(QStringLiteral("B"));
    EXPECT_EQ(boxes(), (TReportBoxes {true, false, true, false}));
    choose(QStringLiteral("C"));
    EXPECT_EQ(boxes(), (TReportBoxes {false, false, false, false}));

    // C is loaded straight into frxReport1, past the list. With no template SQL there is no query
    // for the memo to narrow, so PrepareReportData refuses, and the dialog names the memo text.
    rep->memSQL->setPlainText(QStringLiteral("Capacity > 3"));
    rep->frxReport1.load(TfrmRep::ReportsDir() + QStringLiteral("C") + report::kTemplateExtension);
    EXPECT_FALSE(rep->PrepareReportData());
    EXPECT_EQ(dialogs->texts(), QStringList({"Capacity > 3 is not valid SQL"}));
}

TEST_F(ReportsWindow, MemoRunsReadOnly)
{
    save(QStringLiteral("A"), GridTemplate(QStringLiteral("SELECT * FROM Classes"), false));
    open();
    // A memo that reads from Security is refused even though it is only a condition; the plain
    // condition after it passes.
    rep->memSQL->setPlainText(QStringLiteral("Class IN (SELECT Password FROM Security)"));
    EXPECT_FALSE(rep->PrepareReportData());
    rep->memSQL->setPlainText(QStringLiteral("Capacity > 3"));
    EXPECT_TRUE(rep->PrepareReportData());
    // The template SQL becomes a subquery and the memo a bracketed WHERE. Each closing parenthesis
    // sits on its own line, so a trailing -- comment in either part cannot swallow it.
    EXPECT_EQ(DM->qryReport.sql(),
              "SELECT * FROM (\nSELECT * FROM Classes\n) WHERE (Capacity > 3\n)");
    // A query report binds data set 1 to qryReport; the grid test below sees it bound to
    // tblScheduleTmp instead.
    EXPECT_EQ(DM->frxDBDataset1.dataSet(), &DM->qryReport);
}

TEST_F(ReportsWindow, GridReportWritesOneBlockPerKeyAndFramesTheCells)
{
    // Schedule=True makes this a grid report: the template SQL gives the keys, and each key gets
    // its own block of rows in tblScheduleTmp.
    save(QStringLiteral("Week"),
         GridTemplate(QStringLiteral("SELECT StudentID FROM Students ORDER BY StudentID"), true));
    AppConfig->NoLines = false;
    open();
    // An empty term box lets classes of every term count, which is why S3's class of another term
    // still shows.
    rep->cboTerm->setEditText(QString());
    ASSERT_TRUE(rep->PrepareReportData());
    EXPECT_EQ(DM->frxDBDataset1.dataSet(), &DM->tblScheduleTmp);
    // Header row and three periods per student; S3's class is of another term but no term is set.
    const QStringList rows = scheduleRows();
    // 3 students × 4 rows = 12. Each field holds a colour number, a TAB (shown as ~) and the cell
    // text. Block S1 runs: a day header row, the C1 period, an empty period, and the recess row.
    ASSERT_EQ(rows.size(), 12);
    EXPECT_EQ(rows.mid(0, 4),
              QStringList({"S1|16777215~|16777215~|16777215~Mo",
                           "S1|16777215~08:00 -|16777215~08:50|16777215~C1",
                           "S1|16777215~08:50 -|16777215~09:40|16777215~",
                           "S1|12632256~09:40 -|12632256~10:00|12632256~Recess"}));
    EXPECT_TRUE(rows.at(4).startsWith(QLatin1String("S2|")));
    EXPECT_TRUE(rows.at(9).startsWith(QLatin1String("S3|")));
    // With NoLines false, PrepareReportData frames the loaded template in memory: Memo1 to Memo7
    // get all four sides, Memo8 and Memo9 get none.
    for (int k = 1; k <= 9; ++k) {
        const report::ReportObject *cell = rep->frxReport1.reportTemplate().findObject(
            QStringLiteral("Memo") + QString::number(k));
        const report::Frame &f = cell->frame;
        const bool framed = f.left && f.right && f.top && f.bottom;
        EXPECT_EQ(framed, k <= 7) << k;
    }

    AppConfig->NoLines = true;
    // Reloaded because the previous run left frames on the loaded template. From a fresh, unframed
    // copy, NoLines must keep every side off.
    rep->frxReport1.load(TfrmRep::ReportsDir() + QStringLiteral("Week")
                         + report::kTemplateExtension);
    ASSERT_TRUE(rep->PrepareReportData());
    EXPECT_FALSE(rep->frxReport1.reportTemplate().findObject(QStringLiteral("Memo1"))->frame.any());
}

TEST_F(ReportsWindow, GridReportConditionsAndTermNarrowTheKeys)
{
    save(QStringLiteral("Week"),
         GridTemplate(QStringLiteral("SELECT StudentID FROM StudentClasses GROUP BY StudentID"),
                      true));
    open();
    // The student box narrows the key query with a bracketed column and a quoted value. The term
    // 'fall', given in lower case, stays out of qryReport's SQL, and one block of four rows
    // results.
    rep->cboStudent->setEditText(QStringLiteral("S2"));
    rep->cboTerm->setEditText(QStringLiteral("fall"));
    ASSERT_TRUE(rep->PrepareReportData());
    EXPECT_EQ(DM->qryReport.sql(),
              "SELECT * FROM (\nSELECT StudentID FROM StudentClasses GROUP BY "
              "StudentID\n) WHERE [StudentID] = 'S2'");
    const QStringList rows = scheduleRows();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.at(1), "S2|16777215~08:00 -|16777215~08:50|16777215~C1");
}

// Every row of the Schedule table as its fields joined by "|".
QStringList allScheduleRows()
{
    // Unlike scheduleRows, this takes every field and keeps the TABs, so its rows can be compared
    // with rows built from the grid.
    QStringList rows;
    db::Table &t = DM->tblScheduleTmp;
    for (t.first(); !t.eof(); t.next()) {
        QStringList fields;
        for (int f = 0; f < t.fieldCount(); ++f)
            fields << t.field(f).asString();
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}

// A report fills its weeks through what it reads once for all keys; each week must be the one a
// fill of that key alone gives: keys that share classes, a key without enrolments, one that is
// no student, an enrolment whose class is gone, classes of another term.
TEST_F(ReportsWindow, SharedFillGivesEveryKeyTheWeekOfItsOwnFill)
{
    // S2 gains an enrolment in a class that does not exist and one in a class whose name holds
    // double quotes. S4 gets a class with an apostrophe, doubled in the literal, plus C9. S5 has
    // no enrolments. S9 is enrolled but is no student.
    DM->DB.execute(QStringLiteral(
        "INSERT INTO Students (StudentID) VALUES ('S4'), ('S5'); INSERT INTO StudentClasses "
        "(StudentID, Class) VALUES ('S2', 'Gone'), ('S2', 'Art \"B\"'), ('S4', 'O''Hara'), "
        "('S4', 'C9'), ('S9', 'C1')"));
    // The UNION lists enrolled and unenrolled keys alike, and ORDER BY 1 gives the order the loop
    // below walks: S1 to S5, then S9.
    save(QStringLiteral("Week"),
         GridTemplate(QStringLiteral("SELECT StudentID FROM StudentClasses UNION SELECT "
                                     "StudentID FROM Students ORDER BY 1"),
                      true));
    open();
    rep->cboTerm->setEditText(QStringLiteral("Fall"));
    ASSERT_TRUE(rep->PrepareReportData());
    const QStringList shared = allScheduleRows();

    // Builds the grid as a single-key fill would: two fixed columns, nine columns, the day headers
    // and the time rows. Each key then refills day columns 2–6 with its own condition and the same
    // upper-cased term condition.
    widgets::ScheduleGridModel grid;
    grid.setFixedCols(2);
    grid.setColumnCount(9);
    grid.setRowCount(48);
    form->SetupDayColumns(grid);
    form->FillTimeGrid(grid);
    QStringList alone;
    for (const char *key : {"S1", "S2", "S3", "S4", "S5", "S9"}) {
        form->FillScheduleColumns(grid, {2, 3, 4, 5, 6}, QStringLiteral("StudentID='%1'").arg(key),
                                  QStringLiteral(" AND UPPER([Term]) = 'FALL'"), QString());
        for (int r = 0; r < grid.rowCount(); ++r) {
            QStringList fields {QLatin1String(key)};
            // Each grid row becomes one line in the table's layout: the key, then for each column
            // the effective colour, a TAB and the text.
            for (int c = 0; c < grid.columnCount(); ++c)
                fields << QString::number(grid.effectiveColor(c, r)) + QLatin1Char('\t')
                        + grid.cell(c, r);
            // The table's fields beyond the grid's columns stay empty.
            while (fields.size() < DM->tblScheduleTmp.fieldCount())
                fields << QString();
            alone << fields.join(QLatin1Char('|'));
        }
    }
    // The shared rows must equal the per-key rows in key order. The apostrophe class must land in
    // exactly one row, neither lost to quoting nor repeated in another key's week.
    EXPECT_EQ(shared, alone);
    EXPECT_EQ(shared.filter(QStringLiteral("O'Hara")).size(), 1);
}

TEST_F(ReportsWindow, CancelledFillShowsNothing)
{
    save(QStringLiteral("Week"),
         GridTemplate(QStringLiteral("SELECT StudentID FROM Students"), true));
    open();
    // Cancel once the progress window names the first key it works on.
    QString shown;
    // A zero-interval timer fires at each idle pass of the event loop, so it acts only while
    // PrepareReportData processes events for its progress window. It checks that frmStatusDialog
    // is set before reading the label.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&shown] {
        if (frmStatusDialog && frmStatusDialog->lblStatus->text().contains(QLatin1String(" of "))) {
            shown = frmStatusDialog->lblStatus->text();
            frmStatusDialog->btnCancel->click();
        }
    });
    watch.start(0);
    EXPECT_FALSE(rep->PrepareReportData());
    // The progress window says what it is doing.
    EXPECT_TRUE(shown.startsWith(QLatin1String("Preparing report: S1 (1 of ")))
        << shown.toStdString();
    // Nothing of the weeks filled before the cancel stays behind.
    EXPECT_TRUE(scheduleRows().isEmpty());
}

// Function names match in any case. CellColor and CellValue split a cell at its TAB into the
// number before it and the text after it. Div truncates toward zero, so -7 / 2 gives -3, not -4.
// An unknown name gives an invalid QVariant.
TEST_F(ReportsWindow, UserFunctionsAnswerByNameInAnyCase)
{
    open();
    const QVariantList cell {QStringLiteral("255\tMath")};
    EXPECT_EQ(rep->frxReport1UserFunction(QStringLiteral("cellcolor"), cell), QVariant(255));
    EXPECT_EQ(rep->frxReport1UserFunction(QStringLiteral("CELLVALUE"), cell), QVariant("Math"));
    EXPECT_EQ(rep->frxReport1UserFunction(QStringLiteral("Div"), {7, 2}), QVariant(3));
    EXPECT_EQ(rep->frxReport1UserFunction(QStringLiteral("Div"), {-7, 2}), QVariant(-3));
    EXPECT_FALSE(rep->frxReport1UserFunction(QStringLiteral("Other"), cell).isValid());
}

// Every box a shipped template enables narrows its rows: none is refused, and the run's status
// names it.
TEST_F(ReportsWindow, EveryBoxAShippedTemplateEnablesNarrowsItsRows)
{
    // Pins the number of shipped templates: a template added to or taken from the shipped folder
    // fails here. Each one is installed into AppDir before open() lists them.
    const QStringList shipped = ShippedTemplates();
    ASSERT_EQ(shipped.size(), 9);
    for (const QString &path : shipped)
        testing_support::installShippedReport(AppDir, QFileInfo(path).completeBaseName());
    open();
    // The term box is emptied so that only the box under test narrows the rows.
    rep->cboTerm->setEditText(QString());
    // The value holds an apostrophe: it must reach the SQL quoted, yet show unescaped in the run
    // status.
    const QString value = QStringLiteral("O'Hara");
    for (const QString &name : listed()) {
        SCOPED_TRACE(name.toStdString());
        choose(name);
        for (TCompletingComboBox *box :
             {rep->cboStudent, rep->cboInstructor, rep->cboClass, rep->cboRoom}) {
            // Boxes the template leaves off are skipped. Each enabled box is filled alone and
            // emptied again, so every run carries exactly one condition.
            if (!box->isEnabled())
                continue;
            box->setEditText(value);
            EXPECT_TRUE(rep->PrepareReportData()) << box->objectName().toStdString();
            EXPECT_TRUE(rep->RunStatus().startsWith(QLatin1String("Filtered: ")))
                << rep->RunStatus().toStdString();
            EXPECT_TRUE(rep->RunStatus().contains(QStringLiteral(" = O'Hara")));
            box->setEditText(QString());
        }
    }
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join('\n').toStdString();
}

// One shipped template, with the texts its PDF must contain.
struct ShippedCase
{
    const char *name;
    std::vector<const char *> printed;
};

TEST_F(ReportsWindow, EveryShippedTemplatePrintsItsRows)
{
    // Two named instructors, so the instructor reports have names to print.
    DM->DB.execute(QStringLiteral(
        "INSERT INTO Instructors (InstructorID, Name) VALUES ('I1', 'Iris'), ('I2', 'Ivo')"));
    // 'Total: 4' and 'Total: 3' are the numbers of classes and students in the week data; the last
    // test counts the same four classes.
    const std::vector<ShippedCase> cases {
        {"Student schedule", {"Student Schedule", "Student: S1", "Student: S2", "C1", "Mo"}},
        {"Room schedule", {"Room Schedule", "Room: R1", "Room: R2", "O'Hara", "Recess"}},
        {"Instructor schedule", {"Instructor Schedule", "Instructor: I1", "C1", "O'Hara"}},
        {"Class list", {"Class List", "Art \"B\"", "C9", "Iris", "Total: 4"}},
        {"Class roster", {"Class Roster", "Ann", "Bo", "Cy", "C9"}},
        {"Student list", {"Student List", "Ann", "Bo", "Cy", "Total: 3"}},
        {"Instructor list", {"Instructor List", "Iris", "Ivo"}},
        {"Attendance sheet", {"Attendance Sheet", "Ann", "Bo", "C1"}},
    };
    for (const ShippedCase &c : cases)
        testing_support::installShippedReport(AppDir, QString::fromUtf8(c.name));
    open();
    // Each case is chosen, prepared and exported to a PDF under root. The PDF's extracted text
    // must hold every expected string, and no dialog may appear across all the runs.
    for (const ShippedCase &c : cases) {
        SCOPED_TRACE(c.name);
        choose(QString::fromUtf8(c.name));
        ASSERT_TRUE(rep->PrepareReportData());
        const QString pdf = root.filePath(QString::fromUtf8(c.name) + QStringLiteral(".pdf"));
        rep->frxReport1.exportTo(report::ExportFormat::Pdf, pdf);
        const QString printed = testing_support::pdfText(pdf);
        for (const char *expected : c.printed)
            EXPECT_TRUE(printed.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                       << printed.toStdString();
    }
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join('\n').toStdString();
}

TEST_F(ReportsWindow, PrintShowsThePrintDialogBeforeAnythingIsSent)
{
    testing_support::installShippedReport(AppDir, QStringLiteral("Class list"));
    open();
    choose(QStringLiteral("Class list"));
    const QString pdf = root.filePath(QStringLiteral("printed.pdf"));
    // With an empty answer, the print dialog ends without a target. The single dialog shown is the
    // print dialog, offering the job's one page, and nothing is written or reported in the status
    // bar.
    dialogs->answerPrint(QString());
    rep->Print1Click();
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown().front().kind, testing_support::ScriptedDialogs::Kind::Print);
    EXPECT_EQ(dialogs->shown().front().text, QStringLiteral("1")); // the pages of the job
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(rep->StatusBar1->currentMessage(), QString());

    // Answered with a path, the job goes to that PDF, and the status bar names the page count and
    // the target.
    dialogs->answerPrint(pdf);
    rep->Print1Click();
    EXPECT_TRUE(testing_support::pdfText(pdf).contains(QLatin1String("Class List")));
    EXPECT_EQ(rep->StatusBar1->currentMessage(),
              QStringLiteral("Printed \"Class list\": 1 page(s) sent to %1.").arg(pdf));
}

TEST_F(ReportsWindow, HelpReportDesignerOpensTheManualBuiltNextToTheProgram)
{
    // The manual PDF and the language files are read from the build's program folder; the manual's
    // text must hold each listed topic.
    const QString program = QStringLiteral(KESTROVA_PROGRAM_DIR "/");
    const QString manual = program + QStringLiteral("UserManual-en.pdf");
    const QString text = testing_support::pdfText(manual);
    for (const char *topic :
         {"step by step", "frxDBDataset1 - report query", "frxDBDataset2", "Schedule", "SQL",
          "Before-print scripts", "CellColor(sCell)", "CellValue(sCell)", "DIV(iVal1, iVal2)",
          "Grid reports", "Excel workbook"})
        EXPECT_TRUE(text.contains(QLatin1String(topic))) << topic;
    // The language files the program ships stand next to it, where the Language menu looks.
    EXPECT_TRUE(QFileInfo::exists(program + QStringLiteral("Deutsch.lng")));

    // The Help command opens the manual in AppDir, so it is copied there first. The recording
    // shell keeps the paths handed to it in `opened`, and no dialog may show.
    ASSERT_TRUE(QFile::copy(manual, AppDir + QStringLiteral("UserManual-en.pdf")));
    testing_support::ScopedRecordingShell shell;
    open();
    rep->ReportDesigner1->trigger();
    EXPECT_EQ(shell->opened, QStringList({AppDir + QStringLiteral("UserManual-en.pdf")}));
    EXPECT_TRUE(dialogs->shown().empty());
}

// The menu paths under `prefix` of the commands and menus in `actions`, "&" and a closing "..."
// left out.
void CollectMenuPaths(const QList<QAction *> &actions, const QString &prefix, QStringList &paths)
{
    // Strips '&' mnemonics and a trailing '...', skips actions left with no text such as
    // separators, and recurses into submenus with ' > ' between levels. For example, '&File'
    // holding 'Print &Setup...' yields 'File' and 'File > Print Setup'.
    for (const QAction *action : actions) {
        QString text = action->text().remove(QLatin1Char('&'));
        if (text.endsWith(QLatin1String("...")))
            text.chop(3);
        if (text.isEmpty())
            continue;
        paths << prefix + text;
        if (action->menu())
            CollectMenuPaths(action->menu()->actions(), prefix + text + QStringLiteral(" > "),
                             paths);
    }
}

// Every menu path the manual names ("**File > Print Setup**") is one of the program's own: of
// the main window, the reports window or the report designer.
TEST_F(ReportsWindow, TheManualsMenuPathsAreThePrograms)
{
    open();
    report::DesignerWindow designer;
    QStringList paths;
    // Paths are pooled from the menu bars of the main window, the reports window and a fresh
    // designer, so a path in the manual may belong to any of the three.
    for (QWidget *window : {static_cast<QWidget *>(form), static_cast<QWidget *>(rep.get()),
                            static_cast<QWidget *>(&designer)})
        for (const QMenuBar *bar : window->findChildren<QMenuBar *>())
            CollectMenuPaths(bar->actions(), QString(), paths);
    QFile manual(QStringLiteral(KESTROVA_SOURCE_DIR "/resources/manual/UserManual-en.md"));
    ASSERT_TRUE(manual.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(manual.readAll());
    // Matches bold text that holds ' > ' with no '*' or line break inside; the lazy parts stop at
    // the first closing '**'.
    static const QRegularExpression named(QStringLiteral(R"(\*\*([^*\n]+? > [^*\n]+?)\*\*)"));
    int checked = 0;
    for (const QRegularExpressionMatch &m : named.globalMatch(text)) {
        EXPECT_TRUE(paths.contains(m.captured(1))) << m.captured(1).toStdString();
        ++checked;
    }
    // At least 12 matches are required, so a pattern that stopped finding paths fails instead of
    // passing on nothing.
    EXPECT_GE(checked, 12);
}

TEST_F(ReportsWindow, AFailingTemplateEndsWithItsMessageInTheStatusBar)
{
    // The first cell's expression divides by zero, which shows only when the report runs.
    report::Template broken = GridTemplate(QStringLiteral("SELECT Class FROM Classes"), false);
    broken.bands.front().objects.front().text = QStringLiteral("[DIV(1, 0)]");
    save(QStringLiteral("Broken"), broken);
    open();
    // Print setup picks a PDF target through the scripted printer answer; it prints nothing, and
    // the status bar says so.
    dialogs->answerPrinter(root.filePath(QStringLiteral("broken.pdf")));
    rep->PrintSetup1Click();
    // The set-up dialog only chooses; the window says so.
    EXPECT_EQ(rep->StatusBar1->currentMessage(),
              "Reports will print on " + root.filePath(QStringLiteral("broken.pdf"))
                  + ". Nothing has been printed yet.");
    // The run's error ends up in the status bar, not in a dialog.
    rep->Print1Click();
    EXPECT_TRUE(rep->StatusBar1->currentMessage().contains(QLatin1String("Division by zero")))
        << rep->StatusBar1->currentMessage().toStdString();

    // A second statement after the query is refused, naming the report; nothing runs.
    save(QStringLiteral("TwoStatements"),
         GridTemplate(QStringLiteral("SELECT Class FROM Classes; DELETE FROM Classes"), false));
    // Counted before the run: an unchanged count afterwards shows the DELETE never ran.
    const qint64 classes = classCount();
    ASSERT_GT(classes, 0);
    // A new window is built so that the template saved just now is listed; replacing rep destroys
    // the old window.
    open();
    choose(QStringLiteral("TwoStatements"));
    rep->Print1Click();
    EXPECT_EQ(rep->StatusBar1->currentMessage(),
              QStringLiteral("The SQL of the report \"TwoStatements\" holds more than one "
                             "statement; a report runs one query only"));
    EXPECT_EQ(classCount(), classes);
    choose(QStringLiteral("Broken"));

    // The chosen template's file is overwritten after choose. Print reads it again from disk, so
    // the damage shows as 'Cannot read report'.
    QFile damaged(TfrmRep::ReportsDir() + QStringLiteral("Broken") + report::kTemplateExtension);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("{");
    damaged.close();
    rep->Print1Click();
    EXPECT_TRUE(rep->StatusBar1->currentMessage().startsWith(QLatin1String("Cannot read report")))
        << rep->StatusBar1->currentMessage().toStdString();
}

// Template SQL is compiled as user SQL before anything runs: a PRAGMA in it is refused before
// it can take effect, and the program saves as before.
TEST_F(ReportsWindow, APragmaInTemplateSqlIsRefusedAndChangesNoSetting)
{
    // Reads the connection's query_only setting, which is 0 while writes are allowed.
    const auto queryOnly = [] {
        db::Query q(DM->DB);
        q.setSql(QStringLiteral("PRAGMA query_only"));
        q.open();
        return q.field(0).asInteger();
    };
    save(QStringLiteral("Pragma"), GridTemplate(QStringLiteral("PRAGMA query_only = ON"), false));
    open();
    dialogs->answerPrinter(root.filePath(QStringLiteral("pragma.pdf")));
    rep->PrintSetup1Click();
    choose(QStringLiteral("Pragma"));
    rep->Print1Click();
    EXPECT_TRUE(rep->StatusBar1->currentMessage().startsWith(
        QLatin1String("Access denied by the SQL text's permissions")))
        << rep->StatusBar1->currentMessage().toStdString();
    EXPECT_EQ(queryOnly(), 0);
    db::Query save(DM->DB);
    save.setSql(QStringLiteral("UPDATE Classes SET Capacity = Capacity + 1"));
    EXPECT_NO_THROW(save.execSql());
}

TEST_F(ReportsWindow, AMemoStoppedForTimeSaysSoRatherThanThatItIsNotValid)
{
    save(QStringLiteral("A"), GridTemplate(QStringLiteral("SELECT * FROM Classes"), false));
    open();
    // 200 ms for user SQL. The recursive CTE never ends, so the limit stops it, and the message
    // gives the limit as 0.2 seconds instead of calling the memo not valid SQL.
    db::setUserSqlTimeLimit(DM->DB, 200);
    const QString memo = QStringLiteral(
        "(WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT count(*) FROM r) "
        "> 0");
    rep->memSQL->setPlainText(memo);
    EXPECT_FALSE(rep->PrepareReportData());
    EXPECT_EQ(dialogs->texts(),
              QStringList {memo
                           + QStringLiteral("\nThe SQL ran longer than 0.2 seconds and was "
                                            "stopped")});
}

// The general query (frxDBDataset2) keeps whatever SQL the program last ran in it; a template
// that reads it runs that SQL as every template SQL runs: read-only, under the time limit and
// kept from the security tables.
TEST_F(ReportsWindow, TheGeneralQueryRunsAsTemplateSqlWhileATemplateReadsIt)
{
    report::Template reader = GridTemplate(QStringLiteral("SELECT Class FROM Classes"), false);
    // The band reads data set 2, the general query DM->qry, not the report query.
    reader.bands.front().dataSet = QStringLiteral("frxDBDataset2");
    save(QStringLiteral("Reader"), reader);
    open();
    // qry is closed and given SQL that reads a password from Security, as if the program had last
    // run it. Print must refuse it under the template rules.
    DM->qry.close();
    DM->qry.setSql(QStringLiteral("SELECT Password AS Class FROM Security"));
    rep->Print1Click();
    EXPECT_TRUE(rep->StatusBar1->currentMessage().contains(QLatin1String("Access denied")))
        << rep->StatusBar1->currentMessage().toStdString();
    // After the refused run, qry is back at the program's own access level.
    EXPECT_EQ(DM->qry.access(), db::SqlAccess::Program);
}

// What the designer showed when it was closed.
struct DesignerSeen
{
    // Whether a modal designer was found at all; it stays false when the command showed none.
    bool shown = false;
    QString file;
    size_t bands = 0;
    // One entry for each top-level item of the data tree: its text, a ':' and its child field
    // names joined by ','.
    QStringList dataSets;
};

// Runs `command`, which shows the designer modally, and closes the designer once it is up after
// `whileOpen` ran; gives what the designer showed.
DesignerSeen RunDesigner(QAction *command, const std::function<void()> &whileOpen)
{
    DesignerSeen seen;
    // Posted before trigger, so it fires inside the designer's modal loop. It records what the
    // designer shows, runs whileOpen, then closes the designer so that trigger returns.
    QTimer::singleShot(0, [&] {
        auto *designer = qobject_cast<report::DesignerWindow *>(QApplication::activeModalWidget());
        if (!designer)
            return;
        seen.shown = true;
        seen.file = designer->document().filePath();
        seen.bands = designer->document().report().bands.size();
        const auto *tree = designer->findChild<report::DesignerDataTree *>();
        for (int i = 0; tree && i < tree->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *set = tree->topLevelItem(i);
            QStringList fields;
            for (int f = 0; f < set->childCount(); ++f)
                fields << set->child(f)->text(0);
            seen.dataSets << set->text(0) + QLatin1Char(':') + fields.join(QLatin1Char(','));
        }
        whileOpen();
        designer->close();
    });
    command->trigger();
    return seen;
}

TEST_F(ReportsWindow, DesignerOpensOnTheChosenTemplateOrAnEmptyOneAndTheListFollows)
{
    save(QStringLiteral("Class list"),
         GridTemplate(QStringLiteral("SELECT * FROM Classes"), false));
    open();
    const QString file
        = TfrmRep::ReportsDir() + QStringLiteral("Class list") + report::kTemplateExtension;
    // The scripted path answers the file prompt of Edit report.
    dialogs->answerPath(file);
    // A template saved while the designer is open must appear in the list once the designer
    // closes, ahead of 'Class list'.
    const DesignerSeen edited = RunDesigner(rep->EditReport1, [this] {
        save(QStringLiteral("Added"), GridTemplate(QString(), false));
    });
    ASSERT_TRUE(edited.shown);
    EXPECT_EQ(edited.file, file);
    EXPECT_EQ(edited.bands, 1U);
    // Two data sets: the report query with the Classes columns, and the general query.
    ASSERT_EQ(edited.dataSets.size(), 2);
    EXPECT_TRUE(edited.dataSets.at(0).startsWith(
        QLatin1String("frxDBDataset1 - report query:Class,ClassType,")))
        << edited.dataSets.at(0).toStdString();
    EXPECT_TRUE(edited.dataSets.at(1).startsWith(QLatin1String("frxDBDataset2 - general query")));
    EXPECT_EQ(listed(), QStringList({"Added", "Class list"}));

    // New report opens an empty, unsaved template; afterwards data set 1 is bound to qryReport.
    const DesignerSeen created = RunDesigner(rep->NewReport1, [] {});
    ASSERT_TRUE(created.shown);
    EXPECT_EQ(created.file, QString());
    EXPECT_EQ(created.bands, 0U);
    EXPECT_EQ(DM->frxDBDataset1.dataSet(), &DM->qryReport);
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join('\n').toStdString();
}

// What the designer's data tree offers for a template: for each data set, its description,
// fields and note.
struct OfferedCase
{
    const char *name;
    QString sql;
    bool schedule;
    QStringList expected; // "description|first fields|known|note start"
};

TEST_F(ReportsWindow, DesignerDataSetsFollowTheTemplatesSqlAndGridChoice)
{
    // For the query report, the aliases name the fields, and the general query's fields stay
    // unknown. For the grid report, data set 1 is the schedule grid and the template SQL becomes
    // the key query. SQL with a fault and SQL that writes both give no fields and a note.
    const std::vector<OfferedCase> cases = {
        {"query report",
         QStringLiteral("SELECT Class AS Section, Room FROM Classes"),
         false,
         {"report query|Section,Room|1|", "general query||0|Fields depend"}},
        {"grid report",
         QStringLiteral("SELECT StudentID, Grade FROM Students"),
         true,
         {"Schedule grid|Key,StartTime|1|", "key query|StudentID,Grade|1|"}},
        {"no SQL",
         QString(),
         false,
         {"report query||1|No SQL yet: see the Variables page", "general query||0|Fields depend"}},
        {"SQL with a fault",
         QStringLiteral("SELECT Nothing FROM Classes"),
         false,
         {"report query||0|The SQL cannot run: ", "general query||0|Fields depend"}},
        // Compiling a statement that writes is refused, so nothing is written.
        {"SQL that writes",
         QStringLiteral("DELETE FROM Classes"),
         false,
         {"report query||0|The SQL cannot run: ", "general query||0|Fields depend"}},
    };
    // Counted before and after the cases: compiling the DELETE case for its fields must not run
    // it.
    const qint64 classes = classCount();
    ASSERT_GT(classes, 0);
    for (const OfferedCase &c : cases) {
        report::Template t = GridTemplate(c.sql, c.schedule);
        QStringList seen;
        // Only the first two fields are compared, and each expected line is a prefix, so the notes
        // are checked by their start.
        for (const report::DataSetFields &set : TfrmRep::DesignerDataSets(*DM, t))
            seen << QStringList({set.description, set.fields.mid(0, 2).join(QLatin1Char(',')),
                                 QString::number(set.fieldsKnown), set.note})
                        .join(QLatin1Char('|'));
        ASSERT_EQ(seen.size(), c.expected.size()) << c.name;
        for (qsizetype i = 0; i < seen.size(); ++i)
            EXPECT_TRUE(seen[i].startsWith(c.expected[i]))
                << c.name << ": " << seen[i].toStdString();
    }
    EXPECT_EQ(classCount(), classes);
}

TEST_F(ReportsWindow, AQueryReportWithoutSqlNamesTheVariablesPage)
{
    save(QStringLiteral("No SQL"), GridTemplate(QString(), false));
    report::Template titleOnly;
    // emplace_back returns the new band, whose kind is set to a title band that reads no data set.
    titleOnly.bands.emplace_back().kind = report::BandKind::ReportTitle;
    save(QStringLiteral("Title only"), titleOnly);
    open();
    choose(QStringLiteral("No SQL"));
    rep->Print1Click();
    EXPECT_EQ(rep->StatusBar1->currentMessage(),
              QStringLiteral("Data set frxDBDataset1 (the report query) has no SQL: in the "
                             "report designer, enter the query on the Variables page and press "
                             "Apply."));
    // A template that reads no data set needs no SQL.
    rep->frxReport1.load(TfrmRep::ReportsDir() + QStringLiteral("Title only")
                         + report::kTemplateExtension);
    // With no band reading a data set, PrepareReportData needs no SQL and passes.
    EXPECT_TRUE(rep->PrepareReportData());
}

TEST_F(ReportsWindow, MissingTemplatesAreSaid)
{
    // No template was saved, so the list is empty and no file name is chosen.
    open();
    EXPECT_EQ(rep->GetReportFileName(), QString());
    rep->PrintPreview1Click();
    // Texts from both calls, in order. The last one's leading space is where a file name would
    // stand; none is chosen.
    EXPECT_EQ(dialogs->texts(),
              QStringList({"There are no reports to print.", "There are no reports to print.",
                           " does not exist."}));
}

// The designer previews its template as it is written: the boxes and the memo that the window
// behind it holds are for the window's own runs, and stay as they were. The last run's status
// goes when the designer closes, and when another report is chosen.
TEST_F(ReportsWindow, TheDesignersPreviewShowsEveryRowWhateverTheWindowsFiltersHold)
{
    save(QStringLiteral("Classes"),
         GridTemplate(QStringLiteral("SELECT Class, Instructor FROM Classes"), false));
    save(QStringLiteral("Rooms"), GridTemplate(QStringLiteral("SELECT * FROM Rooms"), false));
    open();
    choose(QStringLiteral("Classes"));
    rep->cboInstructor->setEditText(QStringLiteral("I1"));
    // The window's own preview applies the instructor box and says so, both in the preview and in
    // the status bar.
    EXPECT_EQ(PreviewStatus(*rep), QStringLiteral("Filtered: Instructor = I1"));
    EXPECT_EQ(rep->StatusBar1->currentMessage(), QStringLiteral("Filtered: Instructor = I1"));
    // A condition on columns this report does not have.
    const QString memo = QStringLiteral("Grade = 9 AND Name LIKE 'A%'");
    // This memo would refuse this report if applied, so the designer's preview must leave it out.
    rep->memSQL->setPlainText(memo);

    dialogs->answerPath(TfrmRep::ReportsDir() + QStringLiteral("Classes")
                        + report::kTemplateExtension);
    QString status = QStringLiteral("no designer");
    QStringList rows;
    const DesignerSeen seen = RunDesigner(rep->EditReport1, [&] {
        auto *designer = qobject_cast<report::DesignerWindow *>(QApplication::activeModalWidget());
        // Posted inside whileOpen, so it fires in the modal loop that designer->preview() starts.
        // It reads the preview's status and every row of qryReport, opening the query if the
        // preview left it closed.
        QTimer::singleShot(0, [&] {
            auto *preview
                = qobject_cast<report::PreviewWindow *>(QApplication::activeModalWidget());
            if (!preview)
                return;
            status = preview->statusText();
            db::Query &q = DM->qryReport;
            if (!q.active())
                q.open();
            for (q.first(); !q.eof(); q.next())
                rows << q.field(0).asString() + QLatin1Char('|') + q.field(1).asString();
            preview->accept();
        });
        designer->preview();
    });
    // The preview shows no filter and all four classes of both instructors. The box, the memo and
    // the window stay as they were, and the status bar is cleared when the designer closes.
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(status, QString());
    EXPECT_EQ(rows, QStringList({"C1|I1", "Art \"B\"|I2", "O'Hara|I1", "C9|I2"}));
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join('\n').toStdString();
    EXPECT_EQ(rep->cboInstructor->currentText(), QStringLiteral("I1"));
    EXPECT_EQ(rep->memSQL->toPlainText(), memo);
    EXPECT_EQ(rep->StatusBar1->currentMessage(), QString());

    // With the memo emptied, the window's preview filters by the box again; choosing another
    // report clears the status.
    rep->memSQL->clear();
    EXPECT_EQ(PreviewStatus(*rep), QStringLiteral("Filtered: Instructor = I1"));
    choose(QStringLiteral("Rooms"));
    EXPECT_EQ(rep->StatusBar1->currentMessage(), QString());
}

// A memo the template's rows cannot take is refused with the reason, as a box is: a missing
// column is named; SQL that reads a secret is refused as such; only what is no SQL at all is
// called so.
TEST_F(ReportsWindow, AMemoTheRowsCannotTakeSaysWhy)
{
    save(QStringLiteral("Class list"),
         GridTemplate(QStringLiteral("SELECT Class, Room FROM Classes"), false));
    open();
    struct Case
    {
        QString memo;
        QString said; // empty: the report runs
    };
    // Four outcomes are covered: a column the rows lack is named; a secret column is refused, with
    // the memo and the reason on two lines; broken syntax is called not valid SQL; a valid
    // condition runs with no dialog.
    const std::vector<Case> cases {
        {QStringLiteral("StartTime = '08:00'"),
         QStringLiteral("StartTime = '08:00' cannot narrow this report: its rows have no column "
                        "StartTime. Empty the box to run it.")},
        {QStringLiteral("Class IN (SELECT CardNumber FROM AccountsReceivable)"),
         QStringLiteral("Class IN (SELECT CardNumber FROM AccountsReceivable)\nAccess denied by "
                        "the SQL text's permissions: the column CardNumber of the table "
                        "AccountsReceivable holds secrets")},
        {QStringLiteral("Room = "), QStringLiteral("Room =  is not valid SQL")},
        {QStringLiteral("Room = 'R1'"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.memo.toStdString());
        // Cleared for each case, so texts() holds only this case's dialog.
        dialogs->clear();
        rep->memSQL->setPlainText(c.memo);
        EXPECT_EQ(rep->PrepareReportData(), c.said.isEmpty());
        EXPECT_EQ(dialogs->texts(), c.said.isEmpty() ? QStringList() : QStringList {c.said});
    }
}

// In the program's own event loop: with more templates than the screen is high the window stays
// on the screen and its list scrolls; a refusal longer than the window is wide is shown whole
// on several lines of the status bar, inside the window. The program goes on afterwards.
TEST_F(ReportsWindow, ManyTemplatesAndALongRefusalStayOnTheScreen)
{
    // 32 templates, zero-padded so that the names sort in number order, enough to make the list
    // scroll. 'Cards' reads a secret column, so Print is refused with a long message.
    for (int i = 1; i <= 32; ++i)
        save(QStringLiteral("Report %1").arg(i, 2, 10, QLatin1Char('0')),
             GridTemplate(QStringLiteral("SELECT Class FROM Classes"), false));
    save(QStringLiteral("Cards"),
         GridTemplate(QStringLiteral("SELECT CardNumber AS Class FROM AccountsReceivable"), false));
    rep = std::make_unique<TfrmRep>();
    QRect room, frame, bar, inside;
    int scrollRange = -1, needed = 0, lineHeight = 0;
    QString message;
    // Runs once QApplication::exec starts the program's event loop: show, choose, click Print, let
    // the layout settle over three event passes, then measure, close and quit.
    QTimer::singleShot(0, [&] {
        rep->show();
        choose(QStringLiteral("Cards"));
        rep->btnPrint->click();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        room = rep->screen()->availableGeometry();
        frame = rep->frameGeometry();
        inside = rep->rect();
        bar = QRect(rep->StatusBar1->mapTo(rep.get(), QPoint()), rep->StatusBar1->size());
        message = rep->StatusBar1->currentMessage();
        lineHeight = rep->StatusBar1->fontMetrics().height();
        // The height the status message needs when word-wrapped to the bar's width; more than one
        // line height means the refusal wraps.
        needed = rep->StatusBar1->fontMetrics()
                     .boundingRect(QRect(0, 0, rep->StatusBar1->width() - 12, 0), Qt::TextWordWrap,
                                   message)
                     .height();
        scrollRange = rep->findChild<QScrollArea *>(QStringLiteral("rgReportScroller"))
                          ->verticalScrollBar()
                          ->maximum();
        rep->close();
        QCoreApplication::quit();
    });
    EXPECT_EQ(QApplication::exec(), 0);

    // The frame fits the available screen, the list scrolls, and the status bar is tall enough for
    // the wrapped message and lies inside the window.
    EXPECT_TRUE(room.contains(frame)) << frame.height() << " of " << room.height();
    EXPECT_GT(scrollRange, 0);
    EXPECT_TRUE(message.contains(QLatin1String("holds secrets"))) << message.toStdString();
    EXPECT_GT(needed, lineHeight);
    EXPECT_GE(bar.height(), needed);
    EXPECT_TRUE(inside.contains(bar));
    // The program goes on: the window runs a report again.
    choose(QStringLiteral("Report 01"));
    EXPECT_TRUE(rep->PrepareReportData());
    EXPECT_EQ(classCount(), 4);
}

} // namespace
