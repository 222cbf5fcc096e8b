#pragma once

#include "platform/report/designer/DesignerDataTree.h"
#include "platform/report/designer/DesignerDocument.h"
#include "platform/report/designer/DesignerPropertyForm.h"

#include <QWidget>

#include <functional>
#include <optional>

class QStackedWidget;

// The properties of what the designer's canvas has selected: objects, a band, or (with nothing
// selected) the page. Each is a table of properties: a row of the form, which things have it,
// how to read it and how to set it. Only the rows that every selected thing has are shown; a
// change sets that one property on every selected object as one edit of the document.
namespace report {

template<typename T> struct Property
{
    QString label;
    PropertyEditor editor;
    std::function<bool(const T &)> has;
    std::function<QVariant(const T &)> get;
    std::function<void(T &, const QVariant &)> set;
    QStringList choices = {};
    // Shown only while one thing is selected (a name, say).
    bool single = false;
    // For a button: asks the user for the value; none when the user cancels.
    std::function<std::optional<QVariant>()> ask = {};
};

class DesignerPropertyPanel : public QWidget
{
    Q_OBJECT

public:
    DesignerPropertyPanel(DesignerDocument &document, QWidget *parent = nullptr);

    // The data sets offered for a band and the fields offered as an object's data field.
    void setDataSets(const std::vector<DataSetFields> &dataSets);
    // Shows the objects when any are selected, else the band, else the page.
    void showSelection(const std::vector<ObjectRef> &objects, int band);

    // The form showing the selection.
    DesignerPropertyForm *currentForm() const;

private:
    void reload();
    void objectEdited(int row, const QVariant &value);
    void bandEdited(int row, const QVariant &value);
    void pageEdited(int row, const QVariant &value);

    DesignerDocument &m_document;
    std::vector<ObjectRef> m_objects;
    int m_band = -1;

    std::vector<Property<ReportObject>> m_objectProperties;
    std::vector<Property<Band>> m_bandProperties;
    std::vector<Property<PageSetup>> m_pageProperties;
    QStackedWidget *m_stack;
    DesignerPropertyForm *m_pageForm;
    DesignerPropertyForm *m_bandForm;
    DesignerPropertyForm *m_objectForm;
};

} // namespace report
