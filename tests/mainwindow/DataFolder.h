#pragma once

#include "engine/Tables.h"
#include "foundation/Installation.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QString>

// A complete data folder at `folder` (ending with "/"): every table of a new data folder, two
// class-time periods and a shared settings file with `sharedSettings` as its text.
inline void MakeDataFolder(const QString &folder,
                           const QByteArray &sharedSettings = "[Options]\r\n")
{
    QDir().mkpath(folder);
    db::Database database;
    database.setDirectory(folder);
    database.setTablesPassword(Installation().TablesPassword);
    database.connect();
    engine::CreateDataTables(database);
    database.execute(QStringLiteral("INSERT INTO ClassTimes (StartTime, EndTime, Day, Description, "
                                    "Break) VALUES ('08:00', '08:50', '', '', 0), "
                                    "('08:50', '09:40', '', '', 0)"));
    QFile ini(folder + QStringLiteral("Kestrova.Ini"));
    if (ini.open(QIODevice::WriteOnly))
        ini.write(sharedSettings);
}

// The folder's security file with login security on or off.
inline void WriteSecurityFile(const QString &folder, bool enabled)
{
    const char record[13]
        = {4, '1', '.', '0', '0', char(enabled ? 1 : 0), 5, 'k', 'q', 'x', 'w', 'z', 0};
    QFile file(folder + QStringLiteral("kesvo.obj"));
    if (file.open(QIODevice::WriteOnly))
        file.write(record, sizeof record);
}
