#pragma once

#include "platform/db/Query.h"

#include <QStringList>

// The rows of an open query, from its first: the fields of each as text, joined by "|".
inline QStringList QueryRows(db::Query &query)
{
    QStringList rows;
    for (query.first(); !query.eof(); query.next()) {
        QStringList fields;
        for (int i = 0; i < query.fieldCount(); ++i)
            fields << query.field(i).asString();
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}
