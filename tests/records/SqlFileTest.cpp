#include "DataManagerFixture.h"

#include "engine/DataMod.h"
#include "platform/errors/Exceptions.h"

#include <QFile>

namespace {

class SqlFiles : public DataManagerTest
{
protected:
    QString file(const char *name, const QByteArray &text)
    {
        const QString path = folder.root.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }

    QStringList roomIds()
    {
        QStringList ids;
        for (const QString &row : folder.rowsOf(QStringLiteral("Rooms"), QStringLiteral("RoomID")))
            ids << row.section(QLatin1Char('|'), 0, 0);
        return ids;
    }
};

TEST_F(SqlFiles, AnOpenedQueryShowsItsRowsAndRefusesWritesAndSecrets)
{
    TfrmTables &f = openForm();
    folder.dialogs->answerPath(
        file("lab.sql", "SELECT RoomID, Capacity FROM Rooms WHERE RoomType = 'Lab' ORDER BY 1"));
    f.ViewSQL1Click();
    EXPECT_EQ(f.ViewIndex(), TfrmTables::vSQLFile);
    EXPECT_EQ(f.GridDataSet(), &folder.dm().qry);
    EXPECT_EQ(gridRows(), (QStringList {"101|30", "103|12"}));
    EXPECT_FALSE(f.Replace1->isEnabled());

    // The text check refuses a write by name, even inside a string ...
    folder.dialogs->answerPath(
        file("word.sql", "SELECT * FROM Rooms WHERE Description = 'update'"));
    EXPECT_FALSE(f.OpenSQLFile());
    EXPECT_EQ(folder.dialogs->texts(),
              QStringList {"Execute queries can only be executed not opened."});
    // ... and the engine refuses what the check cannot see: a write hidden in a query, a read of
    // a table that holds secrets.
    for (const char *sql :
         {"REPLACE INTO Rooms (RoomID) VALUES ('666')", "SELECT LoginID, Password FROM Security"}) {
        SCOPED_TRACE(sql);
        folder.dialogs->answerPath(file("bad.sql", sql));
        EXPECT_THROW(f.OpenSQLFile(), err::EngineError);
    }
    EXPECT_EQ(roomIds(), (QStringList {"101", "102", "103", "104", "105"}));
}

TEST_F(SqlFiles, ExecutedStatementsChangeRowsButNoSecretsAndNeverRunASelect)
{
    TfrmTables &f = openForm();
    folder.dialogs->answerPath(file("up.sql",
                                    "update Rooms SET Capacity = 1 WHERE RoomID = '101';\n"
                                    "DELETE FROM Rooms WHERE RoomID = '105'"));
    f.ExecuteSQLFile1Click();
    EXPECT_EQ(folder.rowsOf(QStringLiteral("Rooms"), QStringLiteral("RoomID")).first(),
              QStringLiteral("101|Lab|Lab|1"));
    EXPECT_EQ(roomIds().size(), 4);

    folder.dialogs->answerPath(
        file("copy.sql", "INSERT INTO Rooms (RoomID) SELECT RoomID || 'x' FROM Rooms"));
    f.ExecuteSQLFile1Click();
    EXPECT_EQ(folder.dialogs->texts(),
              QStringList {"SELECT Queries cannot be executed only opened."});

    // A failing statement leaves the file's earlier statements undone too.
    folder.dialogs->answerPath(file("secret.sql", "DELETE FROM Rooms;\nDELETE FROM Security"));
    EXPECT_THROW(f.ExecuteSQLFile1Click(), err::EngineError);
    EXPECT_EQ(roomIds().size(), 4);
}

TEST_F(SqlFiles, ACancelledOpenLeavesTheGridEmptyAndTheTableCommandsOff)
{
    TfrmTables &f = openForm();
    f.PageControl1->setCurrentWidget(f.tabDetail);
    folder.dialogs->answerPath(QString());
    f.SetViewIndex(TfrmTables::vSQLFile);
    EXPECT_EQ(f.GridDataSet(), nullptr);
    EXPECT_EQ(f.NavigatorDataSet(), nullptr);
    const auto tableCommandsOff = [&] {
        for (QAction *a : {f.InsertRecord1, f.DeleteSelectedRecords1, f.DeleteAllRecords1,
                           f.Replace1, f.Paste1, f.Cut1, f.Repair1})
            if (a->isEnabled())
                return false;
        return true;
    };
    EXPECT_TRUE(tableCommandsOff());
    f.PageControl1->setCurrentWidget(f.EditTab(TfrmTables::vRooms));
    f.PageControl1->setCurrentWidget(f.tabDetail);
    EXPECT_TRUE(tableCommandsOff());
    EXPECT_TRUE(f.Find1->isEnabled());
}

} // namespace
