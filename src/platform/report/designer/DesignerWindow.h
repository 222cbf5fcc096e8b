#pragma once

#include "platform/report/designer/DesignerDataTree.h"
#include "platform/report/designer/DesignerDocument.h"
#include "platform/report/designer/DesignerView.h"

#include <QMainWindow>

#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QMenu;

// The report designer: the page canvas with its rulers in the middle, the data tree and the
// variables editor on the left, the properties on the right; menus to open, save and preview
// templates, to add bands and objects, to cut, copy, paste, align, delete, undo and redo, and to
// zoom. The data tree follows the template: the host names the data sets that go with its
// variables, and the canvas marks what reads a field or data set they do not offer.
namespace report {

class DesignerCanvas;
class DesignerPropertyPanel;
class DesignerVariablesEditor;

// Shows a preview of the template as the designer has it; the host connects the engine's
// preview here. Without one the designer offers no preview.
using PreviewHook = std::function<void(const Template &)>;
// The data sets a template can read, which may depend on its variables (its SQL, say).
using DataSetsHook = std::function<std::vector<DataSetFields>(const Template &)>;

class DesignerWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit DesignerWindow(QWidget *parent = nullptr);

    DesignerDocument &document() { return m_document; }
    DesignerCanvas *canvas() const { return m_canvas; }
    DesignerPropertyPanel *propertyPanel() const { return m_properties; }
    DesignerVariablesEditor *variablesEditor() const { return m_variables; }

    DesignerView *view() const { return m_view; }
    DesignerDataTree *dataTree() const { return m_dataTree; }

    // The data sets whose fields the data tree offers; asked again whenever the template's
    // variables change.
    void setDataSets(DataSetsHook hook);
    void setPreviewHook(PreviewHook hook);
    // Where the open and save dialogs start while the template has no file.
    void setReportFolder(const QString &folder) { m_reportFolder = folder; }

    // The commands of the menus. Those that replace the template first offer to save changes.
    void newReport();
    void openReport();
    // Opens `path`; a file that cannot be read is reported and the template stays as it was.
    bool openFile(const QString &path);
    bool saveReport();
    bool saveReportAs();
    void preview();
    void addBand(BandKind kind);
    // Adds the object at the top left of the current band (the first band when none is current).
    void addObject(ObjectKind kind);
    // Deletes the selected objects, or the current band when no object is selected.
    void deleteSelection();
    void copySelection();
    void cutSelection();
    // Pastes the clipboard's objects onto the current band (the first band when none is
    // current) and selects them.
    void paste();
    void alignSelection(Alignment alignment);
    // Undo and redo drop the object selection: they may take away or renumber its objects.
    void undo();
    void redo();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Adds a menu command that runs `slot`, a member function or a callable taking the window,
    // through the error guard.
    template<typename Slot>
    QAction *command(QMenu *menu, const QString &caption, Slot slot, QKeySequence key = {});
    void createMenus();
    void createViewMenu();
    QComboBox *createZoomBox();
    void updateCommands();
    void documentChanged();
    void refreshDataSets();
    void showZoom();
    bool saveTo(const QString &path);
    // False, after saying that objects need a band, when the template has none.
    bool checkHasBand();
    // False when the user cancels or the template could not be saved.
    bool maybeSave();
    QString dialogFolder() const;

    DesignerDocument m_document;
    DesignerCanvas *m_canvas;
    DesignerView *m_view;
    DesignerDataTree *m_dataTree;
    DesignerVariablesEditor *m_variables;
    DesignerPropertyPanel *m_properties;
    PreviewHook m_preview;
    DataSetsHook m_dataSetsHook;
    std::vector<DataSetFields> m_dataSets;
    // The variables the data sets were last asked for.
    std::optional<std::vector<Variable>> m_dataSetsFor;
    QString m_reportFolder;

    QAction *m_undo = nullptr;
    QAction *m_redo = nullptr;
    QAction *m_previewAction = nullptr;
    QAction *m_delete = nullptr;
    QAction *m_cut = nullptr;
    QAction *m_copy = nullptr;
    QComboBox *m_zoom = nullptr;
};

} // namespace report
