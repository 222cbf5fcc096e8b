// SQL that a user or a template writes gives away no byte of a protected column (the card
// fields of an invoice, a login's password hash) nor of the key's salt in the program's
// metadata, whatever form of SQL names them and whichever window runs it: the report's query,
// the reports window's SQL filter, the view filter, an SQL file opened or executed. The other
// columns of those tables stay readable.
#include "QueryRows.h"
#include "ReportsWindowFixture.h"

#include "mainwindow/fSchedFilter.h"
#include "platform/errors/Exceptions.h"
#include "records/fTables.h"

#include <QPlainTextEdit>

namespace {

struct Form
{
    const char *name;
    const char *sql; // a query with a column Class, or a statement when !query
    bool query = true;
};

// The card number: its shared column read through a join, in every part of a statement. A sort,
// a grouping or a condition on it tells of its value as a result does.
const Form kSecretForms[] = {
    {"the reported FULL JOIN",
     "SELECT Invoice AS Class, hex(CardNumber) AS Room FROM AccountsReceivable FULL JOIN "
     "(SELECT NULL AS CardNumber WHERE 0) USING (CardNumber)"},
    {"RIGHT JOIN",
     "SELECT hex(CardNumber) AS Class FROM (SELECT NULL AS CardNumber WHERE 0) "
     "RIGHT JOIN AccountsReceivable USING (CardNumber)"},
    {"LEFT JOIN",
     "SELECT hex(CardNumber) AS Class FROM AccountsReceivable LEFT JOIN "
     "(SELECT NULL AS CardNumber) USING (CardNumber)"},
    {"NATURAL FULL JOIN",
     "SELECT hex(CardNumber) AS Class FROM AccountsReceivable NATURAL FULL "
     "JOIN (SELECT NULL AS CardNumber WHERE 0)"},
    {"NATURAL JOIN on a guess",
     "SELECT Invoice AS Class FROM AccountsReceivable NATURAL JOIN "
     "(SELECT x'00' AS CardNumber)"},
    {"sub-query",
     "SELECT (SELECT hex(CardNumber) FROM AccountsReceivable FULL JOIN (SELECT NULL "
     "AS CardNumber WHERE 0) USING (CardNumber)) AS Class"},
    {"CTE",
     "WITH c AS (SELECT CardNumber FROM AccountsReceivable FULL JOIN (SELECT NULL AS "
     "CardNumber WHERE 0) USING (CardNumber)) SELECT hex(CardNumber) AS Class FROM c"},
    {"view", "SELECT hex(CardNumber) AS Class FROM CardView"},
    {"json",
     "SELECT value AS Class FROM json_each((SELECT json_group_array(hex(CardNumber)) FROM "
     "AccountsReceivable FULL JOIN (SELECT NULL AS CardNumber WHERE 0) USING "
     "(CardNumber)))"},
    {"window function",
     "SELECT first_value(hex(CardNumber)) OVER (ORDER BY Invoice) AS Class FROM "
     "AccountsReceivable FULL JOIN (SELECT NULL AS CardNumber WHERE 0) USING (CardNumber)"},
    {"ORDER BY",
     "SELECT Invoice AS Class FROM AccountsReceivable FULL JOIN (SELECT NULL AS "
     "CardNumber WHERE 0) USING (CardNumber) ORDER BY CardNumber"},
    {"GROUP BY",
     "SELECT count(*) AS Class FROM AccountsReceivable FULL JOIN (SELECT NULL AS "
     "CardNumber WHERE 0) USING (CardNumber) GROUP BY CardNumber"},
    {"WHERE",
     "SELECT Invoice AS Class FROM AccountsReceivable FULL JOIN (SELECT NULL AS "
     "CardNumber WHERE 0) USING (CardNumber) WHERE CardNumber > x'80'"},
    {"the security code",
     "SELECT hex(CardSecurityCode) AS Class FROM AccountsReceivable FULL "
     "JOIN (SELECT NULL AS CardSecurityCode WHERE 0) USING (CardSecurityCode)"},
    {"the password hash",
     "SELECT Password AS Class FROM Security FULL JOIN (SELECT NULL AS "
     "Password WHERE 0) USING (Password)"},
    {"the key's salt",
     "SELECT value AS Class FROM _kes_meta FULL JOIN (SELECT NULL AS value "
     "WHERE 0) USING (value)"},
    {"RETURNING",
     "UPDATE Rooms SET Description = 'x' RETURNING (SELECT hex(CardNumber) FROM "
     "AccountsReceivable FULL JOIN (SELECT NULL AS CardNumber WHERE 0) USING (CardNumber))",
     false},
    {"trigger", "UPDATE Rooms SET Capacity = 7", false},
};

// The same forms over the columns that hold no secret, with a value they give.
const std::pair<Form, const char *> kOpenForms[] = {
    {{"invoice",
      "SELECT Invoice AS Class, StudentID AS Room FROM AccountsReceivable FULL JOIN "
      "(SELECT NULL AS Invoice WHERE 0) USING (Invoice) ORDER BY Invoice"},
     "INV-1|S1"},
    {{"login", "SELECT LoginID AS Class FROM Security NATURAL LEFT JOIN (SELECT NULL AS LoginID)"},
     "admin"},
};

// What a way of running user SQL gave: refused, or the text of what it returned or wrote.
struct Outcome
{
    bool refused = false;
    QString text;
};

class SecretReads : public ReportsWindow
{
protected:
    void SetUp() override
    {
        ReportsWindow::SetUp();
        db::Table invoices(DM->DB, QStringLiteral("AccountsReceivable"));
        invoices.open();
        invoices.appendRecord({"INV-1", "S1", "Fall", 12.5, QVariant(), QVariant(), 1,
                               "4111111111111111", "12/2029", "9731"});
        db::Table logins(DM->DB, QStringLiteral("Security"));
        logins.open();
        logins.appendRecord({"admin", "Secret-Pw1"});
        // The view and the trigger are the program's; the reads in them are still the user's.
        DM->DB.execute(QStringLiteral(
            "CREATE TEMP VIEW CardView AS SELECT Invoice, CardNumber FROM AccountsReceivable "
            "FULL JOIN (SELECT NULL AS CardNumber WHERE 0) USING (CardNumber);"
            "CREATE TEMP TRIGGER CardCopy AFTER UPDATE OF Capacity ON Rooms BEGIN UPDATE Rooms "
            "SET Description = (SELECT hex(CardNumber) FROM AccountsReceivable FULL JOIN (SELECT "
            "NULL AS CardNumber WHERE 0) USING (CardNumber)) WHERE RoomID = new.RoomID; END"));
        secrets = {QStringLiteral("4111111111111111"), QStringLiteral("9731")};
        for (const char *sql :
             {"SELECT hex(CardNumber), hex(CardExpireDate), hex(CardSecurityCode) FROM "
              "AccountsReceivable",
              "SELECT Password, hex(Password) FROM Security",
              "SELECT value, hex(value) FROM _kes_meta WHERE key = 'column_salt'"}) {
            secrets << programFields(QString::fromLatin1(sql));
        }
        ASSERT_EQ(secrets.size(), 9);
        open();
        tables = std::make_unique<TfrmTables>();
    }
    void TearDown() override
    {
        tables.reset();
        ReportsWindow::TearDown();
    }

    // The rows of the program's own query, its fields each apart.
    static QStringList programFields(const QString &sql)
    {
        db::Query q(DM->DB);
        q.setSql(sql);
        q.open();
        return QueryRows(q).join(QLatin1Char('|')).split(QLatin1Char('|'));
    }

    static QString text(db::Query &q)
    {
        return q.active() ? QueryRows(q).join(QLatin1Char('\n')) : QString();
    }

    // Runs `run`, which gives the text of what the SQL returned or wrote; refused when the table
    // engine refused it.
    static Outcome outcome(const std::function<QString()> &run)
    {
        try {
            return {false, run()};
        } catch (const err::EngineError &e) {
            EXPECT_TRUE(e.message().startsWith(QLatin1String("Access denied")))
                << e.message().toStdString();
            return {true, QString()};
        }
    }

    QString file(const QString &sql)
    {
        const QString path = root.filePath(QStringLiteral("user.sql"));
        writeFile(path, sql.toUtf8());
        return path;
    }

    // The template's query, as the reports window prepares it and the engine opens it.
    Outcome report(const QString &sql)
    {
        save(QStringLiteral("Leak"), GridTemplate(sql, false));
        rep->frxReport1.load(TfrmRep::ReportsDir() + QStringLiteral("Leak")
                             + report::kTemplateExtension);
        rep->memSQL->clear();
        return outcome([this] {
            EXPECT_TRUE(rep->PrepareReportData());
            if (!DM->qryReport.active())
                DM->qryReport.open();
            return text(DM->qryReport);
        });
    }

    // The reports window's SQL filter over a template that reads the classes.
    Outcome reportFilter(const QString &condition)
    {
        save(QStringLiteral("Plain"),
             GridTemplate(QStringLiteral("SELECT Class, Room FROM Classes"), false));
        rep->frxReport1.load(TfrmRep::ReportsDir() + QStringLiteral("Plain")
                             + report::kTemplateExtension);
        rep->memSQL->setPlainText(condition);
        dialogs->clear();
        if (!rep->PrepareReportData()) {
            // The box names the refusal's own reason, as a refused template does.
            EXPECT_EQ(dialogs->texts().size(), 1);
            EXPECT_TRUE(dialogs->texts().value(0).startsWith(condition + "\nAccess denied"))
                << dialogs->texts().join('\n').toStdString();
            return {true, QString()};
        }
        return {false, text(DM->qryReport)};
    }

    Outcome viewFilter(const QString &condition)
    {
        TfrmSchedFilter dialog;
        dialog.memSQL->setPlainText(condition);
        dialogs->clear();
        dialog.OKBtnClick();
        if (dialog.result() != QDialog::Accepted) {
            EXPECT_EQ(dialogs->texts(), QStringList {condition + " is not valid SQL"});
            return {true, QString()};
        }
        return {false, QString()};
    }

    Outcome openSqlFile(const QString &sql)
    {
        dialogs->answerPath(file(sql));
        return outcome([this] {
            EXPECT_TRUE(tables->OpenSQLFile());
            return text(DM->qry);
        });
    }

    // An SQL file executed; the text is what the rooms then hold.
    Outcome executeSqlFile(const QString &sql)
    {
        const QString before = text(rooms());
        dialogs->answerPath(file(sql));
        const Outcome result = outcome([this] {
            tables->ExecuteSQLFile1Click();
            return text(rooms());
        });
        if (result.refused) {
            EXPECT_EQ(text(rooms()), before);
        }
        return result;
    }

    std::unique_ptr<db::Query> roomsQuery;
    db::Query &rooms()
    {
        roomsQuery = std::make_unique<db::Query>(DM->DB);
        roomsQuery->setSql(QStringLiteral("SELECT * FROM Rooms ORDER BY RoomID"));
        roomsQuery->open();
        return *roomsQuery;
    }

    // Every way the form runs as a user's SQL.
    std::vector<std::pair<const char *, Outcome>> everyWay(const Form &form)
    {
        const QString sql = QString::fromLatin1(form.sql);
        if (!form.query)
            return {{"SQL file executed", executeSqlFile(sql)}};
        const QString condition = QStringLiteral("Class IN (SELECT Class FROM (%1))").arg(sql);
        return {
            {"report", report(sql)},
            {"report's SQL filter", reportFilter(condition)},
            {"view filter", viewFilter(condition)},
            {"SQL file opened", openSqlFile(sql)},
            {"SQL file executed: INSERT ... SELECT",
             executeSqlFile(QStringLiteral("INSERT INTO Rooms (RoomID, Description) SELECT 'L' || "
                                           "row_number() OVER (), Class FROM (%1)")
                                .arg(sql))},
        };
    }

    QStringList leaked(const QString &text) const
    {
        QStringList found;
        for (const QString &secret : secrets)
            if (text.contains(secret, Qt::CaseInsensitive))
                found << secret;
        return found;
    }

    QStringList secrets; // the plain values and the stored ones, as text and in hex
    std::unique_ptr<TfrmTables> tables;
};

TEST_F(SecretReads, NoFormOfUserSqlReadsASecretAndTheOtherColumnsRead)
{
    for (const Form &form : kSecretForms) {
        SCOPED_TRACE(form.name);
        // Each form is sound SQL that reads the secret when the program runs it.
        EXPECT_NO_THROW(DM->DB.execute(QStringLiteral("SAVEPOINT probe; %1; ROLLBACK TO probe; "
                                                      "RELEASE probe")
                                           .arg(QString::fromLatin1(form.sql))));
        for (const auto &[way, result] : everyWay(form)) {
            SCOPED_TRACE(way);
            EXPECT_TRUE(result.refused);
            EXPECT_EQ(leaked(result.text + dialogs->texts().join('\n')), QStringList());
        }
    }
    for (const auto &[form, value] : kOpenForms) {
        SCOPED_TRACE(form.name);
        const QString sql = QString::fromLatin1(form.sql);
        for (const Outcome &result : {report(sql), openSqlFile(sql)}) {
            EXPECT_FALSE(result.refused);
            EXPECT_TRUE(result.text.startsWith(QLatin1String(value))) << result.text.toStdString();
            EXPECT_EQ(leaked(result.text), QStringList());
        }
        EXPECT_FALSE(
            reportFilter(QStringLiteral("Class IN (SELECT Class FROM (%1))").arg(sql)).refused);
    }
}

} // namespace
