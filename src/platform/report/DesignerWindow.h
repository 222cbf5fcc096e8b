#pragma once

#include "platform/report/DesignerDataTree.h"
#include "platform/report/DesignerDocument.h"

#include <QMainWindow>

#include <functional>

class QAction;

// The report designer: the page canvas in the middle, the data tree and the variables editor on
// the left, the properties on the right; menus to open, save and preview templates, to add bands
// and objects and to align, delete, undo and redo.
namespace report {

class DesignerCanvas;
class DesignerPropertyPanel;
class DesignerVariablesEditor;

// Shows a preview of the template as the designer has it; the host connects the engine's
// preview here. Without one the designer offers no preview.
using PreviewHook = std::function<void(const Template &)>;

class DesignerWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit DesignerWindow(QWidget *parent = nullptr);

    DesignerDocument &document() { return m_document; }
    DesignerCanvas *canvas() const { return m_canvas; }
    DesignerPropertyPanel *propertyPanel() const { return m_properties; }
    DesignerVariablesEditor *variablesEditor() const { return m_variables; }

    // The data sets whose fields the data tree offers.
    void setDataSets(const std::vector<DataSetFields> &dataSets);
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
    void alignSelection(Alignment alignment);
    // Undo and redo drop the object selection: they may take away or renumber its objects.
    void undo();
    void redo();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createMenus();
    void updateCommands();
    bool saveTo(const QString &path);
    // False when the user cancels or the template could not be saved.
    bool maybeSave();
    QString dialogFolder() const;

    DesignerDocument m_document;
    DesignerCanvas *m_canvas;
    DesignerDataTree *m_dataTree;
    DesignerVariablesEditor *m_variables;
    DesignerPropertyPanel *m_properties;
    PreviewHook m_preview;
    QString m_reportFolder;

    QAction *m_undo = nullptr;
    QAction *m_redo = nullptr;
    QAction *m_previewAction = nullptr;
    QAction *m_delete = nullptr;
};

} // namespace report
