/*
 * Shows the host's data sets as a two-level tree: each data set is a top row that keeps its bare
 * name under Qt::UserRole, with one child row per field. Dragging a single field row builds mime
 * data holding the data set and field joined by a newline, and draggedField splits that text back
 * into the two names.
 */
#include "platform/report/designer/DesignerDataTree.h"

#include <QMimeData>

namespace report {

QMimeData *fieldMimeData(const DraggedField &field)
{
    auto *mime = new QMimeData;
    mime->setData(kFieldMimeType, QStringList({field.dataSet, field.field}).join('\n').toUtf8());
    return mime;
}

std::optional<DraggedField> draggedField(const QMimeData &mime)
{
    const QStringList parts = QString::fromUtf8(mime.data(kFieldMimeType)).split('\n');
    // Mime data without this format gives one empty part, and a name containing a newline gives
    // more than two parts, so both yield nothing.
    if (parts.size() != 2 || parts[0].isEmpty() || parts[1].isEmpty())
        return std::nullopt;
    return DraggedField {parts[0], parts[1]};
}

DesignerDataTree::DesignerDataTree(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderLabel(tr("Data"));
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void DesignerDataTree::setDataSets(const std::vector<DataSetFields> &dataSets)
{
    clear();
    for (const DataSetFields &set : dataSets) {
        auto *top = new QTreeWidgetItem(
            this,
            {set.description.isEmpty() ? set.name : tr("%1 - %2").arg(set.name, set.description)});
        // mimeData reads back this bare name rather than the shown "name - description" text.
        top->setData(0, Qt::UserRole, set.name);
        // Enabled but neither selectable nor draggable, so a data set row cannot start a drag.
        top->setFlags(Qt::ItemIsEnabled);
        for (const QString &field : set.fields)
            new QTreeWidgetItem(top, {field});
        if (!set.note.isEmpty()) {
            auto *note = new QTreeWidgetItem(top, {set.note});
            // With no flags, the note cannot be selected or dragged.
            note->setFlags(Qt::NoItemFlags);
            note->setToolTip(0, set.note);
        }
    }
    expandAll();
}

QStringList DesignerDataTree::mimeTypes() const
{
    return {kFieldMimeType};
}

QMimeData *DesignerDataTree::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    // Top rows have no parent, so only a single field row produces drag data.
    if (items.size() != 1 || !items[0]->parent())
        return nullptr;
    return fieldMimeData({items[0]->parent()->data(0, Qt::UserRole).toString(), items[0]->text(0)});
}

} // namespace report
