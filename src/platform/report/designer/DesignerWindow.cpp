/*
 * Builds the report designer's main window around a DesignerDocument it owns. The canvas sits in a
 * DesignerView at the centre, the data tree and variables editor share a tabbed dock on the left,
 * and the property panel is docked on the right. Every menu command is made by command(), which
 * routes it through err::guard, and acts on the document and on the canvas selection. The
 * document's changed signal then updates the commands and title, asks the host for data sets when
 * the variables differ from the last request, and refreshes the canvas's field problem marks. New,
 * open and close first pass through maybeSave.
 */
#include "platform/report/designer/DesignerWindow.h"

#include "platform/errors/Exceptions.h"
#include "platform/errors/Guard.h"
#include "platform/report/designer/DesignerCanvas.h"
#include "platform/report/designer/DesignerClipboard.h"
#include "platform/report/designer/DesignerFieldCheck.h"
#include "platform/report/designer/DesignerPropertyPanel.h"
#include "platform/report/designer/DesignerVariablesEditor.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/ReplaceQuestion.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QTabWidget>
#include <QToolBar>

#include <functional>

namespace report {

namespace {

// %1 receives kTemplateExtension when the open and save dialogs are shown.
const QString kFileFilter = QStringLiteral("Custom Report (*%1);;Any File (*)");

struct BandCommand
{
    BandKind kind;
    const char *caption;
};

// Captions are only marked here, under the window's translation context; tr(c.caption) translates
// them when the menus are built.
const BandCommand kBandCommands[] = {
    {BandKind::ReportTitle, QT_TRANSLATE_NOOP("report::DesignerWindow", "Report &Title")},
    {BandKind::PageHeader, QT_TRANSLATE_NOOP("report::DesignerWindow", "Page &Header")},
    {BandKind::GroupHeader, QT_TRANSLATE_NOOP("report::DesignerWindow", "&Group Header")},
    {BandKind::MasterData, QT_TRANSLATE_NOOP("report::DesignerWindow", "&Master Data")},
    {BandKind::GroupFooter, QT_TRANSLATE_NOOP("report::DesignerWindow", "Group F&ooter")},
    {BandKind::ReportSummary, QT_TRANSLATE_NOOP("report::DesignerWindow", "Report &Summary")},
    {BandKind::PageFooter, QT_TRANSLATE_NOOP("report::DesignerWindow", "Page &Footer")},
};

struct ObjectCommand
{
    ObjectKind kind;
    const char *caption;
    QSizeF size; // millimetres
};

// addObject uses each size for the new object's rectangle at the band's origin; a Line is 0 mm
// high.
const ObjectCommand kObjectCommands[] = {
    {ObjectKind::Text, QT_TRANSLATE_NOOP("report::DesignerWindow", "&Text"), {30, 5}},
    {ObjectKind::Line, QT_TRANSLATE_NOOP("report::DesignerWindow", "&Line"), {30, 0}},
    {ObjectKind::Rectangle, QT_TRANSLATE_NOOP("report::DesignerWindow", "&Rectangle"), {30, 10}},
    {ObjectKind::Picture, QT_TRANSLATE_NOOP("report::DesignerWindow", "&Picture"), {20, 20}},
    {ObjectKind::Chart, QT_TRANSLATE_NOOP("report::DesignerWindow", "&Chart"), {80, 50}},
};

struct AlignCommand
{
    Alignment alignment;
    const char *caption;
};

// Zoom in and out by this factor.
constexpr double kZoomStep = 1.25;
// The sizes the zoom box offers, from the canvas's smallest zoom to its largest.
const int kZoomPercents[] = {25, 50, 75, 100, 150, 200, 300, 400};

const AlignCommand kAlignCommands[] = {
    {Alignment::Left, QT_TRANSLATE_NOOP("report::DesignerWindow", "&Left Edges")},
    {Alignment::Right, QT_TRANSLATE_NOOP("report::DesignerWindow", "&Right Edges")},
    {Alignment::Top, QT_TRANSLATE_NOOP("report::DesignerWindow", "&Top Edges")},
    {Alignment::Bottom, QT_TRANSLATE_NOOP("report::DesignerWindow", "&Bottom Edges")},
    {Alignment::HorizontalCenter,
     QT_TRANSLATE_NOOP("report::DesignerWindow", "&Horizontal Centres")},
    {Alignment::VerticalCenter, QT_TRANSLATE_NOOP("report::DesignerWindow", "&Vertical Centres")},
};

} // namespace

// m_document is declared before the widgets, so it already exists when this list hands them a
// reference to it.
DesignerWindow::DesignerWindow(QWidget *parent)
    : QMainWindow(parent), m_canvas(new DesignerCanvas(m_document)),
      m_view(new DesignerView(m_canvas)), m_dataTree(new DesignerDataTree),
      m_variables(new DesignerVariablesEditor(m_document)),
      m_properties(new DesignerPropertyPanel(m_document))
{
    // Closing the designer never ends the program, whatever other windows are open.
    setAttribute(Qt::WA_QuitOnClose, false);
    setCentralWidget(m_view);

    auto *tabs = new QTabWidget;
    tabs->addTab(m_dataTree, tr("Data"));
    tabs->addTab(m_variables, tr("Variables"));
    auto *left = new QDockWidget(tr("Data and Variables"));
    // QMainWindow's saveState and restoreState use these object names to tell docks and toolbars
    // apart.
    left->setObjectName(QStringLiteral("dataDock"));
    left->setWidget(tabs);
    addDockWidget(Qt::LeftDockWidgetArea, left);
    auto *right = new QDockWidget(tr("Properties"));
    right->setObjectName(QStringLiteral("propertiesDock"));
    right->setWidget(m_properties);
    addDockWidget(Qt::RightDockWidgetArea, right);
    // The page gets the room the panels do not need.
    resizeDocks({left, right}, {240, 360}, Qt::Horizontal);

    createMenus();
    // A selection change repaints the property panel for the selected objects and current band,
    // and re-enables the commands that depend on the selection.
    connect(m_canvas, &DesignerCanvas::selectionChanged, this, [this] {
        m_properties->showSelection(m_canvas->selection(), m_canvas->currentBand());
        updateCommands();
    });
    connect(&m_document, &DesignerDocument::changed, this, &DesignerWindow::documentChanged);
    connect(m_view, &DesignerView::zoomChanged, this, &DesignerWindow::showZoom);
    connect(m_canvas, &DesignerCanvas::layoutChanged, this, &DesignerWindow::showZoom);
    resize(1100, 750);
    m_canvas->adjustSize();
    updateCommands();
    showZoom();
}

// std::invoke(slot, this) accepts both member function pointers and lambdas that take the window.
// The triggered bool is dropped. The action is returned so callers can keep it or add it to a
// toolbar.
template<typename Slot>
QAction *DesignerWindow::command(QMenu *menu, const QString &caption, Slot slot, QKeySequence key)
{
    QAction *action = menu->addAction(caption);
    action->setShortcut(key);
    connect(action, &QAction::triggered, this,
            err::guard([this, slot](bool) { std::invoke(slot, this); }));
    return action;
}

void DesignerWindow::createMenus()
{
    QMenu *file = menuBar()->addMenu(tr("&File"));
    command(file, tr("&New"), &DesignerWindow::newReport, QKeySequence::New);
    command(file, tr("&Open..."), &DesignerWindow::openReport, QKeySequence::Open);
    command(file, tr("&Save"), &DesignerWindow::saveReport, QKeySequence::Save);
    command(file, tr("Save &As..."), &DesignerWindow::saveReportAs, QKeySequence::SaveAs);
    file->addSeparator();
    m_previewAction = command(file, tr("Pre&view"), &DesignerWindow::preview, QKeySequence::Print);
    file->addSeparator();
    command(file, tr("&Close"), &QWidget::close);

    QMenu *edit = menuBar()->addMenu(tr("&Edit"));
    m_undo = command(edit, tr("&Undo"), &DesignerWindow::undo, QKeySequence::Undo);
    m_redo = command(edit, tr("&Redo"), &DesignerWindow::redo, QKeySequence::Redo);
    edit->addSeparator();
    m_cut = command(edit, tr("Cu&t"), &DesignerWindow::cutSelection, QKeySequence::Cut);
    m_copy = command(edit, tr("&Copy"), &DesignerWindow::copySelection, QKeySequence::Copy);
    QAction *paste = command(edit, tr("&Paste"), &DesignerWindow::paste, QKeySequence::Paste);
    m_delete = command(edit, tr("&Delete"), &DesignerWindow::deleteSelection, QKeySequence::Delete);
    // These keys belong to the page, not to the text being edited in a panel.
    for (QAction *action : {m_cut, m_copy, paste, m_delete}) {
        action->setShortcutContext(Qt::WidgetShortcut);
        m_canvas->addAction(action);
    }
    QMenu *align = edit->addMenu(tr("&Align"));
    for (const AlignCommand &c : kAlignCommands)
        command(align, tr(c.caption),
                [a = c.alignment](DesignerWindow *w) { w->alignSelection(a); });

    createViewMenu();

    QMenu *insert = menuBar()->addMenu(tr("&Insert"));
    QMenu *bands = insert->addMenu(tr("&Band"));
    for (const BandCommand &c : kBandCommands)
        command(bands, tr(c.caption), [k = c.kind](DesignerWindow *w) { w->addBand(k); });
    insert->addSeparator();
    QToolBar *tools = addToolBar(tr("Objects"));
    tools->setObjectName(QStringLiteral("objectTools"));
    // The same action is added to the Insert menu and to the toolbar, so both trigger one command.
    for (const ObjectCommand &c : kObjectCommands)
        tools->addAction(
            command(insert, tr(c.caption), [k = c.kind](DesignerWindow *w) { w->addObject(k); }));
    tools->addSeparator();
    tools->addAction(m_undo);
    tools->addAction(m_redo);
    tools->addAction(m_delete);
    tools->addAction(m_previewAction);
    tools->addSeparator();
    // createZoomBox sets m_zoom; until then showZoom returns without doing anything.
    tools->addWidget(createZoomBox());
}

void DesignerWindow::createViewMenu()
{
    QMenu *view = menuBar()->addMenu(tr("&View"));
    command(
        view, tr("Zoom &In"),
        [](DesignerWindow *w) { w->m_view->setZoom(w->m_canvas->zoom() * kZoomStep); },
        QKeySequence::ZoomIn);
    command(
        view, tr("Zoom &Out"),
        [](DesignerWindow *w) { w->m_view->setZoom(w->m_canvas->zoom() / kZoomStep); },
        QKeySequence::ZoomOut);
    command(
        view, tr("&100 %"), [](DesignerWindow *w) { w->m_view->setZoom(1); },
        QKeySequence(Qt::CTRL | Qt::Key_0));
    command(view, tr("Page &Width"),
            [](DesignerWindow *w) { w->m_view->setFit(DesignerView::Fit::PageWidth); });
    command(view, tr("Whole &Page"),
            [](DesignerWindow *w) { w->m_view->setFit(DesignerView::Fit::WholePage); });
    view->addSeparator();
    QAction *grid = view->addAction(tr("Show &Grid"));
    grid->setCheckable(true);
    grid->setChecked(m_canvas->showsGrid());
    connect(grid, &QAction::toggled, m_canvas, &DesignerCanvas::setShowGrid);
    QAction *snap = view->addAction(tr("&Snap to Grid"));
    snap->setCheckable(true);
    snap->setChecked(m_canvas->snapsToGrid());
    connect(snap, &QAction::toggled, m_canvas, &DesignerCanvas::setSnapToGrid);
}

QComboBox *DesignerWindow::createZoomBox()
{
    m_zoom = new QComboBox;
    m_zoom->setEditable(true);
    m_zoom->setInsertPolicy(QComboBox::NoInsert);
    m_zoom->setToolTip(tr("Zoom"));
    for (const int percent : kZoomPercents)
        m_zoom->addItem(tr("%1 %").arg(percent), percent);
    m_zoom->addItem(tr("Page width"), int(DesignerView::Fit::PageWidth));
    m_zoom->addItem(tr("Whole page"), int(DesignerView::Fit::WholePage));
    // An index past the percentage entries is a fit, whose item data is the Fit value; any other
    // index carries a percentage. Example: index 3 has data 100 and sets zoom 1.0, while index 8
    // has data 1, which is Fit::PageWidth.
    connect(m_zoom, &QComboBox::activated, this, err::guard([this](int index) {
                const int value = m_zoom->itemData(index).toInt();
                if (index >= int(std::size(kZoomPercents)))
                    m_view->setFit(DesignerView::Fit(value));
                else
                    m_view->setZoom(value / 100.0);
            }));
    // Typed text such as "130 %" or "130" gives zoom 1.3. Text that does not parse leaves the zoom
    // alone, and showZoom then rewrites the box with the zoom in force.
    connect(m_zoom->lineEdit(), &QLineEdit::returnPressed, this, err::guard([this] {
                bool ok = false;
                const double percent
                    = m_zoom->currentText().remove(QLatin1Char('%')).trimmed().toDouble(&ok);
                if (ok)
                    m_view->setZoom(percent / 100);
                showZoom();
            }));
    return m_zoom;
}

void DesignerWindow::showZoom()
{
    if (!m_zoom)
        return;
    switch (m_view->fit()) {
    case DesignerView::Fit::PageWidth:
        m_zoom->setEditText(tr("Page width"));
        break;
    case DesignerView::Fit::WholePage:
        m_zoom->setEditText(tr("Whole page"));
        break;
    case DesignerView::Fit::None:
        // The percentage is rounded: a zoom of 1.5625 shows as 156 %.
        m_zoom->setEditText(tr("%1 %").arg(qRound(m_canvas->zoom() * 100)));
        break;
    }
}

void DesignerWindow::updateCommands()
{
    // completeBaseName drops only the last suffix, so a file named a.b.ext shows as "a.b". Qt
    // replaces [*] in the title with * while windowModified is true.
    const QString name = m_document.filePath().isEmpty()
        ? tr("Untitled")
        : QFileInfo(m_document.filePath()).completeBaseName();
    setWindowTitle(tr("Report Designer - %1[*]").arg(name));
    setWindowModified(m_document.isModified());
    m_undo->setEnabled(m_document.canUndo());
    m_redo->setEnabled(m_document.canRedo());
    // Preview stays disabled until a preview hook is set.
    m_previewAction->setEnabled(bool(m_preview));
    // Delete also works on a current band, but cut and copy need selected objects.
    m_delete->setEnabled(!m_canvas->selection().empty() || m_canvas->currentBand() >= 0);
    m_cut->setEnabled(!m_canvas->selection().empty());
    m_copy->setEnabled(!m_canvas->selection().empty());
}

void DesignerWindow::documentChanged()
{
    updateCommands();
    // Data sets are refreshed before problems are computed, so the marks check fields against the
    // current sets.
    refreshDataSets();
    if (m_dataSetsHook)
        m_canvas->setProblems(fieldProblems(m_document.report(), m_dataSets));
}

void DesignerWindow::refreshDataSets()
{
    // The hook runs only when the variables differ from the last request, so edits to bands or
    // objects do not call it. An empty m_dataSetsFor forces a request.
    if (!m_dataSetsHook || m_dataSetsFor == m_document.report().variables)
        return;
    m_dataSetsFor = m_document.report().variables;
    m_dataSets = m_dataSetsHook(m_document.report());
    m_dataTree->setDataSets(m_dataSets);
    m_properties->setDataSets(m_dataSets);
}

void DesignerWindow::setDataSets(DataSetsHook hook)
{
    m_dataSetsHook = std::move(hook);
    // Resetting makes the next refresh call the new hook even when the variables have not changed.
    m_dataSetsFor.reset();
    documentChanged();
}

void DesignerWindow::setPreviewHook(PreviewHook hook)
{
    m_preview = std::move(hook);
    updateCommands();
}

QString DesignerWindow::dialogFolder() const
{
    return m_document.filePath().isEmpty() ? m_reportFolder
                                           : QFileInfo(m_document.filePath()).absolutePath();
}

bool DesignerWindow::maybeSave()
{
    if (!m_document.isModified())
        return true;
    const QString name = m_document.filePath().isEmpty()
        ? tr("the new report")
        : QFileInfo(m_document.filePath()).fileName();
    // Yes returns the save's result, so a failed or cancelled save stops the caller. No discards
    // the changes. Cancel, or any other answer, stops the caller.
    switch (ui::dialogs().question(tr("Save changes to %1?").arg(name), ui::Buttons::YesNoCancel)) {
    case ui::Answer::Yes:
        return saveReport();
    case ui::Answer::No:
        return true;
    default:
        return false;
    }
}

void DesignerWindow::newReport()
{
    if (!maybeSave())
        return;
    m_document.newTemplate();
    // Band indexes of the old template mean nothing in the new one, so the band selection is
    // cleared.
    m_canvas->selectBand(-1);
}

void DesignerWindow::openReport()
{
    if (!maybeSave())
        return;
    const QString path = ui::dialogs().openFileName(tr("Open Report"), dialogFolder(),
                                                    kFileFilter.arg(kTemplateExtension));
    // An empty path means the dialog was cancelled.
    if (!path.isEmpty())
        openFile(path);
}

bool DesignerWindow::openFile(const QString &path)
{
    // Only err::FileOpenError is caught here; any other exception leaves this method.
    try {
        m_document.open(path);
        m_canvas->selectBand(-1);
        return true;
    } catch (const err::FileOpenError &e) {
        ui::dialogs().messageBox(e.message(), QStringLiteral("Error..."), ui::Icon::Error,
                                 ui::Buttons::Ok);
        return false;
    }
}

bool DesignerWindow::saveTo(const QString &path)
{
    try {
        m_document.save(path);
        return true;
    } catch (const err::FileCreateError &e) {
        ui::dialogs().messageBox(e.message(), QStringLiteral("Error..."), ui::Icon::Error,
                                 ui::Buttons::Ok);
        return false;
    }
}

bool DesignerWindow::saveReport()
{
    // A template without a file goes through Save As.
    return m_document.filePath().isEmpty() ? saveReportAs() : saveTo(m_document.filePath());
}

bool DesignerWindow::saveReportAs()
{
    const QString chosen = ui::dialogs().saveFileName(tr("Save Report"), dialogFolder(),
                                                      kFileFilter.arg(kTemplateExtension));
    if (chosen.isEmpty())
        return false;
    // An extension is added only when the chosen name has none: "sales" gets kTemplateExtension,
    // while "sales.txt" is kept as is. If mayReplace returns false, && skips saveTo and nothing is
    // written.
    const QString path
        = QFileInfo(chosen).suffix().isEmpty() ? chosen + kTemplateExtension : chosen;
    return ui::mayReplace(chosen, {path}) && saveTo(path);
}

void DesignerWindow::preview()
{
    if (m_preview)
        m_preview(m_document.report());
}

void DesignerWindow::addBand(BandKind kind)
{
    // addBand returns the new band's index, which becomes the current band.
    m_canvas->selectBand(m_document.addBand(kind));
}

void DesignerWindow::addObject(ObjectKind kind)
{
    if (!checkHasBand())
        return;
    // currentBand is -1 when no band is current; max then uses band 0, which checkHasBand has just
    // ensured exists.
    const int band = std::max(0, m_canvas->currentBand());
    // The default size is looked up by kind; a kind missing from kObjectCommands adds nothing.
    for (const ObjectCommand &c : kObjectCommands)
        if (c.kind == kind)
            m_canvas->setSelection({m_document.addObject(band, kind, QRectF(QPointF(), c.size))});
}

bool DesignerWindow::checkHasBand()
{
    if (!m_document.report().bands.empty())
        return true;
    ui::dialogs().showMessage(tr("Add a band first: objects are placed on bands."));
    return false;
}

void DesignerWindow::deleteSelection()
{
    // Selected objects take precedence, so a current band is removed only when no object is
    // selected.
    if (!m_canvas->selection().empty()) {
        m_document.deleteObjects(m_canvas->selection());
        // The references would point at deleted objects, so the selection is cleared.
        m_canvas->setSelection({});
    } else if (m_canvas->currentBand() >= 0) {
        m_document.removeBand(m_canvas->currentBand());
        m_canvas->selectBand(-1);
    }
}

void DesignerWindow::copySelection()
{
    std::vector<ReportObject> objects;
    for (ObjectRef ref : m_canvas->selection())
        objects.push_back(m_document.object(ref));
    // With nothing selected, the clipboard is left as it was.
    if (!objects.empty())
        QGuiApplication::clipboard()->setMimeData(objectsMimeData(objects));
}

void DesignerWindow::cutSelection()
{
    // Without this return, deleteSelection would remove the current band when no object is
    // selected.
    if (m_canvas->selection().empty())
        return;
    copySelection();
    deleteSelection();
}

void DesignerWindow::paste()
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    // The clipboard may return no mime data, which is treated as holding no objects.
    std::vector<ReportObject> objects = mime ? objectsFromMime(*mime) : std::vector<ReportObject>();
    if (objects.empty())
        return;
    // The clipboard is checked first, so an empty clipboard gives no message about bands.
    if (!checkHasBand())
        return;
    const int band = std::max(0, m_canvas->currentBand());
    // The pasted objects that pasteObjects returns become the selection.
    m_canvas->setSelection(
        m_document.pasteObjects(band, std::move(objects), DesignerCanvas::kLargeStep));
}

void DesignerWindow::undo()
{
    m_document.undo();
    m_canvas->setSelection({});
}

void DesignerWindow::redo()
{
    m_document.redo();
    m_canvas->setSelection({});
}

void DesignerWindow::alignSelection(Alignment alignment)
{
    m_document.alignObjects(m_canvas->selection(), alignment);
}

void DesignerWindow::closeEvent(QCloseEvent *event)
{
    // The window closes only when maybeSave reports that the changes were saved or discarded.
    if (maybeSave())
        event->accept();
    else
        event->ignore();
}

} // namespace report
