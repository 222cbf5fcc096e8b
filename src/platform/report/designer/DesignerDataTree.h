#pragma once

#include <QStringList>
#include <QTreeWidget>

#include <optional>
#include <vector>

class QMimeData;

// The data sets a template can use, as the host registers them, shown as a tree whose fields can
// be dragged onto a band of the designer's canvas.
namespace report {

// A data set the host offers to templates and the names of its fields.
struct DataSetFields
{
    QString name;
    QStringList fields;
    // What the data set is, shown after its name ("report query").
    QString description {};
    // False when the fields depend on what the host runs, so no field of it is marked unknown.
    bool fieldsKnown = true;
    // Shown in the tree in place of fields, e.g. why there are none.
    QString note {};
};

// The mime type of a dragged field.
inline const QString kFieldMimeType = QStringLiteral("application/x-kestrova-report-field");

struct DraggedField
{
    QString dataSet;
    QString field;
};

QMimeData *fieldMimeData(const DraggedField &field);
// The field carried by `mime`; none when it carries no field.
std::optional<DraggedField> draggedField(const QMimeData &mime);

class DesignerDataTree : public QTreeWidget
{
    Q_OBJECT

public:
    explicit DesignerDataTree(QWidget *parent = nullptr);

    void setDataSets(const std::vector<DataSetFields> &dataSets);

protected:
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
};

} // namespace report
