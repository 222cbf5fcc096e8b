#pragma once

#include "records/DetailGrid.h"

#include <QLocale>
#include <QStringList>
#include <QStyledItemDelegate>

// The rows a Detail grid shows (every page fetched): the fields of each, joined by "|", as the
// grid shows them (through a column's own delegate where it has one); the selection column left
// out.
inline QStringList GridRows(DetailGrid &grid)
{
    DetailGridModel &model = *grid.gridModel();
    while (model.canFetchMore({}))
        model.fetchMore({});
    QStringList rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList fields;
        for (int c = 1; c < model.columnCount(); ++c) {
            const QVariant value = model.data(model.index(r, c));
            const auto *shown = qobject_cast<QStyledItemDelegate *>(grid.itemDelegateForColumn(c));
            fields << (shown ? shown->displayText(value, QLocale()) : value.toString());
        }
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}
