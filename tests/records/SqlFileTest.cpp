/*
 * These tests drive the Data Manager form's SQL-file commands. Each test writes an SQL text to a
 * file in the test folder and queues its path as the answer to the file dialog. It then calls
 * OpenSQLFile, ViewSQL1Click or ExecuteSQLFile1Click. It checks the grid's rows, the messages the
 * dialogs recorded, the exceptions thrown, and the table rows read back through the fixture's
 * folder. Opened files must stay read-only and may not read secret columns. Executed files run as
 * one unit: a file that fails, is refused or is cancelled leaves every table as it was.
 */
#include "DataManagerFixture.h"
#include "QueryShapes.h"

#include "engine/DataMod.h"
#include "engine/fStatusDialog.h"
#include "platform/db/Query.h"
#include "platform/db/TimeLimit.h"
#include "platform/errors/Exceptions.h"
#include "platform/widgets/DataNavigator.h"

#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

class SqlFiles : public DataManagerTest
{
protected:
    // Writes text to a file of that name in the test folder's root and returns the file's path.
    // Opening write-only truncates any earlier file of the same name, so a test can reuse one
    // name. The QFile is closed when it goes out of scope, so the text is on disk before the form
    // reads the path.
    QString file(const char *name, const QByteArray &text)
    {
        const QString path = folder.root.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }

    // The values of the connection settings that a PRAGMA could change.
    static QString settings()
    {
        QStringList values;
        for (const char *name : {"query_only", "synchronous", "foreign_keys", "cache_size"}) {
            db::Query q(DM->DB);
            q.setSql(QStringLiteral("PRAGMA ") + QLatin1String(name));
            q.open();
            values << q.field(0).asString();
        }
        return values.join(QLatin1Char(','));
    }

    // The first field of each Rooms row, ordered by RoomID. A row "101|Lab|Lab|30" gives "101".
    // The tests use this to count rooms and to see which rooms remain.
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
    // The file is answered before ViewSQL1Click, which asks for a path and shows the query in the
    // grid on the SQL-file view.
    TfrmTables &f = openForm();
    folder.dialogs->answerPath(
        file("lab.sql", "SELECT RoomID, Capacity FROM Rooms WHERE RoomType = 'Lab' ORDER BY 1"));
    f.ViewSQL1Click();
    EXPECT_EQ(f.ViewIndex(), TfrmTables::vSQLFile);
    EXPECT_EQ(f.GridDataSet(), &folder.dm().qry);
    EXPECT_EQ(gridRows(), (QStringList {"101|30", "103|12"}));
    // With a query's rows shown, Replace has no table to act on and stays off.
    EXPECT_FALSE(f.Replace1->isEnabled());

    // Whether a file writes is the statement's, not a word's: a query that names deletions and
    // updates opens; a statement that writes, however it is spelt, is refused ...
    folder.dialogs->answerPath(file("word.sql",
                                    "SELECT RoomID AS Updated FROM Rooms WHERE Description "
                                    "LIKE '%deleted%' OR RoomType = 'Lab' ORDER BY 1"));
    // OpenSQLFile returns whether the file was opened, so a refusal can be checked without reading
    // the grid.
    EXPECT_TRUE(f.OpenSQLFile());
    EXPECT_EQ(gridRows(), (QStringList {"101", "103"}));
    for (const char *sql :
         {"REPLACE INTO Rooms (RoomID) VALUES ('666')", "SELECT 1;\nDELETE FROM Rooms",
          "with x AS (SELECT 1) delete FROM Rooms"}) {
        SCOPED_TRACE(sql);
        // Cleared on each pass, so texts() holds only the message of the statement under test.
        folder.dialogs->clear();
        folder.dialogs->answerPath(file("write.sql", sql));
        EXPECT_FALSE(f.OpenSQLFile());
        EXPECT_EQ(folder.dialogs->texts(),
                  QStringList {"Execute queries can only be executed not opened."});
    }
    // ... and the engine refuses a read of a table that holds secrets.
    folder.dialogs->answerPath(file("bad.sql", "SELECT LoginID, Password FROM Security"));
    // Unlike a writing statement, a read of secrets is refused by an exception rather than a
    // message.
    EXPECT_THROW(f.OpenSQLFile(), err::EngineError);
    // None of the refused files removed or added a room; all five are still there.
    EXPECT_EQ(roomIds(), (QStringList {"101", "102", "103", "104", "105"}));
}

TEST_F(SqlFiles, TheViewOfAnOpenedFileChangesNoTable)
{
    TfrmTables &f = openForm();
    folder.dialogs->answerPath(
        file("rooms.sql", "SELECT RoomID, Description FROM Rooms ORDER BY 1"));
    f.ViewSQL1Click();
    // ASSERT, because the checks below need a shown first row.
    ASSERT_EQ(gridRows().value(0), QStringLiteral("101|Lab"));
    db::DataSet &shown = *f.GridDataSet();
    DetailGridModel &model = *f.DBGrid1->gridModel();

    // The grid's cells, the navigator's buttons, the grid's own delete and the data set itself.
    EXPECT_FALSE(model.flags(model.index(0, 2)) & Qt::ItemIsEditable);
    // Both the editable flag and a direct setData are checked, since a grid could refuse one and
    // still allow the other.
    EXPECT_FALSE(model.setData(model.index(0, 2), QStringLiteral("Changed")));
    for (auto button : {widgets::DataNavigator::Delete, widgets::DataNavigator::Insert,
                        widgets::DataNavigator::Edit, widgets::DataNavigator::Post})
        EXPECT_FALSE(f.DBAdvNavigator1->button(button)->isEnabled());
    // Queues Ok for any confirmation the grid's delete asks for, so a refusal comes from the
    // read-only data set and not from a declined question.
    folder.dialogs->answer(ui::Answer::Ok);
    f.DBGrid1->DeleteCurrentRecord();
    EXPECT_THROW(shown.edit(), err::DataSetError);
    EXPECT_THROW(shown.remove(), err::DataSetError);
    EXPECT_THROW(shown.insert(), err::DataSetError);

    // An edit tab visited and left again changes nothing either.
    f.PageControl1->setCurrentWidget(f.EditTab(TfrmTables::vRooms));
    f.PageControl1->setCurrentWidget(f.tabDetail);
    // rowsOf gives the full row, so this shows that no column of room 101 changed, not only that
    // the row exists.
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
    // Two statements in one file. Both run: room 101 gets Capacity 1 and room 105 goes, leaving 4
    // of 5 rooms.
    f.ExecuteSQLFile1Click();
    EXPECT_EQ(folder.rowsOf(QStringLiteral("Rooms"), QStringLiteral("RoomID")).first(),
              QStringLiteral("101|Lab|Lab|1"));
    EXPECT_EQ(roomIds().size(), 4);

    // A query is refused, also after a statement; a statement that writes what it selects runs.
    folder.dialogs->answerPath(
        file("query.sql", "DELETE FROM Rooms WHERE 0;\nSELECT * FROM Rooms"));
    // The DELETE with WHERE 0 would change nothing, but the SELECT after it still gets the whole
    // file refused.
    f.ExecuteSQLFile1Click();
    EXPECT_EQ(folder.dialogs->texts(),
              QStringList {"SELECT Queries cannot be executed only opened."});
    folder.dialogs->answerPath(
        file("copy.sql", "INSERT INTO Rooms (RoomID) SELECT RoomID || 'x' FROM Rooms"));
    f.ExecuteSQLFile1Click();
    // INSERT … SELECT writes, so it runs. It copies the 4 remaining rooms with an "x" suffix,
    // giving 4 + 4 = 8.
    EXPECT_EQ(roomIds().size(), 8);
    folder.dialogs->answerPath(file("undo.sql", "DELETE FROM Rooms WHERE RoomID LIKE '%x'"));
    // Removes the copies again, so the rooms end as they were after the first file.
    f.ExecuteSQLFile1Click();
}

// A file that fails, as it compiles or as it runs, leaves its earlier statements undone too,
// and says so after the engine's own words.
TEST_F(SqlFiles, AFailingFileChangesNothingAndSaysSo)
{
    // One table row per way of failing. engine holds the text that the exception's message must
    // begin with.
    const struct
    {
        const char *sql;
        const char *engine; // the start of the engine's message
    } cases[] = {
        {"DELETE FROM Rooms;\nDELETE FROM Security", "Access denied by the SQL text's permissions"},
        {"DELETE FROM Rooms;\nUPDATE Nowhere SET x = 1", "no such table: Nowhere"},
        {"DELETE FROM Rooms WHERE RoomID = '105';\nINSERT INTO Rooms (RoomID) VALUES ('101')",
         "UNIQUE constraint failed"},
    };
    TfrmTables &f = openForm();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        folder.dialogs->answerPath(file("failing.sql", c.sql));
        try {
            // Reaching the next line means the file ran without throwing, which this case must not
            // do.
            f.ExecuteSQLFile1Click();
            ADD_FAILURE() << "ran";
        } catch (const err::EngineError &e) {
            EXPECT_TRUE(e.message().startsWith(QLatin1String(c.engine)))
                << e.message().toStdString();
            // The engine's own words come first, then this fixed ending.
            EXPECT_TRUE(e.message().endsWith(QLatin1String("\nNothing was changed.")))
                << e.message().toStdString();
        }
        // Each case's DELETE came before the failing statement, and still all five rooms remain.
        EXPECT_EQ(roomIds(), (QStringList {"101", "102", "103", "104", "105"}));
    }
}

// The file's own transaction makes it all or nothing: a file that would begin, end or mark
// one of its own is refused whole, and says why.
TEST_F(SqlFiles, AFileWithTransactionCommandsIsRefusedWhole)
{
    TfrmTables &f = openForm();
    for (const char *sql :
         {"BEGIN;\nDELETE FROM Rooms;\nCOMMIT", "DELETE FROM Rooms;\nsavepoint a;\nRELEASE a",
          "delete from Rooms; end transaction", "DELETE FROM Rooms; ROLLBACK",
          "begin immediate transaction; DELETE FROM Rooms WHERE RoomID = '101'"}) {
        SCOPED_TRACE(sql);
        folder.dialogs->clear();
        folder.dialogs->answerPath(file("transaction.sql", sql));
        // Each text puts a transaction command in a different place and case: first, in the
        // middle, last, as END TRANSACTION, and with a modifier such as IMMEDIATE.
        f.ExecuteSQLFile1Click();
        EXPECT_EQ(folder.dialogs->texts(),
                  QStringList {"The SQL file runs in one transaction of its own; transaction "
                               "commands (BEGIN, COMMIT, END, ROLLBACK, SAVEPOINT, RELEASE) are "
                               "not allowed in it. Nothing was changed."});
        // Every one of these files also deletes rooms, and none of those deletes took effect.
        EXPECT_EQ(roomIds().size(), 5);
    }
    // The words elsewhere are no commands: in a text, and inside a trigger (refused as a change
    // of the tables' structure).
    folder.dialogs->clear();
    folder.dialogs->answerPath(
        file("words.sql", "UPDATE Rooms SET Description = 'BEGIN; COMMIT' WHERE RoomID = '101'"));
    // The quoted words are data, so the update runs with no message.
    f.ExecuteSQLFile1Click();
    EXPECT_EQ(folder.dialogs->texts(), QStringList());
    EXPECT_EQ(folder.rowsOf(QStringLiteral("Rooms"), QStringLiteral("RoomID")).first(),
              QStringLiteral("101|BEGIN; COMMIT|Lab|30"));
    folder.dialogs->answerPath(file("trigger.sql",
                                    "CREATE TRIGGER t AFTER DELETE ON Rooms BEGIN DELETE FROM "
                                    "Classes; END;"));
    // Refused by an exception, not by the transaction message, so the BEGIN and END of the trigger
    // body are not read as transaction commands.
    EXPECT_THROW(f.ExecuteSQLFile1Click(), err::EngineError);
    EXPECT_EQ(folder.dialogs->texts(), QStringList());
}

// An opened file shows the rows SQLite gives for its query, in SQLite's order, as does the
// program's own reading of the same SQL.
TEST_F(SqlFiles, AnOpenedFileShowsSqlitesRowsInSqlitesOrder)
{
    // Runs the SQL that QueryShapeRows gives on the database before the form opens, so every shape
    // below has rows to return.
    DM->DB.execute(testing_support::QueryShapeRows());
    TfrmTables &f = openForm();
    for (const testing_support::QueryShape &shape : testing_support::QueryShapes()) {
        SCOPED_TRACE(shape.name);
        const QString sql = QString::fromUtf8(shape.sql);
        // The reference rows come from PlainSqliteRows, which is given the database file's path
        // rather than the form's connection.
        const QStringList plain = testing_support::PlainSqliteRows(DM->DB.filePath(), sql);
        // An empty reference would let an empty grid pass, so each shape must yield rows.
        ASSERT_FALSE(plain.isEmpty());
        folder.dialogs->answerPath(file("shape.sql", shape.sql));
        ASSERT_TRUE(f.OpenSQLFile());
        EXPECT_EQ(gridRows(), plain);

        // The same SQL through the program's own Query class must give the same rows in the same
        // order.
        db::Query own(DM->DB);
        own.setSql(sql);
        EXPECT_EQ(testing_support::QueryRows(own), plain);
    }
    EXPECT_EQ(folder.dialogs->texts(), QStringList());
}

TEST_F(SqlFiles, ACancelledOpenLeavesTheGridEmptyAndTheTableCommandsOff)
{
    TfrmTables &f = openForm();
    f.PageControl1->setCurrentWidget(f.tabDetail);
    // An empty path stands for a file dialog closed without a choice.
    folder.dialogs->answerPath(QString());
    f.SetViewIndex(TfrmTables::vSQLFile);
    EXPECT_EQ(f.GridDataSet(), nullptr);
    EXPECT_EQ(f.NavigatorDataSet(), nullptr);
    // True only if all seven table commands are disabled; the first enabled one makes it false.
    const auto tableCommandsOff = [&] {
        for (QAction *a : {f.InsertRecord1, f.DeleteSelectedRecords1, f.DeleteAllRecords1,
                           f.Replace1, f.Paste1, f.Cut1, f.Repair1})
            if (a->isEnabled())
                return false;
        return true;
    };
    EXPECT_TRUE(tableCommandsOff());
    // Leaving for an edit tab and coming back must not switch the table commands back on.
    f.PageControl1->setCurrentWidget(f.EditTab(TfrmTables::vRooms));
    f.PageControl1->setCurrentWidget(f.tabDetail);
    EXPECT_TRUE(tableCommandsOff());
    // Find is a command that stays on even with no data set shown.
    EXPECT_TRUE(f.Find1->isEnabled());
}

TEST_F(SqlFiles, ARefusedPragmaChangesNoSettingAndTheDataIsSavedAfterIt)
{
    TfrmTables &f = openForm();
    const QString before = settings();
    for (const char *sql : {"PRAGMA query_only = ON", "SELECT 1;\nPRAGMA synchronous = 0"}) {
        SCOPED_TRACE(sql);
        folder.dialogs->answerPath(file("pragma.sql", sql));
        EXPECT_THROW(f.OpenSQLFile(), err::EngineError);
        // A path is queued before each call, because each of the two commands asks for its own
        // file.
        folder.dialogs->answerPath(file("pragma.sql", sql));
        EXPECT_THROW(f.ExecuteSQLFile1Click(), err::EngineError);
        EXPECT_EQ(settings(), before);
    }
    folder.dialogs->answerPath(
        file("up.sql", "UPDATE Rooms SET Capacity = 1 WHERE RoomID = '101'"));
    f.ExecuteSQLFile1Click();
    EXPECT_EQ(folder.rowsOf(QStringLiteral("Rooms"), QStringLiteral("RoomID")).first(),
              QStringLiteral("101|Lab|Lab|1"));
}

TEST_F(SqlFiles, AccountsAreListedButCardsAndPasswordsStayClosed)
{
    // A Terms row T1 comes first, so the accounts rows below can name term T1.
    folder.addRows(QStringLiteral("Terms"), {{"T1"}});
    {
        db::Table t(DM->DB, QStringLiteral("AccountsReceivable"));
        t.open();
        // Invoice, StudentID, Term, Amount, InvoiceDate, PayDate, PaymentType, CardNumber,
        // CardExpireDate, CardSecurityCode
        t.appendRecord({"INV1", "S1", "T1", 120.5, QDate(2026, 9, 1), QVariant(), 1,
                        "4111111111111111", "12/27", "123"});
        // The second invoice has no card fields; the row lists only the first seven columns.
        t.appendRecord({"INV2", "S2", "T1", 80, QDate(2026, 9, 1), QDate(2026, 9, 20), 0});
    }
    TfrmTables &f = openForm();
    folder.dialogs->answerPath(
        file("unpaid.sql",
             "SELECT Invoice, StudentID, Amount, PayDate FROM AccountsReceivable "
             "ORDER BY Invoice"));
    f.ViewSQL1Click();
    // Amounts show with two decimals (120.5 becomes "120.50"), and a null PayDate shows as an
    // empty last field.
    EXPECT_EQ(gridRows(), (QStringList {"INV1|S1|120.50|", "INV2|S2|80.00|2026-09-20"}));

    const struct
    {
        const char *sql;
        const char *column;
        const char *table;
    } closed[] = {
        {"SELECT Invoice, CardNumber FROM AccountsReceivable", "CardNumber", "AccountsReceivable"},
        {"SELECT CardExpireDate FROM AccountsReceivable", "CardExpireDate", "AccountsReceivable"},
        {"SELECT Invoice FROM AccountsReceivable WHERE CardSecurityCode = '123'",
         "CardSecurityCode", "AccountsReceivable"},
        {"SELECT * FROM AccountsReceivable", "CardNumber", "AccountsReceivable"},
        {"SELECT LoginID, Password FROM Security", "Password", "Security"},
    };
    for (const auto &c : closed) {
        SCOPED_TRACE(c.sql);
        folder.dialogs->answerPath(file("card.sql", c.sql));
        try {
            f.OpenSQLFile();
            ADD_FAILURE() << "opened";
        } catch (const err::EngineError &e) {
            EXPECT_TRUE(e.message().startsWith(
                QStringLiteral("Access denied by the SQL text's permissions: the column %1 of "
                               "the table %2 holds secrets")
                    .arg(QLatin1String(c.column), QLatin1String(c.table))))
                << e.message().toStdString();
        }
    }
    // Counting a secret table's logins touches no secret column, so the file opens.
    folder.dialogs->answerPath(file("logins.sql", "SELECT count(LoginID) FROM Security"));
    EXPECT_TRUE(f.OpenSQLFile());
}

// An SQL file is run on purpose: past the time limit of typed SQL it runs on, with the progress
// window painted, until it ends or the user cancels it; a cancelled file changes nothing.
TEST_F(SqlFiles, AFileRunsPastTheTimeLimitUntilItEndsOrIsCancelled)
{
    TfrmTables &f = openForm();
    // With the time limit of typed SQL set to 20, the files below run well past it.
    db::setUserSqlTimeLimit(DM->DB, 20);
    // %1 is left open for an optional WHERE that bounds the recursion. Without one, the count
    // never ends.
    const char *const count = "(WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r%1) "
                              "SELECT count(*) FROM r)";
    folder.dialogs->answerPath(
        file("long.sql",
             QStringLiteral("UPDATE Rooms SET Capacity = %1 WHERE RoomID = '101'")
                 .arg(QString::fromLatin1(count).arg(" WHERE n < 300000"))
                 .toUtf8()));
    bool shown = false;
    // This timer can only fire if the file's run keeps processing events. It records whether the
    // progress window is up 50 into the run.
    QTimer::singleShot(50, [&shown] { shown = frmStatusDialog && frmStatusDialog->isVisible(); });
    f.ExecuteSQLFile1Click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(folder.dialogs->texts(), QStringList());
    // With the bound n < 300000 the recursion yields 300000 rows, so that count becomes room 101's
    // Capacity.
    EXPECT_EQ(folder.rowsOf(QStringLiteral("Rooms"), QStringLiteral("RoomID")).first(),
              QStringLiteral("101|Lab|Lab|300000"));

    folder.dialogs->answerPath(
        file("endless.sql",
             QStringLiteral("DELETE FROM Rooms WHERE RoomID = '105';\n"
                            "UPDATE Rooms SET Capacity = %1 WHERE RoomID = '101'")
                 .arg(QString::fromLatin1(count).arg(QString()))
                 .toUtf8()));
    // The unbounded count never ends, so the run stops only through the progress window's Cancel
    // button, pressed here after 300.
    QTimer::singleShot(300, [] {
        if (frmStatusDialog)
            frmStatusDialog->btnCancel->click();
    });
    f.ExecuteSQLFile1Click();
    EXPECT_EQ(folder.dialogs->texts(),
              QStringList {"The SQL file was cancelled; nothing was changed."});
    // The DELETE of room 105 ran before the cancelled update and is undone with it; all five rooms
    // remain.
    EXPECT_EQ(roomIds().size(), 5);
}

} // namespace
