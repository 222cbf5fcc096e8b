/*
 * Exercises the designer window end to end: building and previewing a report, dragging on the
 * canvas, property edits, saving and opening files, the data tree with its field problems, and
 * closing inside the application's event loop. Each test queues scripted dialog answers and file
 * paths before the call that asks, then reads back the texts the dialogs showed. Data sets come
 * from a hook that the window calls with the current template. Tests either fix that list or build
 * it from a real database query, so the tree follows the SQL variable.
 */
#include "platform/report/designer/DesignerWindow.h"
#include "platform/report/TemplateFile.h"
#include "platform/report/designer/DesignerCanvas.h"
#include "platform/report/designer/DesignerPropertyPanel.h"
#include "platform/report/designer/DesignerVariablesEditor.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/errors/Exceptions.h"

#include "ScriptedDialogs.h"
#include "TestFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace report;

namespace {

void sendMouse(QWidget *widget, QEvent::Type type, QPointF pos)
{
    // The left button counts as held for press and move and as released for the release, so the
    // moves between them form a drag.
    const Qt::MouseButtons held
        = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Presses at `from`, moves to `to` and releases there.
void drag(QWidget *widget, QPointF from, QPointF to)
{
    sendMouse(widget, QEvent::MouseButtonPress, from);
    // Passing through the midpoint makes the drag arrive as two move events instead of one jump.
    sendMouse(widget, QEvent::MouseMove, (from + to) / 2);
    sendMouse(widget, QEvent::MouseMove, to);
    sendMouse(widget, QEvent::MouseButtonRelease, to);
}

// A data sets hook that offers the same data sets whatever the template.
DataSetsHook fixedDataSets(std::vector<DataSetFields> dataSets)
{
    // Captures the list by value, so the hook outlives its argument and ignores the template it is
    // given.
    return [dataSets](const Template &) { return dataSets; };
}

// Drags LastName of frxDBDataset1 onto the widget and drops it at `at`.
void dropField(QWidget *widget, QPointF at)
{
    // The mime data is owned here and freed after both events, which only point to it.
    const std::unique_ptr<QMimeData> field(
        fieldMimeData({QStringLiteral("frxDBDataset1"), QStringLiteral("LastName")}));
    // The enter event comes first, as in a real drag, so the widget can accept the drag before the
    // drop.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, field.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    QDropEvent drop(at, Qt::CopyAction, field.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
}

// dir is a fresh temporary directory, removed with the fixture, for the files the tests save and
// read.
class DesignerWindowTest : public ::testing::Test
{
protected:
    DesignerWindow window;
    testing_support::ScopedScriptedDialogs dialogs;
    QTemporaryDir dir;
};

TEST_F(DesignerWindowTest, ClassListBuiltInTheDesigner_SavesReloadsAndPreviewsAsBuilt)
{
    window.setDataSets(
        fixedDataSets({{QStringLiteral("frxDBDataset1"), {"StudentID", "LastName"}}}));
    std::vector<Template> previewed;
    // Preview goes to a hook that records each template instead of showing it.
    window.setPreviewHook([&](const Template &t) { previewed.push_back(t); });
    DesignerDocument &doc = window.document();

    window.addBand(BandKind::ReportTitle);
    // addObject leaves the new object selected, and the next lines read it through the selection.
    window.addObject(ObjectKind::Text);
    ReportObject heading = doc.object(window.canvas()->selection().front());
    heading.text = QStringLiteral("Greenfield School");
    ASSERT_TRUE(doc.setObject(window.canvas()->selection().front(), heading));

    window.addBand(BandKind::MasterData);
    // Drops LastName 12 mm right of and 4 mm below the top of band 1, the master data band added
    // second.
    dropField(window.canvas(),
              window.canvas()->bandRect(1).topLeft() + QPointF(12, 4) * DesignerCanvas::kScale);
    ASSERT_EQ(window.canvas()->selection(), std::vector<ObjectRef>({{1, 0}}));
    ReportObject cell = doc.object({1, 0});
    EXPECT_EQ(cell.text, QStringLiteral("[frxDBDataset1.\"LastName\"]"));
    // Dropped 4 mm down a band of 6 mm, the text moves up to lie inside it.
    EXPECT_EQ(cell.geometry.topLeft(), QPointF(12, 0));
    EXPECT_LE(cell.geometry.bottom(), doc.report().bands[1].height);
    cell.beforePrint = QStringLiteral("self.FontColor = 255;");
    ASSERT_TRUE(doc.setObject({1, 0}, cell));

    // The typed SQL reaches the template only through apply, and the SQL variable is read back
    // below.
    window.variablesEditor()->sqlEdit()->setPlainText(QStringLiteral("SELECT * FROM Students"));
    ASSERT_TRUE(window.variablesEditor()->apply());

    const QString path = dir.filePath(QStringLiteral("Class list"));
    // The answered path has no extension, and saving adds kTemplateExtension to it.
    dialogs->answerPath(path);
    ASSERT_TRUE(window.saveReportAs());
    EXPECT_EQ(doc.filePath(), path + kTemplateExtension);
    EXPECT_FALSE(doc.isModified());

    const Template built = doc.report();
    EXPECT_EQ(built.bands[1].dataSet, QStringLiteral("frxDBDataset1"));
    EXPECT_EQ(built.variable(QStringLiteral("SQL")), QStringLiteral("SELECT * FROM Students"));
    // The saved file loads back equal to the document's template, and preview hands the hook that
    // same template once.
    EXPECT_EQ(loadTemplate(path + kTemplateExtension), built);
    window.preview();
    EXPECT_EQ(previewed, std::vector<Template>({built}));
}

TEST_F(DesignerWindowTest, DraggingOnTheCanvasMovesAndResizesInOneStep)
{
    DesignerDocument &doc = window.document();
    window.addBand(BandKind::MasterData);
    const ObjectRef ref = doc.addObject(0, ObjectKind::Text, QRectF(10, 2, 20, 5));
    DesignerCanvas *canvas = window.canvas();
    constexpr double k = DesignerCanvas::kScale;

    const QPointF centre = canvas->objectRect(ref).center();
    // Dragging from the centre by 10 x 2 mm moves the object from (10, 2) to (20, 4) at its size.
    drag(canvas, centre, centre + QPointF(10 * k, 2 * k));
    EXPECT_EQ(doc.object(ref).geometry, QRectF(20, 4, 20, 5));

    const QPointF corner = canvas->objectRect(ref).bottomRight();
    // Dragging the bottom-right corner by 5 x 1 mm resizes the object from 20 x 5 to 25 x 6 and
    // keeps its top-left corner.
    drag(canvas, corner, corner + QPointF(5 * k, 1 * k));
    EXPECT_EQ(doc.object(ref).geometry, QRectF(20, 4, 25, 6));

    // Each drag is one undo step, however many move events it took.
    window.undo();
    EXPECT_EQ(doc.object(ref).geometry, QRectF(20, 4, 20, 5));
    window.undo();
    EXPECT_EQ(doc.object(ref).geometry, QRectF(10, 2, 20, 5));
}

TEST_F(DesignerWindowTest, PropertyPanel_ChangesOnlyWhatWasEditedAsOneStep)
{
    window.setDataSets(
        fixedDataSets({{QStringLiteral("frxDBDataset1"), {"StudentID", "LastName"}}}));
    window.addBand(BandKind::MasterData);
    window.addObject(ObjectKind::Text);
    DesignerDocument &doc = window.document();
    const ReportObject added = doc.object({0, 0});

    // Bold is found by its text among all the panel's check boxes and clicked.
    for (QCheckBox *box : window.propertyPanel()->findChildren<QCheckBox *>())
        if (box->text() == QStringLiteral("Bold"))
            box->click();
    // expected starts from the added object, so a change to any field other than bold would fail
    // the comparison.
    ReportObject expected = added;
    expected.font.bold = true;
    EXPECT_EQ(doc.object({0, 0}), expected);

    // The combo that offers frxDBDataset1.LastName is found by that entry; activating it sets the
    // text to the bracketed field reference.
    for (QComboBox *combo : window.propertyPanel()->findChildren<QComboBox *>())
        if (const int i = combo->findText(QStringLiteral("frxDBDataset1.LastName")); i >= 0)
            emit combo->activated(i);
    expected.text = QStringLiteral("[frxDBDataset1.\"LastName\"]");
    EXPECT_EQ(doc.object({0, 0}), expected);

    // Shown, so grab draws the canvas with the changed object.
    window.show();
    EXPECT_FALSE(window.canvas()->grab().isNull());
    // Two undos, one per edit, return the object to exactly how it was added.
    window.undo();
    window.undo();
    EXPECT_EQ(doc.object({0, 0}), added);
}

// "Class list" typed as the manual teaches names "Class list.krp", which the file dialog did not
// ask about: the designer asks, and No keeps the shipped template byte for byte.
TEST_F(DesignerWindowTest, SaveAsAsksBeforeReplacingTheTemplateTheExtensionNames)
{
    const QString shipped = dir.filePath(QStringLiteral("Class list.krp"));
    testing_support::writeFile(shipped, "the shipped template");
    window.addBand(BandKind::MasterData);

    // Answers are queued in order: the path without its extension, then No to the question about
    // replacing the file.
    dialogs->answerPath(dir.filePath(QStringLiteral("Class list")));
    dialogs->answer(ui::Answer::No);
    EXPECT_FALSE(window.saveReportAs());
    EXPECT_EQ(dialogs->texts(),
              QStringList({QStringLiteral("%1 already exists.\nDo you want to replace it?")
                               .arg(QDir::toNativeSeparators(shipped))}));
    EXPECT_EQ(dialogs->shown().back().defaultButton, ui::Answer::No);
    EXPECT_EQ(testing_support::readFile(shipped), "the shipped template");
    // Refused, the save gives the document no path and leaves it modified.
    EXPECT_TRUE(window.document().filePath().isEmpty());
    EXPECT_TRUE(window.document().isModified());

    dialogs->answerPath(dir.filePath(QStringLiteral("Class list")));
    dialogs->answer(ui::Answer::Yes);
    // With Yes the file is replaced, and it then loads back equal to the document.
    EXPECT_TRUE(window.saveReportAs());
    EXPECT_EQ(loadTemplate(shipped), window.document().report());
}

TEST_F(DesignerWindowTest, DamagedFile_IsRefusedWithItsReasonAndTheTemplateStays)
{
    window.addBand(BandKind::PageHeader);
    dialogs->answerPath(dir.filePath(QStringLiteral("Kept.krp")));
    // Saving first gives the document the path Kept.krp, which the later save prompt names.
    ASSERT_TRUE(window.saveReportAs());
    // One more band leaves unsaved changes, so opening another file asks about them first.
    window.addBand(BandKind::PageFooter);
    const Template before = window.document().report();

    const QString damaged = dir.filePath(QStringLiteral("Broken.krp"));
    // The JSON stops inside the bands array, so reading the file fails.
    testing_support::writeFile(damaged,
                               "{\"format\": \"kestrova-report\", \"version\": 1, \"bands\": [");
    dialogs->answer(ui::Answer::No); // do not save the changes first
    dialogs->answerPath(damaged);
    window.openReport();

    // Exactly two dialogs appear: the save prompt, then the refusal with its reason.
    const QStringList texts = dialogs->texts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], QStringLiteral("Save changes to Kept.krp?"));
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("Cannot read report Broken.krp: ")))
        << texts[1].toStdString();
    // The refused file changes nothing: the template, its path, the modified flag and the undo
    // history all stay.
    EXPECT_EQ(window.document().report(), before);
    EXPECT_EQ(window.document().filePath(), dir.filePath(QStringLiteral("Kept.krp")));
    EXPECT_TRUE(window.document().isModified());
    EXPECT_TRUE(window.document().canUndo());
}

// The top items of the data tree, each as "caption: field, field, ...".
QStringList treeShown(const DesignerDataTree &tree)
{
    QStringList shown;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        const QTreeWidgetItem *set = tree.topLevelItem(i);
        QStringList fields;
        for (int f = 0; f < set->childCount(); ++f)
            if (set->child(f)->flags() & Qt::ItemIsEnabled)
                fields << set->child(f)->text(0);
        shown << set->text(0) + QStringLiteral(": ") + fields.join(QStringLiteral(", "));
    }
    return shown;
}

TEST_F(DesignerWindowTest, DataTreeFollowsTheAppliedSqlAndGridChoiceAndMarksUnknownFields)
{
    // A database in the temporary directory, with one Students table, gives the hook real column
    // names.
    db::Database data;
    data.setDirectory(dir.path());
    data.connect();
    data.execute(QStringLiteral("CREATE TABLE Students (StudentID TEXT, LastName TEXT)"));
    int asked = 0;
    // The hook counts its calls. With the schedule variable set, it offers the grid's two fields.
    // Otherwise it runs the template's SQL read-only and lists its columns, or puts the error
    // message in note when the query fails.
    window.setDataSets([&](const Template &t) -> std::vector<DataSetFields> {
        ++asked;
        if (t.boolVariable(kScheduleVariable))
            return {{QStringLiteral("frxDBDataset1"),
                     {"Key", "StartTime"},
                     QStringLiteral("Schedule grid")}};
        DataSetFields set {QStringLiteral("frxDBDataset1"), {}, QStringLiteral("report query")};
        db::Query query(data);
        query.setAccess(db::SqlAccess::ReadOnly);
        query.setSql(t.variable(kSqlVariable));
        try {
            set.fields = query.columnNames();
        } catch (const err::KesError &e) {
            set.note = e.message();
        }
        return {set};
    });
    const DesignerDataTree &tree = *window.dataTree();
    // Before any SQL is applied, the set lists no fields.
    EXPECT_EQ(treeShown(tree), QStringList({"frxDBDataset1 - report query: "}));

    window.addBand(BandKind::MasterData);
    dropField(window.canvas(), window.canvas()->bandRect(0).center());
    const ObjectRef cell {0, 0};
    const QString noField = QStringLiteral(
        "frxDBDataset1 has no field \"LastName\"; its fields are listed under Data.");
    // The dropped field is reported because the set does not yet list LastName.
    EXPECT_EQ(window.canvas()->problems(), std::vector<FieldProblem>({{cell, noField}}));

    DesignerVariablesEditor *variables = window.variablesEditor();
    QPushButton *apply = nullptr;
    for (QPushButton *button : variables->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("A&pply"))
            apply = button;
    ASSERT_NE(apply, nullptr);
    // Typing alone leaves the tree as it was; only Apply refreshes it and clears the problem.
    variables->sqlEdit()->setPlainText(QStringLiteral("SELECT StudentID, LastName FROM Students"));
    EXPECT_EQ(treeShown(tree), QStringList({"frxDBDataset1 - report query: "}));
    apply->click();
    EXPECT_EQ(treeShown(tree), QStringList({"frxDBDataset1 - report query: StudentID, LastName"}));
    EXPECT_TRUE(window.canvas()->problems().empty());

    // Moving the field asks nothing of the host.
    const int askedBefore = asked;
    window.canvas()->setSelection({cell});
    QTest::keyClick(window.canvas(), Qt::Key_Right);
    EXPECT_EQ(asked, askedBefore);

    // Ticking schedule switches to the grid's fields, which lack LastName, so the problem comes
    // back and the tool tip over the field shows it.
    variables->scheduleBox()->click();
    EXPECT_EQ(treeShown(tree), QStringList({"frxDBDataset1 - Schedule grid: Key, StartTime"}));
    EXPECT_EQ(window.canvas()->problems(), std::vector<FieldProblem>({{cell, noField}}));
    window.show();
    const QPoint at = window.canvas()->objectRect(cell).center().toPoint();
    QHelpEvent help(QEvent::ToolTip, at, window.canvas()->mapToGlobal(at));
    QApplication::sendEvent(window.canvas(), &help);
    EXPECT_EQ(QToolTip::text(), noField);

    // The first undo takes back the schedule choice and brings the query's fields back; the second
    // undo leaves the tree the same.
    window.undo();
    EXPECT_EQ(treeShown(tree), QStringList({"frxDBDataset1 - report query: StudentID, LastName"}));
    window.undo();
    EXPECT_EQ(treeShown(tree), QStringList({"frxDBDataset1 - report query: StudentID, LastName"}));

    // A query for an unknown column fails, so the hook returns the error as its note, and the tree
    // shows it as a single child naming the column.
    variables->sqlEdit()->setPlainText(QStringLiteral("SELECT Nothing FROM Students"));
    apply->click();
    ASSERT_EQ(tree.topLevelItem(0)->childCount(), 1);
    EXPECT_TRUE(tree.topLevelItem(0)->child(0)->text(0).contains(QStringLiteral("Nothing")));
}

TEST(DesignerEventLoopTest, DesignerWorksInTheProgramsLoopAndClosingItLeavesTheLoopRunning)
{
    testing_support::ScopedScriptedDialogs dialogs;
    DesignerWindow window;
    bool closed = false;
    bool loopAliveAfterClose = false;
    // The steps run through a zero timer once exec starts, so the designer works inside the
    // application's own loop.
    QTimer::singleShot(0, &window, [&] {
        window.show();
        window.addBand(BandKind::MasterData);
        window.addObject(ObjectKind::Text);
        window.canvas()->setFocus();
        QTest::keyClick(window.canvas(), Qt::Key_Right);
        dialogs->answer(ui::Answer::No); // do not save the new report
        window.close();
        // Recorded straight after close, while the loop is still running.
        closed = !window.isVisible();
        // Gives a quit that closing might have asked for time to end the loop first.
        QTimer::singleShot(200, [&] {
            loopAliveAfterClose = true;
            QCoreApplication::quit();
        });
    });
    // Ends the loop should the steps above never get there.
    QTimer::singleShot(30000, [] { QCoreApplication::quit(); });
    // Runs until one of the two timers calls quit.
    QApplication::exec();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(loopAliveAfterClose);
    // The document outlives the close, so it still holds the text that the one Right key left at
    // (kGrid, 0).
    EXPECT_EQ(window.document().object({0, 0}).geometry.topLeft(),
              QPointF(DesignerCanvas::kGrid, 0));
    // The only dialog shown was the prompt to save the unsaved new report.
    EXPECT_EQ(dialogs->texts(), QStringList({"Save changes to the new report?"}));
}

} // namespace
