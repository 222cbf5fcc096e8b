// SQL that a user or a template wrote is compiled under its own access wherever it is compiled,
// so a statement the access refuses changes nothing, not even a setting that SQLite applies while
// it compiles (a PRAGMA); and a table with protected columns shows its other columns.
#include "DbFixture.h"

#include "platform/db/Query.h"
#include "platform/errors/Exceptions.h"

#include <functional>

using namespace dbtest;

namespace {

// The connection settings that a PRAGMA changes as it compiles, each with a value that differs
// from the connection's own.
const char *const kSettings[][2] = {
    {"foreign_keys", "ON"},    {"synchronous", "0"},
    {"query_only", "ON"},      {"ignore_check_constraints", "ON"},
    {"writable_schema", "ON"}, {"cache_size", "7"},
    {"busy_timeout", "1"},     {"reverse_unordered_selects", "ON"},
};

struct Entry
{
    const char *name;
    std::function<void(db::Query &)> compile;
    bool everyStatement; // compiles every statement of the text, not only the first
};

const Entry kEntries[] = {
    {"statementKinds of a user's query",
     [](db::Query &q) {
         q.setAccess(db::SqlAccess::ReadOnly);
         q.statementKinds();
     },
     true},
    {"statementKinds of a user's statement",
     [](db::Query &q) {
         q.setAccess(db::SqlAccess::ChangeRows);
         q.statementKinds();
     },
     true},
    {"open",
     [](db::Query &q) {
         q.setAccess(db::SqlAccess::ReadOnly);
         q.open();
     },
     false},
    {"columnNames",
     [](db::Query &q) {
         q.setAccess(db::SqlAccess::ReadOnly);
         q.columnNames();
     },
     false},
    {"execSql",
     [](db::Query &q) {
         q.setAccess(db::SqlAccess::ChangeRows);
         q.execSql();
     },
     true},
};

class UserSqlPolicy : public DbFixture
{
protected:
    QStringList settings()
    {
        QStringList values;
        for (const auto &setting : kSettings) {
            db::Query q(db);
            q.setSql(QStringLiteral("PRAGMA %1").arg(QLatin1String(setting[0])));
            q.open();
            values << QLatin1String(setting[0]) + QLatin1Char('=') + q.field(0).asString();
        }
        return values;
    }
};

} // namespace

TEST_F(UserSqlPolicy, ARefusedPragmaChangesNoSettingWhereverItIsCompiled)
{
    db::createTable(db, classesDef());
    const QStringList before = settings();
    for (const Entry &entry : kEntries) {
        for (const auto &setting : kSettings) {
            const QString sql = QStringLiteral("PRAGMA %1 = %2")
                                    .arg(QLatin1String(setting[0]), QLatin1String(setting[1]));
            QStringList texts {
                sql, QStringLiteral("SELECT * FROM pragma_%1").arg(QLatin1String(setting[0]))};
            if (entry.everyStatement)
                texts << QStringLiteral("SELECT 1;\n") + sql;
            for (const QString &text : texts) {
                SCOPED_TRACE(entry.name + std::string(": ") + text.toStdString());
                db::Query q(db);
                q.setSql(text);
                EXPECT_THROW(entry.compile(q), err::EngineError);
            }
        }
    }
    EXPECT_EQ(settings(), before);
    // Nor may user SQL ask for the address of a full-text tokenizer, or install one.
    for (const char *sql :
         {"SELECT fts3_tokenizer('simple')", "SELECT fts3_tokenizer('simple', zeroblob(8))"}) {
        db::Query q(db);
        q.setAccess(db::SqlAccess::ReadOnly);
        q.setSql(QString::fromLatin1(sql));
        EXPECT_THROW(q.open(), err::EngineError) << sql;
    }
    // And the program writes as before.
    db::Table t(db, QStringLiteral("Classes"));
    t.open();
    t.appendRecord({"C1", "R1", 10});
    EXPECT_EQ(t.recordCount(), 1);
}

TEST_F(UserSqlPolicy, ProtectedColumnsStayClosedAndTheOthersAreRead)
{
    db.setTablesPassword(QStringLiteral("plinkot"));
    db::TableDef def;
    def.name = QStringLiteral("AccountsReceivable");
    def.fields = {{.name = "Invoice", .size = 15, .required = true},
                  {.name = "Amount", .type = db::FieldType::Currency},
                  {.name = "CardNumber", .size = 20, .protection = db::Protection::Encrypted},
                  {.name = "Pin", .size = 10, .protection = db::Protection::PasswordHash}};
    def.indexes = {{.fields = "Invoice", .primary = true}};
    db::createTable(db, def);
    {
        db::Table t(db, QStringLiteral("AccountsReceivable"));
        t.open();
        t.appendRecord({"I-1", 12.5, "4111111111111111", "1234"});
        t.appendRecord({"I-2", 40, "", ""});
    }
    struct Case
    {
        const char *sql;
        const char *rows; // or the error's message
    };
    // The refusal names the column; the SQL follows it.
    const QString closed
        = QStringLiteral("Access denied by the SQL text's permissions: the column %1 of the table "
                         "AccountsReceivable holds secrets");
    const Case cases[] = {
        {"SELECT Invoice, Amount FROM AccountsReceivable ORDER BY 1", "I-1|12.5;I-2|40"},
        {"SELECT count(*) FROM AccountsReceivable WHERE Amount > 20", "1"},
        {"SELECT Invoice FROM AccountsReceivable WHERE CardNumber <> ''", "CardNumber"},
        {"SELECT * FROM AccountsReceivable", "CardNumber"},
        {"SELECT Invoice, Pin FROM AccountsReceivable", "Pin"},
        {"SELECT length(cardnumber) FROM accountsreceivable", "CardNumber"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        db::Query q(db);
        q.setAccess(db::SqlAccess::ReadOnly);
        q.setSql(QString::fromLatin1(c.sql));
        QString got;
        try {
            q.open();
            QStringList rows;
            for (q.first(); !q.eof(); q.next()) {
                QStringList fields;
                for (int i = 0; i < q.fieldCount(); ++i)
                    fields << q.field(i).asString();
                rows << fields.join(QLatin1Char('|'));
            }
            got = rows.join(QLatin1Char(';'));
        } catch (const err::EngineError &e) {
            got = e.message().section(QStringLiteral(" in SQL: "), 0, 0);
        }
        const QString expected = QString::fromLatin1(c.rows);
        EXPECT_EQ(got,
                  expected.contains(QLatin1Char('|')) || expected.at(0).isDigit()
                      ? expected
                      : closed.arg(expected));
    }
    // A user's statement still changes no row of such a table.
    for (const char *sql :
         {"UPDATE AccountsReceivable SET Amount = 0", "DELETE FROM AccountsReceivable",
          "INSERT INTO AccountsReceivable (Invoice) VALUES ('I-3')"}) {
        db::Query q(db);
        q.setAccess(db::SqlAccess::ChangeRows);
        q.setSql(QString::fromLatin1(sql));
        EXPECT_THROW(q.execSql(), err::EngineError) << sql;
    }
}
