#pragma once

#include "engine/DataMod.h"
#include "mainwindow/fMain.h"

#include "DataFolder.h"
#include "MainWindowFixture.h"

#include <memory>

// A data folder without login security, opened by the data module, with the main window on it,
// made as start-up makes them.
class ProgramFixture : public MainWindowFixture
{
protected:
    ProgramFixture()
    {
        MakeDataFolder(dataDir(), "[Options]\r\nShowSplash=0\r\n");
        WriteSecurityFile(dataDir(), false);
        loadSettings();
        openProgram();
    }

    // The lines of section `name` of an ini file, without line ends.
    static QStringList section(const QString &path, const QString &name)
    {
        QStringList lines;
        bool inside = false;
        for (const QByteArray &raw : readFile(path).split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.startsWith(u'['))
                inside = line == QLatin1Char('[') + name + QLatin1Char(']');
            else if (inside && !line.isEmpty())
                lines << line;
        }
        return lines;
    }
};
