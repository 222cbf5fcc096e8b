/*
 * Tests DesignerDocument, the editable report template: bands and objects are added, moved,
 * resized, aligned, pasted and changed through its methods, and each edit is one step that undo
 * and redo walk through. save writes a file that loadTemplate must read back equal, and it refuses
 * a template the reader would reject before touching the file. Several tests fix the limits:
 * objects stop at the band's left edge and within kMaxTemplateLength. DesignerEditTest gives the
 * two-object band most of these tests start from.
 */
#include "platform/report/designer/DesignerDocument.h"
#include "platform/errors/Exceptions.h"
#include "platform/report/TemplateFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace report;

namespace {

// Two texts on one band: A at (10, 2) 20x5, B at (40, 4) 10x3.
class DesignerEditTest : public ::testing::Test
{
protected:
    // addBand returns the band's index, and addObject returns an ObjectRef of band and object
    // index; A is named Memo1 and B Memo2.
    void SetUp() override
    {
        band = doc.addBand(BandKind::MasterData);
        a = doc.addObject(band, ObjectKind::Text, QRectF(10, 2, 20, 5));
        b = doc.addObject(band, ObjectKind::Text, QRectF(40, 4, 10, 3));
    }
    QRectF geometry(ObjectRef ref) const { return doc.object(ref).geometry; }

    DesignerDocument doc;
    int band = -1;
    ObjectRef a, b;
};

TEST(DesignerDocumentTest, TemplateBuiltBySteps_SavesAndReloadsEqual)
{
    DesignerDocument doc;
    const int title = doc.addBand(BandKind::ReportTitle);
    // object() gives a copy: the heading is changed here and only takes effect through setObject,
    // which returns false when it refuses.
    ReportObject heading
        = doc.object(doc.addObject(title, ObjectKind::Text, QRectF(0, 0, 190, 10)));
    heading.text = QStringLiteral("Greenfield School");
    heading.font.bold = true;
    ASSERT_TRUE(doc.setObject({title, 0}, heading));

    const int data = doc.addBand(BandKind::MasterData);
    // Dropping a field binds the band to the dataset and makes a text holding the field reference;
    // it is named Memo2 because the heading took Memo1.
    const ObjectRef cell
        = doc.dropField(data, QStringLiteral("frxDBDataset1"), QStringLiteral("LastName"), {5, 1});
    ReportObject bound = doc.object(cell);
    bound.beforePrint = QStringLiteral("if (self.Text == '') self.Visible = false;");
    ASSERT_TRUE(doc.setObject(cell, bound));
    doc.setVariables({{QStringLiteral("SQL"), QStringLiteral("SELECT * FROM Students")}});
    // A name that another object has is refused.
    bound.name = QStringLiteral("Memo1");
    // The refused change leaves the object as it was, so the checks below still find Memo2.
    EXPECT_FALSE(doc.setObject(cell, bound));

    const Template &built = doc.report();
    ASSERT_EQ(built.bands.size(), 2u);
    EXPECT_EQ(built.bands[1].dataSet, QStringLiteral("frxDBDataset1"));
    EXPECT_EQ(built.bands[1].objects[0].name, QStringLiteral("Memo2"));
    EXPECT_EQ(built.bands[1].objects[0].text, QStringLiteral("[frxDBDataset1.\"LastName\"]"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Class list.krp"));
    // Saving clears the modified flag and records the path.
    doc.save(path);
    EXPECT_FALSE(doc.isModified());
    EXPECT_EQ(doc.filePath(), path);
    EXPECT_EQ(loadTemplate(path), built);
}

// Each band goes to its printing-order place, and addBand returns the index where it landed:
// ReportTitle goes first at 0, and the second MasterData follows the first at 2, ahead of
// PageFooter. Names are numbered per kind.
TEST(DesignerDocumentTest, BandsGoInPrintingOrder)
{
    DesignerDocument doc;
    doc.addBand(BandKind::PageFooter);
    doc.addBand(BandKind::MasterData);
    EXPECT_EQ(doc.addBand(BandKind::ReportTitle), 0);
    EXPECT_EQ(doc.addBand(BandKind::MasterData), 2);
    QStringList names;
    for (const Band &b : doc.report().bands)
        names << b.name;
    EXPECT_EQ(names, QStringList({"ReportTitle1", "MasterData1", "MasterData2", "PageFooter1"}));
}

TEST_F(DesignerEditTest, MoveResizeAndAlignChangePositions)
{
    // Each object is held on its own: A would reach x -5 and stops at 0, while B moves the full
    // 15.
    doc.moveObjects({a, b}, QPointF(-15, 1));
    EXPECT_EQ(geometry(a), QRectF(0, 3, 20, 5)); // stopped at the band's left edge
    EXPECT_EQ(geometry(b), QRectF(25, 5, 10, 3));

    doc.resizeObject(b, QRectF(25, 5, 30, 6));
    EXPECT_EQ(geometry(b), QRectF(25, 5, 30, 6));

    struct Case
    {
        Alignment alignment;
        QRectF expected; // of B, aligned with A at (0, 3) 20x5
    };
    // B is wider than A: aligned right or centred it stops at the band's left edge, where a
    // template file can still hold it.
    const std::vector<Case> cases {
        {Alignment::Left, QRectF(0, 5, 30, 6)},
        {Alignment::Right, QRectF(0, 5, 30, 6)},
        {Alignment::Top, QRectF(25, 3, 30, 6)},
        {Alignment::Bottom, QRectF(25, 2, 30, 6)},
        {Alignment::HorizontalCenter, QRectF(0, 5, 30, 6)},
        {Alignment::VerticalCenter, QRectF(25, 2.5, 30, 6)},
    };
    // Each alignment is undone, so every case starts from A (0, 3, 20, 5) and B (25, 5, 30, 6); A
    // is the reference and never moves. Bottom: A's bottom is 8 and B is 6 high, so B's y is 2;
    // VerticalCenter: A's centre is 5.5, so y is 2.5.
    for (const Case &c : cases) {
        doc.alignObjects({a, b}, c.alignment);
        EXPECT_EQ(geometry(b), c.expected) << int(c.alignment);
        EXPECT_EQ(geometry(a), QRectF(0, 3, 20, 5));
        doc.undo();
    }
}

// Whatever is pasted, moved or resized, the template saves and opens again: objects stop at the
// largest length a template file holds.
TEST_F(DesignerEditTest, ObjectsAtTheFileLimitsSaveAndOpenAgain)
{
    // The tall object keeps its x of 5, while its height is cut to max and its y goes to 0. The
    // object near the edge is pushed back so its far corner is at (max, max). The right-to-left
    // line, reaching from 4 to -26, is shifted so its left end is at 0.
    const double max = kMaxTemplateLength;
    ReportObject tall;
    tall.geometry = QRectF(5, 5, 10, 12000);
    ReportObject nearEdge;
    nearEdge.geometry = QRectF(max - 3, max - 2, 30, 20);
    ReportObject line;
    line.kind = ObjectKind::Line;
    line.geometry = QRectF(4, 50, -30, 0); // drawn right to left
    const std::vector<ObjectRef> pasted = doc.pasteObjects(band, {tall, nearEdge, line}, 5);
    ASSERT_EQ(pasted.size(), 3u);
    EXPECT_EQ(geometry(pasted[0]), QRectF(5, 0, 10, max));
    EXPECT_EQ(geometry(pasted[1]), QRectF(max - 30, max - 20, 30, 20));
    EXPECT_EQ(geometry(pasted[2]), QRectF(30, 50, -30, 0));
    // Pasted again onto itself, the copy would move past the edge: it stays at it.
    const std::vector<ObjectRef> again = doc.pasteObjects(band, {doc.object(pasted[1])}, 5);
    EXPECT_EQ(geometry(again.front()), QRectF(max - 30, max - 20, 30, 20));

    // Both stop with their right edges at max, while the small vertical move of 0.1 is kept.
    doc.moveObjects({a, b}, QPointF(2 * max, 0.1));
    EXPECT_EQ(geometry(a), QRectF(max - 20, 2.1, 20, 5));
    EXPECT_EQ(geometry(b), QRectF(max - 10, 4.1, 10, 3));
    // Width and height are both held, so the right edge stays at max and the bottom reaches max.
    doc.resizeObject(b, QRectF(max - 10, 4.1, 500, 3 * max));
    EXPECT_EQ(geometry(b), QRectF(max - 10, 4.1, 10, max - 4.1));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Edge.krp"));
    doc.save(path);
    EXPECT_EQ(loadTemplate(path), doc.report());
}

// A template the reader would refuse is refused before the file is touched, with the reader's
// reason.
TEST_F(DesignerEditTest, ATemplateThatWouldNotOpenAgainIsNotSaved)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Class list.krp"));
    // A first save of the valid template, whose bytes are kept to show the refused save below
    // writes nothing.
    doc.save(path);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();
    saved.close();

    Band tooHigh = doc.report().bands[std::size_t(band)];
    tooHigh.height = 12000;
    // A height of 12000 is one the reader refuses, so the next save throws FileCreateError
    // carrying the reader's reason, and the document stays modified.
    doc.setBandProperties(band, tooHigh);
    try {
        doc.save(path);
        ADD_FAILURE() << "saved a template that cannot be opened";
    } catch (const err::FileCreateError &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Cannot create file %1. Cannot read report Class "
                                 "list.krp: band 1: height out of range")
                      .arg(path));
    }
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), before);
    EXPECT_TRUE(doc.isModified());
}

TEST_F(DesignerEditTest, UndoRestoresAndRedoReapplies)
{
    const Template before = doc.report();
    doc.deleteObjects({a});
    // After A is deleted, index 0 of the band is B, so this moves B.
    doc.moveObjects({{band, 0}}, QPointF(1, 1));
    const Template after = doc.report();
    ASSERT_EQ(after.bands[0].objects.size(), 1u);

    doc.undo();
    doc.undo();
    EXPECT_EQ(doc.report(), before);
    doc.redo();
    doc.redo();
    EXPECT_EQ(doc.report(), after);
    EXPECT_FALSE(doc.canRedo());

    doc.undo();
    doc.addObject(band, ObjectKind::Line, QRectF(0, 0, 10, 0));
    // Undoing once and then making a new edit leaves no step to redo.
    EXPECT_FALSE(doc.canRedo()); // a new edit drops what was undone
}

} // namespace

namespace {

TEST_F(DesignerEditTest, PastedObjectsTakeFreeNamesAndMoveOffTheirOriginals)
{
    std::vector<ReportObject> copied {doc.object(a), doc.object(b)};
    // The copies would cover their originals, so they move by 5: A at (10, 2) lands at (15, 7).
    // They take indexes 2 and 3 and the next free names, Memo3 and Memo4. The band grows to 12,
    // the bottom of B's copy, 9 plus 3.
    const auto pasted = doc.pasteObjects(band, copied, 5);
    ASSERT_EQ(pasted, std::vector<ObjectRef>({{band, 2}, {band, 3}}));
    EXPECT_EQ(doc.object(pasted[0]).name, QStringLiteral("Memo3"));
    EXPECT_EQ(geometry(pasted[0]), QRectF(15, 7, 20, 5));
    EXPECT_EQ(geometry(pasted[1]), QRectF(45, 9, 10, 3));
    // The band grows to hold them.
    EXPECT_EQ(doc.report().bands[std::size_t(band)].height, 12);

    // A second paste of the same objects moves on until nothing is covered.
    const auto again = doc.pasteObjects(band, copied, 5);
    // An offset of 5 would cover the first copies, so these move by 10, and they are named Memo5
    // and Memo6.
    EXPECT_EQ(geometry(again[0]), QRectF(20, 12, 20, 5));
    EXPECT_EQ(doc.object(again[1]).name, QStringLiteral("Memo6"));

    // Each paste is one undo step, so two undos leave only A and B.
    doc.undo();
    doc.undo();
    EXPECT_EQ(doc.report().bands[std::size_t(band)].objects.size(), 2U);
}

TEST_F(DesignerEditTest, ChangeObjectsIsOneStepAndKeepsNames)
{
    // The function runs on each object; its font change is kept but its name change is not, so A
    // stays Memo1, and one undo reverts both objects.
    doc.changeObjects({a, b}, [](ReportObject &o) {
        o.font.bold = true;
        o.name = QStringLiteral("Same");
    });
    EXPECT_TRUE(doc.object(a).font.bold);
    EXPECT_TRUE(doc.object(b).font.bold);
    EXPECT_EQ(doc.object(a).name, QStringLiteral("Memo1"));
    doc.undo();
    EXPECT_FALSE(doc.object(a).font.bold);
    EXPECT_FALSE(doc.object(b).font.bold);
}

} // namespace
