#include "platform/report/DesignerWindow.h"
#include "platform/report/DesignerCanvas.h"
#include "platform/report/DesignerPropertyPanel.h"
#include "platform/report/DesignerVariablesEditor.h"
#include "platform/report/TemplateFile.h"

#include "ScriptedDialogs.h"
#include "TestFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace report;

namespace {

void sendMouse(QWidget *widget, QEvent::Type type, QPointF pos)
{
    const Qt::MouseButtons held
        = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Presses at `from`, moves to `to` and releases there.
void drag(QWidget *widget, QPointF from, QPointF to)
{
    sendMouse(widget, QEvent::MouseButtonPress, from);
    sendMouse(widget, QEvent::MouseMove, (from + to) / 2);
    sendMouse(widget, QEvent::MouseMove, to);
    sendMouse(widget, QEvent::MouseButtonRelease, to);
}

// A data sets hook that offers the same data sets whatever the template.
DataSetsHook fixedDataSets(std::vector<DataSetFields> dataSets)
{
    return [dataSets](const Template &) { return dataSets; };
}

// Drags LastName of frxDBDataset1 onto the widget and drops it at `at`.
void dropField(QWidget *widget, QPointF at)
{
    const std::unique_ptr<QMimeData> field(
        fieldMimeData({QStringLiteral("frxDBDataset1"), QStringLiteral("LastName")}));
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, field.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    QDropEvent drop(at, Qt::CopyAction, field.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
}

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
    window.setPreviewHook([&](const Template &t) { previewed.push_back(t); });
    DesignerDocument &doc = window.document();

    window.addBand(BandKind::ReportTitle);
    window.addObject(ObjectKind::Text);
    ReportObject heading = doc.object(window.canvas()->selection().front());
    heading.text = QStringLiteral("Greenfield School");
    ASSERT_TRUE(doc.setObject(window.canvas()->selection().front(), heading));

    window.addBand(BandKind::MasterData);
    dropField(window.canvas(),
              window.canvas()->bandRect(1).topLeft() + QPointF(12, 4) * DesignerCanvas::kScale);
    ASSERT_EQ(window.canvas()->selection(), std::vector<ObjectRef>({{1, 0}}));
    ReportObject cell = doc.object({1, 0});
    EXPECT_EQ(cell.text, QStringLiteral("[frxDBDataset1.\"LastName\"]"));
    EXPECT_EQ(cell.geometry.topLeft(), QPointF(12, 4));
    cell.beforePrint = QStringLiteral("self.FontColor = 255;");
    ASSERT_TRUE(doc.setObject({1, 0}, cell));

    window.variablesEditor()->sqlEdit()->setPlainText(QStringLiteral("SELECT * FROM Students"));
    ASSERT_TRUE(window.variablesEditor()->apply());

    const QString path = dir.filePath(QStringLiteral("Class list"));
    dialogs->answerPath(path);
    ASSERT_TRUE(window.saveReportAs());
    EXPECT_EQ(doc.filePath(), path + kTemplateExtension);
    EXPECT_FALSE(doc.isModified());

    const Template built = doc.report();
    EXPECT_EQ(built.bands[1].dataSet, QStringLiteral("frxDBDataset1"));
    EXPECT_EQ(built.variable(QStringLiteral("SQL")), QStringLiteral("SELECT * FROM Students"));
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
    drag(canvas, centre, centre + QPointF(10 * k, 2 * k));
    EXPECT_EQ(doc.object(ref).geometry, QRectF(20, 4, 20, 5));

    const QPointF corner = canvas->objectRect(ref).bottomRight();
    drag(canvas, corner, corner + QPointF(5 * k, 1 * k));
    EXPECT_EQ(doc.object(ref).geometry, QRectF(20, 4, 25, 6));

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

    for (QCheckBox *box : window.propertyPanel()->findChildren<QCheckBox *>())
        if (box->text() == QStringLiteral("Bold"))
            box->click();
    ReportObject expected = added;
    expected.font.bold = true;
    EXPECT_EQ(doc.object({0, 0}), expected);

    for (QComboBox *combo : window.propertyPanel()->findChildren<QComboBox *>())
        if (const int i = combo->findText(QStringLiteral("frxDBDataset1.LastName")); i >= 0)
            emit combo->activated(i);
    expected.text = QStringLiteral("[frxDBDataset1.\"LastName\"]");
    EXPECT_EQ(doc.object({0, 0}), expected);

    window.show();
    EXPECT_FALSE(window.canvas()->grab().isNull());
    window.undo();
    window.undo();
    EXPECT_EQ(doc.object({0, 0}), added);
}

TEST_F(DesignerWindowTest, DamagedFile_IsRefusedWithItsReasonAndTheTemplateStays)
{
    window.addBand(BandKind::PageHeader);
    dialogs->answerPath(dir.filePath(QStringLiteral("Kept.krp")));
    ASSERT_TRUE(window.saveReportAs());
    window.addBand(BandKind::PageFooter);
    const Template before = window.document().report();

    const QString damaged = dir.filePath(QStringLiteral("Broken.krp"));
    testing_support::writeFile(damaged,
                               "{\"format\": \"kestrova-report\", \"version\": 1, \"bands\": [");
    dialogs->answer(ui::Answer::No); // do not save the changes first
    dialogs->answerPath(damaged);
    window.openReport();

    const QStringList texts = dialogs->texts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], QStringLiteral("Save changes to Kept.krp?"));
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("Cannot read report Broken.krp: ")))
        << texts[1].toStdString();
    EXPECT_EQ(window.document().report(), before);
    EXPECT_EQ(window.document().filePath(), dir.filePath(QStringLiteral("Kept.krp")));
    EXPECT_TRUE(window.document().isModified());
    EXPECT_TRUE(window.document().canUndo());
}

} // namespace
