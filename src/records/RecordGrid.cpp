#include "records/RecordGrid.h"

#include "records/DetailGrid.h"

DetailGrid *MakeRecordGrid(QWidget *parent)
{
    auto *grid = new DetailGrid(parent);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    // A reset of the model brings its sections back, the selection column among them.
    const auto hideSelection = [grid] { grid->setColumnHidden(0, true); };
    QObject::connect(grid->gridModel(), &QAbstractItemModel::modelReset, grid, hideSelection);
    QObject::connect(grid->gridModel(), &QAbstractItemModel::layoutChanged, grid, hideSelection);
    hideSelection();
    return grid;
}
