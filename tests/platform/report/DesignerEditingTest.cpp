/*
 * Drives the report designer window through simulated mouse, key and wheel input and checks the
 * document it edits. The DesignerEditing fixture builds one master data band with two texts and a
 * line, then shows and activates the window and focuses the canvas, so each click and key in a
 * test goes to the canvas. Helpers read geometry back from the document in millimetres on the band
 * and find objects on screen through the canvas, so tests compare page positions rather than
 * pixels. The tests cover selection, nudging, the clipboard, in-place text editing, the property
 * panel, zoom, the wheel, the panel's layout and the clamping of typed left edges to the printable
 * width.
 */
#include "platform/report/designer/DesignerCanvas.h"
#include "platform/report/designer/DesignerPropertyForm.h"
#include "platform/report/designer/DesignerPropertyPanel.h"
#include "platform/report/designer/DesignerView.h"
#include "platform/report/designer/DesignerWindow.h"

#include "ScriptedDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace report;

namespace {

// The designer, shown and active, with a master data band holding two texts, A at (10, 2) 20x5
// and B at (40, 4) 10x3, and a line L at (0, 12) 30x0.
class DesignerEditing : public ::testing::Test
{
protected:
    // Band 0 must exist before the objects, since every addObject call here targets band index 0.
    // The selection is cleared so each test starts with none. A failed window activation is fatal,
    // so the test body does not run and sends no keys to an inactive window.
    void SetUp() override
    {
        window.addBand(BandKind::MasterData);
        // A height of 40 lies below every object placed here: A and B end at y 7 and the line sits
        // at y 12.
        BandHeight(40);
        a = doc().addObject(0, ObjectKind::Text, QRectF(10, 2, 20, 5));
        b = doc().addObject(0, ObjectKind::Text, QRectF(40, 4, 10, 3));
        line = doc().addObject(0, ObjectKind::Line, QRectF(0, 12, 30, 0));
        canvas()->setSelection({});
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        canvas()->setFocus();
    }
    // Copies band 0, changes only its height and writes the whole band back through
    // setBandProperties, so the change goes through the document instead of editing the report in
    // place.
    void BandHeight(double height)
    {
        Band band = doc().report().bands[0];
        band.height = height;
        doc().setBandProperties(0, band);
    }

    DesignerDocument &doc() { return window.document(); }
    DesignerCanvas *canvas() const { return window.canvas(); }
    QRectF geometry(ObjectRef ref) { return doc().object(ref).geometry; }
    // Rounds the centre of the object's rectangle on the canvas to a whole pixel, because QTest
    // mouse calls take a QPoint.
    QPoint centre(ObjectRef ref) const { return canvas()->objectRect(ref).center().toPoint(); }
    void click(ObjectRef ref, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(canvas(), Qt::LeftButton, modifiers, centre(ref));
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(canvas(), key, modifiers);
    }
    DesignerPropertyForm *form() const { return window.propertyPanel()->currentForm(); }
    // Returns null both when no row has the label and when the row's editor is not a W, so a null
    // result may mean either case.
    template<typename W> W *editor(const QString &label) const
    {
        const int row = form()->rowOf(label);
        return row < 0 ? nullptr : qobject_cast<W *>(form()->editor(row));
    }
    // A label with no row counts as hidden, so a list of hidden rows may name rows that a form
    // never builds.
    bool shown(const QString &label) const
    {
        const int row = form()->rowOf(label);
        return row >= 0 && form()->isRowShown(row);
    }
    std::vector<ObjectRef> selection() const { return canvas()->selection(); }

    DesignerWindow window;
    // Lives as long as the fixture, so any dialog the designer raises takes a scripted answer
    // instead of blocking the test.
    testing_support::ScopedScriptedDialogs dialogs;
    ObjectRef a, b, line;
};

TEST_F(DesignerEditing, ShiftClickSelectsSeveralAndArrowsNudgeThemOneStepEach)
{
    click(a);
    click(b, Qt::ShiftModifier);
    // A plain click selects A alone, and Shift+click adds B after it, in click order.
    ASSERT_EQ(selection(), std::vector<ObjectRef>({a, b}));

    // A plain arrow moves every selected object by 1 mm: A goes from x 10 to 11 and B from 40 to
    // 41.
    key(Qt::Key_Right);
    EXPECT_EQ(geometry(a).topLeft(), QPointF(11, 2));
    EXPECT_EQ(geometry(b).topLeft(), QPointF(41, 4));
    // Shift with an arrow moves by kLargeStep instead of by 1.
    key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(geometry(a).topLeft(), QPointF(11, 2 + DesignerCanvas::kLargeStep));
    EXPECT_EQ(geometry(b).topLeft(), QPointF(41, 4 + DesignerCanvas::kLargeStep));

    // Undo takes back only the large step, so A keeps the x of 11 from the first nudge.
    window.undo();
    EXPECT_EQ(geometry(a).topLeft(), QPointF(11, 2));

    // Shift+click on a selected object takes it out of the selection.
    click(b);
    // The first Shift+click adds A to the selection, so the second one finds A already selected.
    click(a, Qt::ShiftModifier);
    click(a, Qt::ShiftModifier);
    EXPECT_EQ(selection(), std::vector<ObjectRef>({b}));
}

TEST_F(DesignerEditing, RubberBandSelectsWhatItTouchesAndAClickOnTheBandClearsIt)
{
    const QRectF band = canvas()->bandRect(0);
    // The press lands 5 mm right of and 1 mm below the band's top-left corner: inside the band,
    // left of A's x of 10 and above its y of 2, so it starts on empty band.
    const QPoint from = (band.topLeft() + QPointF(5, 1) * DesignerCanvas::kScale).toPoint();
    // Ending in the middle of B makes the rectangle cover only part of B and cross A. Both are
    // expected to be selected, so touching an object is enough. The line at y 12 lies below the
    // rectangle and stays unselected.
    const QPoint to = canvas()->objectRect(b).center().toPoint();
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(canvas(), to);
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(selection(), std::vector<ObjectRef>({a, b}));

    // A click on the same empty point of the band clears the selection and makes band 0 the
    // current band.
    QTest::mouseClick(canvas(), Qt::LeftButton, Qt::NoModifier, from);
    EXPECT_TRUE(selection().empty());
    EXPECT_EQ(canvas()->currentBand(), 0);
}

TEST_F(DesignerEditing, CopyPasteCutAndDeleteThroughTheKeys)
{
    click(a);
    click(b, Qt::ShiftModifier);
    key(Qt::Key_C, Qt::ControlModifier);
    key(Qt::Key_V, Qt::ControlModifier);
    // A lambda rather than a reference to the vector, so each call reads the band again after the
    // edits change it.
    const auto &objects
        = [this]() -> const std::vector<ReportObject> & { return doc().report().bands[0].objects; };
    ASSERT_EQ(objects().size(), 5U);
    // The paste appends after the three originals, so the copies become objects 3 and 4 of band 0
    // and are left selected.
    const ObjectRef pastedA {0, 3}, pastedB {0, 4};
    EXPECT_EQ(selection(), std::vector<ObjectRef>({pastedA, pastedB}));
    // The copies take free names and do not hide their originals.
    EXPECT_EQ(doc().object(pastedA).name, QStringLiteral("Memo3"));
    EXPECT_EQ(doc().object(pastedB).name, QStringLiteral("Memo4"));
    // Each copy lands one large step right of and one large step below its original.
    const double step = DesignerCanvas::kLargeStep;
    EXPECT_EQ(geometry(pastedA), geometry(a).translated(step, step));
    EXPECT_EQ(geometry(pastedB), geometry(b).translated(step, step));

    // Delete removes only the selected copies, leaving the three originals.
    key(Qt::Key_Delete);
    EXPECT_EQ(objects().size(), 3U);

    click(line);
    // Cut removes the line. Selecting band 0 then gives the paste a target with no object
    // selected.
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(objects().size(), 2U);
    canvas()->selectBand(0);
    key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(objects().size(), 3U);
    EXPECT_EQ(objects()[2].kind, ObjectKind::Line);
    // A line pasted after a cut keeps its exact geometry of (0, 12, 30, 0), without the offset the
    // copies got.
    EXPECT_EQ(objects()[2].geometry, QRectF(0, 12, 30, 0));

    // The two undos take back the paste and then the cut, so the original line, named Line1, is
    // back as the third object.
    window.undo();
    window.undo();
    EXPECT_EQ(objects().size(), 3U);
    EXPECT_EQ(objects()[2].name, QStringLiteral("Line1"));
}

TEST_F(DesignerEditing, DoubleClickEditsTheTextInPlace)
{
    QTest::mouseDClick(canvas(), Qt::LeftButton, Qt::NoModifier, centre(a));
    QPlainTextEdit *edit = canvas()->textEditor();
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, QStringLiteral("Pupils"));
    // Ctrl+Return commits the typed text and closes the in-place editor.
    QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(canvas()->textEditor(), nullptr);
    EXPECT_EQ(doc().object(a).text, QStringLiteral("Pupils"));

    QTest::mouseDClick(canvas(), Qt::LeftButton, Qt::NoModifier, centre(a));
    ASSERT_NE(canvas()->textEditor(), nullptr);
    QTest::keyClicks(canvas()->textEditor(), QStringLiteral("dropped"));
    // Escape closes the editor without committing, so the object keeps the text Pupils.
    QTest::keyClick(canvas()->textEditor(), Qt::Key_Escape);
    EXPECT_EQ(doc().object(a).text, QStringLiteral("Pupils"));

    // A double click on a line edits nothing.
    QTest::mouseDClick(canvas(), Qt::LeftButton, Qt::NoModifier, centre(line));
    EXPECT_EQ(canvas()->textEditor(), nullptr);
    // Neither the escaped edit nor the double click on the line left a step to undo, so one undo
    // returns A to its empty starting text.
    window.undo();
    EXPECT_EQ(doc().object(a).text, QString());
}

TEST_F(DesignerEditing, PropertyPanelShowsWhatTheKindHasAndSetsSeveralObjectsAtOnce)
{
    struct Case
    {
        std::vector<ObjectRef> selected;
        QStringList shownRows;
        QStringList hiddenRows;
    };
    // A text shows its text, font and frame rows; a line shows its line rows but no text rows; two
    // texts share text rows but hide Name; and a text with a line shows the geometry and line rows
    // but no text rows and no Name.
    const std::vector<Case> cases = {
        {{a},
         {"Name:", "Text:", "Bold", "Font size:", "Frame left"},
         {"Chart:", "Load picture..."}},
        {{line},
         {"Name:", "Line width:", "Line colour:"},
         {"Bold", "Text:", "Frame left", "Filled"}},
        {{a, b}, {"Bold", "Width:", "Text:"}, {"Name:"}},
        {{a, line}, {"Width:", "Line width:", "Visible"}, {"Bold", "Text:", "Filled", "Name:"}},
    };
    for (const Case &c : cases) {
        canvas()->setSelection(c.selected);
        for (const QString &label : c.shownRows)
            EXPECT_TRUE(shown(label)) << label.toStdString();
        for (const QString &label : c.hiddenRows)
            EXPECT_FALSE(shown(label)) << label.toStdString();
    }

    canvas()->setSelection({a, b});
    // Widths differ: the box shows no number until the user types one.
    auto *width = editor<QDoubleSpinBox>(QStringLiteral("Width:"));
    EXPECT_EQ(width->text(), width->specialValueText());
    // The special text must be non-empty, so the check above cannot pass just because both strings
    // are empty.
    EXPECT_FALSE(width->specialValueText().isEmpty());

    // Whole snapshots let the end of the test prove that the undos restore every field of both
    // objects.
    const ReportObject beforeA = doc().object(a), beforeB = doc().object(b);
    // One click on the shared Bold box sets bold on both selected objects and leaves their
    // geometry as it was.
    editor<QCheckBox>(QStringLiteral("Bold"))->click();
    EXPECT_TRUE(doc().object(a).font.bold);
    EXPECT_TRUE(doc().object(b).font.bold);
    EXPECT_EQ(doc().object(a).geometry, beforeA.geometry);
    EXPECT_EQ(doc().object(b).geometry, beforeB.geometry);
    EXPECT_EQ(editor<QCheckBox>(QStringLiteral("Bold"))->checkState(), Qt::Checked);

    width->setFocus();
    // selectAll makes the typed 25 replace whatever the box shows, here the special text.
    width->selectAll();
    QTest::keyClicks(width, QStringLiteral("25"));
    QTest::keyClick(width, Qt::Key_Return);
    // Only the width changes: each object keeps its own left, top and height.
    EXPECT_EQ(geometry(a), QRectF(10, 2, 25, 5));
    EXPECT_EQ(geometry(b), QRectF(40, 4, 25, 3));

    // Two undos, one for the width and one for Bold, restore both objects, so an edit across
    // several objects is a single step.
    window.undo();
    window.undo();
    EXPECT_EQ(doc().object(a), beforeA);
    EXPECT_EQ(doc().object(b), beforeB);
}

TEST_F(DesignerEditing, ZoomScalesThePageAndFitsItToTheWindow)
{
    DesignerView *view = window.view();
    const double widthAt100 = canvas()->objectRect(a).width();
    view->setZoom(2);
    // Doubling the zoom doubles an object's drawn width in pixels.
    EXPECT_DOUBLE_EQ(canvas()->objectRect(a).width(), 2 * widthAt100);
    // The canvas follows its size hint after a zoom change.
    EXPECT_EQ(canvas()->size(), canvas()->sizeHint());

    QComboBox *zoomBox = nullptr;
    // The zoom box is found by its tool tip; if several matched, the last one would win.
    for (QComboBox *box : window.findChildren<QComboBox *>())
        if (box->toolTip() == QStringLiteral("Zoom"))
            zoomBox = box;
    ASSERT_NE(zoomBox, nullptr);
    EXPECT_EQ(zoomBox->currentText(), QStringLiteral("200 %"));
    // The box offers the whole range the canvas supports.
    EXPECT_EQ(zoomBox->itemData(0).toInt(), qRound(DesignerCanvas::kMinZoom * 100));
    // The entry just before Page width is expected to hold the largest zoom, as a whole percentage
    // in its item data.
    const int largest = zoomBox->findText(QStringLiteral("Page width")) - 1;
    EXPECT_EQ(zoomBox->itemData(largest).toInt(), qRound(DesignerCanvas::kMaxZoom * 100));
    // Emitting activated imitates a user choosing an entry, which setCurrentIndex does not do.
    emit zoomBox->activated(0);
    EXPECT_DOUBLE_EQ(canvas()->zoom(), DesignerCanvas::kMinZoom);
    emit zoomBox->activated(zoomBox->findText(QStringLiteral("Page width")));
    EXPECT_EQ(zoomBox->currentText(), QStringLiteral("Page width"));
    // Page width makes the canvas as wide as the view's viewport, within one pixel of rounding.
    EXPECT_NEAR(canvas()->width(), view->viewport()->width(), 1);
    view->setFit(DesignerView::Fit::WholePage);
    // Whole page keeps the canvas no taller than the viewport, and it still does after the view
    // grows 200 pixels wider.
    EXPECT_LE(canvas()->height(), view->viewport()->height() + 1);
    view->resize(view->width() + 200, view->height());
    EXPECT_LE(canvas()->height(), view->viewport()->height() + 1);

    // A nudge is a step of the page whatever the zoom.
    click(a);
    key(Qt::Key_Left);
    // Left moves A from x 10 to 9.
    EXPECT_EQ(geometry(a).topLeft(), QPointF(9, 2));
    // Visible rulers and a non-null grab check that the window still lays out and paints after all
    // the zoom changes.
    EXPECT_TRUE(view->horizontalRuler()->isVisible());
    EXPECT_TRUE(view->verticalRuler()->isVisible());
    EXPECT_FALSE(window.grab().isNull());
}

TEST(DesignerCanvasTest, ThePageShowsFieldsWithoutTheirDataSet)
{
    // Each pair is the text stored in an object and the text the canvas draws. A plain field loses
    // its data set and quotes, even with a space after the dot. A field inside a function call and
    // a bare name are drawn as typed.
    const std::vector<std::pair<QString, QString>> cases = {
        {"[frxDBDataset1.\"Class\"] in [frxDBDataset2. \"Room\"]", "[Class] in [Room]"},
        {"[SUM(frxDBDataset1.\"Cost\")]", "[SUM(frxDBDataset1.\"Cost\")]"},
        {"Page [Page#]", "Page [Page#]"},
    };
    for (const auto &[text, shown] : cases)
        EXPECT_EQ(DesignerCanvas::shownText(text), shown) << text.toStdString();
}

} // namespace

TEST_F(DesignerEditing, TheWheelScrollsThePanelAndChangesOnlyANumberOrListInUse)
{
    canvas()->setSelection({a});
    // Sends one downward wheel notch, an angle delta of -120, straight to the widget at a point
    // inside it, whether or not the widget has focus.
    const auto turnWheel = [](QWidget *widget) {
        QWheelEvent wheel(QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &wheel);
    };
    auto *size = editor<QDoubleSpinBox>(QStringLiteral("Font size:"));
    auto *align = editor<QComboBox>(QStringLiteral("Horizontal alignment:"));
    ASSERT_TRUE(size && align);
    const ReportObject before = doc().object(a);

    // While the canvas keeps focus, the wheel over the unfocused size and alignment boxes changes
    // neither box nor the object.
    turnWheel(size);
    turnWheel(align);
    canvas()->setFocus();
    EXPECT_EQ(size->value(), 10);
    EXPECT_EQ(align->currentIndex(), 0);
    EXPECT_EQ(doc().object(a), before);

    // Once the box has focus, one notch down lowers the font size by one, from 10 to 9.
    size->setFocus();
    turnWheel(size);
    EXPECT_EQ(size->value(), 9);
    align->setFocus();
    turnWheel(align);
    // The object holds both changes made with focus: size 9 and an alignment other than Left.
    EXPECT_EQ(doc().object(a).font.size, 9);
    EXPECT_NE(doc().object(a).hAlign, HAlign::Left);
}

TEST_F(DesignerEditing, ThePropertyPanelFitsItsDock)
{
    // A narrow dock, as on a small screen or with large system fonts.
    auto *dock = window.findChild<QDockWidget *>(QStringLiteral("propertiesDock"));
    ASSERT_TRUE(dock);
    // Narrows the properties dock to 220 pixels across.
    window.resizeDocks({dock}, {220}, Qt::Horizontal);
    // Checks the form shown for a text, for a line and for an empty selection.
    for (const std::vector<ObjectRef> &selected :
         {std::vector<ObjectRef> {a}, std::vector<ObjectRef> {line}, std::vector<ObjectRef> {}}) {
        canvas()->setSelection(selected);
        // Lets pending layout run before positions are read.
        QCoreApplication::processEvents();
        const QWidget *panel = window.propertyPanel();
        // The parent of the first editor is taken as the widget that holds the rows, and its
        // direct children are the fields checked.
        const QWidget *fields = form()->editor(0)->parentWidget();
        for (const QWidget *field : fields->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // Fields hidden for this selection take no space, so they are skipped.
            if (!field->isVisibleTo(fields))
                continue;
            // Each field's rectangle is mapped into panel coordinates; its right edge must not
            // pass the panel's width.
            const QRect at(field->mapTo(panel, QPoint(0, 0)), field->size());
            EXPECT_LE(at.right(), panel->width()) << field->metaObject()->className();
        }
    }
}

// A left edge typed in the panel keeps the objects on the page, as far as their width allows:
// A4 with its default margins leaves its printable width for the band.
TEST_F(DesignerEditing, ALeftEdgeTypedPastThePageKeepsTheObjectsOnIt)
{
    const PageSetup &page = doc().report().page;
    // across is the printable width: the paper width less both margins. No object's right edge may
    // pass it.
    const double across = page.paperWidth() - page.marginLeft - page.marginRight;
    struct Case
    {
        const char *typed;
        std::vector<ObjectRef> selected;
        std::vector<double> lefts; // of A and B afterwards
    };
    // Cases run in order on the same objects. Typing 99999 for A alone stops it at across - 20,
    // its width. For A and B, each stops at across less its own width, 20 and 10. Typing 15 moves
    // both to 15. Typing 0 for B alone moves only B to 0 and leaves A at 15.
    const std::vector<Case> cases {
        {"99999", {a}, {across - 20, 40}},
        {"99999", {a, b}, {across - 20, across - 10}},
        {"15", {a, b}, {15, 15}},
        {"0", {b}, {15, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        canvas()->setSelection(c.selected);
        auto *left = editor<QDoubleSpinBox>(QStringLiteral("Left:"));
        ASSERT_NE(left, nullptr);
        left->setFocus();
        left->selectAll();
        QTest::keyClicks(left, QString::fromLatin1(c.typed));
        QTest::keyClick(left, Qt::Key_Return);
        EXPECT_EQ(geometry(a).left(), c.lefts[0]);
        EXPECT_EQ(geometry(b).left(), c.lefts[1]);
        EXPECT_LE(geometry(a).right(), across);
        EXPECT_LE(geometry(b).right(), across);
        // Moves focus off the box, so none of the panel's boxes holds focus when the next case
        // changes the selection.
        canvas()->setFocus();
    }
}
