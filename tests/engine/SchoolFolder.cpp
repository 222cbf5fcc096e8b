/*
 * Opens the data folder for SchoolFolder tests by creating every table, running the given SQL on
 * the setup database and opening the data module, then reads single columns back through it.
 */
#include "SchoolFolder.h"

#include "foundation/Config.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

TDM &SchoolFolder::open(const char *rows)
{
    folder.createCurrentTables();
    folder.setupDatabase().execute(QString::fromUtf8(rows));
    dm = &folder.openDataModule();
    AppConfig->IsAdmin = true;
    return *dm;
}

QStringList SchoolFolder::column(const QString &sql)
{
    db::Query query(dm->DB);
    query.setSql(sql);
    query.open();
    QStringList values;
    for (query.first(); !query.eof(); query.next())
        values << query.field(0).displayText();
    return values;
}
