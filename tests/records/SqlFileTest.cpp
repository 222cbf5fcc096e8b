#include "DataManagerFixture.h"

#include "engine/DataMod.h"
#include "platform/errors/Exceptions.h"
#include "platform/widgets/DataNavigator.h"

#include <QFile>
#include <QToolButton>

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

    // Whether a file writes is the statement's, not a word's: a query that names deletions and
    // updates opens; a statement that writes, however it is spelt, is refused ...
    folder.dialogs->answerPath(file("word.sql",
                                    "SELECT RoomID AS Updated FROM Rooms WHERE Description "
                                    "LIKE '%deleted%' OR RoomType = 'Lab' ORDER BY 1"));
    EXPECT_TRUE(f.OpenSQLFile());
    EXPECT_EQ(gridRows(), (QStringList {"101", "103"}));
    for (const char *sql :
         {"REPLACE INTO Rooms (RoomID) VALUES ('666')", "SELECT 1;\nDELETE FROM Rooms",
          "with x AS (SELECT 1) delete FROM Rooms"}) {
        SCOPED_TRACE(sql);
        folder.dialogs->clear();
        folder.dialogs->answerPath(file("write.sql", sql));
        EXPECT_FALSE(f.OpenSQLFile());
        EXPECT_EQ(folder.dialogs->texts(),
                  QStringList {"Execute queries can only be executed not opened."});
    }
    // ... and the engine refuses a read of a table that holds secrets.
    folder.dialogs->answerPath(file("bad.sql", "SELECT LoginID, Password FROM Security"));
    EXPECT_THROW(f.OpenSQLFile(), err::EngineError);
    EXPECT_EQ(roomIds(), (QStringList {"101", "102", "103", "104", "105"}));
}

TEST_F(SqlFiles, TheViewOfAnOpenedFileChangesNoTable)
{
    TfrmTables &f = openForm();
    folder.dialogs->answerPath(
        file("rooms.sql", "SELECT RoomID, Description FROM Rooms ORDER BY 1"));
    f.ViewSQL1Click();
    ASSERT_EQ(gridRows().value(0), QStringLiteral("101|Lab"));
    db::DataSet &shown = *f.GridDataSet();
    DetailGridModel &model = *f.DBGrid1->gridModel();

    // The grid's cells, the navigator's buttons, the grid's own delete and the data set itself.
    EXPECT_FALSE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(0, 2), QStringLiteral("Changed")));
    for (auto button : {widgets::DataNavigator::Delete, widgets::DataNavigator::Insert,
                        widgets::DataNavigator::Edit, widgets::DataNavigator::Post})
        EXPECT_FALSE(f.DBAdvNavigator1->button(button)->isEnabled());
    folder.dialogs->answer(ui::Answer::Ok);
    f.DBGrid1->DeleteCurrentRecord();
    EXPECT_THROW(shown.edit(), err::DataSetError);
    EXPECT_THROW(shown.remove(), err::DataSetError);
    EXPECT_THROW(shown.insert(), err::DataSetError);

    // An edit tab visited and left again changes nothing either.
    f.PageControl1->setCurrentWidget(f.EditTab(TfrmTables::vRooms));
    f.PageControl1->setCurrentWidget(f.tabDetail);
    EXPECT_EQ(folder.rowsOf(QStringLiteral("Rooms"), QStringLiteral("RoomID")).first(),
              QStringLiteral("101|Lab|Lab|30"));
    EXPECT_EQ(roomIds().size(), 5);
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

    // A query is refused, also after a statement; a statement that writes what it selects runs.
    folder.dialogs->answerPath(
        file("query.sql", "DELETE FROM Rooms WHERE 0;\nSELECT * FROM Rooms"));
    f.ExecuteSQLFile1Click();
    EXPECT_EQ(folder.dialogs->texts(),
              QStringList {"SELECT Queries cannot be executed only opened."});
    folder.dialogs->answerPath(
        file("copy.sql", "INSERT INTO Rooms (RoomID) SELECT RoomID || 'x' FROM Rooms"));
    f.ExecuteSQLFile1Click();
    EXPECT_EQ(roomIds().size(), 8);
    folder.dialogs->answerPath(file("undo.sql", "DELETE FROM Rooms WHERE RoomID LIKE '%x'"));
    f.ExecuteSQLFile1Click();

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
