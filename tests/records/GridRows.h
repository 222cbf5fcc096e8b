#pragma once

#include "records/DetailGrid.h"

#include <QStringList>

// The rows a Detail grid shows (every page fetched): the fields of each, joined by "|", as the
// grid shows them; the selection column left out.
inline QStringList GridRows(DetailGrid &grid)
{
    DetailGridModel &model = *grid.gridModel();
    while (model.canFetchMore({}))
        model.fetchMore({});
    QStringList rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList fields;
        for (int c = 1; c < model.columnCount(); ++c)
            fields << model.data(model.index(r, c)).toString();
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}
