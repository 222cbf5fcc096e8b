// SQL that a user or a template wrote is compiled under its own access wherever it is compiled,
// so a statement the access refuses changes nothing, not even a setting that SQLite applies while
// it compiles (a PRAGMA); and a table with protected columns shows its other columns.
#include "DbFixture.h"
#include "QueryRows.h"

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

namespace {

// The table with protected columns of the tests below, with two invoices.
void createInvoices(db::Database &db)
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
    db::Table t(db, QStringLiteral("AccountsReceivable"));
    t.open();
    t.appendRecord({"I-1", 12.5, "4111111111111111", "1234"});
    t.appendRecord({"I-2", 40, "", ""});
}

// The rows of a user's query as "a|b;c|d", or the message of its refusal without its SQL.
QString userRows(db::Database &db, const QString &sql)
{
    db::Query q(db);
    q.setAccess(db::SqlAccess::ReadOnly);
    q.setSql(sql);
    try {
        q.open();
        return QueryRows(q).join(QLatin1Char(';'));
    } catch (const err::EngineError &e) {
        return e.message().section(QStringLiteral(" in SQL: "), 0, 0);
    }
}

const QString kRefused = QStringLiteral("Access denied by the SQL text's permissions");

// The refusal that names a protected column.
QString refusedColumn(const char *column, const char *table = "AccountsReceivable")
{
    return kRefused
        + QStringLiteral(": the column %1 of the table %2 holds secrets")
              .arg(QLatin1String(column), QLatin1String(table));
}

// A user's query and the rows it gives, or the message of its refusal.
struct Case
{
    const char *sql;
    QString rows;
};

} // namespace

TEST_F(UserSqlPolicy, ProtectedColumnsStayClosedAndTheOthersAreRead)
{
    createInvoices(db);
    // A column that SQLite reads without telling the authorizer (the shared column of a join
    // with USING or NATURAL) is refused as surely as one named.
    const Case cases[] = {
        {"SELECT Invoice, Amount FROM AccountsReceivable ORDER BY 1", "I-1|12.5;I-2|40"},
        {"SELECT count(*) FROM AccountsReceivable WHERE Amount > 20", "1"},
        {"SELECT Invoice FROM AccountsReceivable FULL JOIN (SELECT 'I-3' AS Invoice) "
         "USING (Invoice) ORDER BY 1",
         "I-1;I-2;I-3"},
        {"SELECT Invoice FROM AccountsReceivable WHERE CardNumber <> ''",
         refusedColumn("CardNumber")},
        {"SELECT * FROM AccountsReceivable", refusedColumn("CardNumber")},
        {"SELECT Invoice, Pin FROM AccountsReceivable", refusedColumn("Pin")},
        {"SELECT length(cardnumber) FROM accountsreceivable", refusedColumn("CardNumber")},
        {"SELECT Invoice, hex(CardNumber) FROM AccountsReceivable FULL JOIN "
         "(SELECT NULL AS CardNumber WHERE 0) USING (CardNumber)",
         refusedColumn("CardNumber")},
        {"SELECT Invoice FROM AccountsReceivable NATURAL JOIN (SELECT x'00' AS Pin)",
         refusedColumn("Pin")},
        {"SELECT value FROM _kes_meta FULL JOIN (SELECT NULL AS value WHERE 0) USING (value)",
         kRefused},
    };
    for (const Case &c : cases)
        EXPECT_EQ(userRows(db, QString::fromLatin1(c.sql)), c.rows) << c.sql;
    // An index that holds a protected column gives its order away without a read of it.
    db.execute(QStringLiteral("CREATE INDEX CardOrder ON AccountsReceivable (CardNumber)"));
    EXPECT_EQ(userRows(db,
                       QStringLiteral("SELECT Invoice FROM AccountsReceivable INDEXED BY "
                                      "CardOrder")),
              refusedColumn("CardNumber"));
    EXPECT_EQ(userRows(db, QStringLiteral("SELECT Invoice FROM AccountsReceivable ORDER BY 1")),
              "I-1;I-2");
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

// SQLite compiles a statement again when the schema has changed since it was compiled. A user's
// query kept compiled reads, when run again, what its text names then, which is checked again.
TEST_F(UserSqlPolicy, AQueryCompiledAgainIsCheckedAgain)
{
    db::TableDef notes;
    notes.name = QStringLiteral("Notes");
    notes.fields = {{.name = "Note", .size = 20}, {.name = "CardNumber", .size = 20}};
    notes.indexes = {{.fields = "Note", .primary = true}};
    db::createTable(db, notes, db::kMemorySchema);
    db::Table t(db, QStringLiteral("Notes"));
    t.setSchemaName(db::kMemorySchema);
    t.open();
    t.appendRecord({"plain", "no secret"});
    createInvoices(db);
    // Notes is the one in memory until a table of that name is made in the file.
    const QString sql
        = QStringLiteral("SELECT CardNumber FROM Notes FULL JOIN (SELECT NULL AS CardNumber FROM "
                         "AccountsReceivable WHERE 0) USING (CardNumber)");
    EXPECT_EQ(userRows(db, sql), "no secret");
    notes.fields.back().protection = db::Protection::Encrypted;
    db::createTable(db, notes);
    db::Table secret(db, QStringLiteral("Notes"));
    secret.open();
    secret.appendRecord({"card", "4111111111111111"});
    EXPECT_EQ(userRows(db, sql), refusedColumn("CardNumber", "Notes"));
}

// Of the virtual tables, user SQL reads those that give what their arguments hold; the ones that
// read the database's pages, its statements or its settings stay closed, also once the program
// has read them itself, and say why.
TEST_F(UserSqlPolicy, VirtualTablesOtherThanTheReadersStayClosed)
{
    db::createTable(db, classesDef());
    const QString closed = kRefused
        + QStringLiteral(": the only virtual tables it may read are json_each and "
                         "json_tree");
    const Case cases[] = {
        {"SELECT value FROM json_each('[3,1,2]') ORDER BY 1", "1;2;3"},
        {"SELECT key, value FROM json_tree('{\"a\":[7]}') WHERE atom IS NOT NULL", "0|7"},
        {"SELECT count(*) FROM dbstat", closed},
        {"SELECT name FROM dbstat", closed},
    };
    // The tables of SQLite's statements and settings are closed by their names too.
    const char *const engineTables[]
        = {"SELECT count(*) FROM sqlite_stmt", "SELECT count(*) FROM pragma_table_list"};
    for (const bool programReadThem : {false, true}) {
        SCOPED_TRACE(programReadThem ? "after the program's reads" : "before them");
        for (const Case &c : cases)
            EXPECT_EQ(userRows(db, QString::fromLatin1(c.sql)).toStdString(), c.rows.toStdString());
        for (const char *sql : engineTables)
            EXPECT_TRUE(userRows(db, QString::fromLatin1(sql)).startsWith(kRefused)) << sql;
        for (const char *sql : {"SELECT count(*) FROM dbstat", "SELECT count(*) FROM sqlite_stmt",
                                "SELECT count(*) FROM pragma_table_list"}) {
            db::Query q(db);
            q.setSql(QString::fromLatin1(sql));
            q.open();
            EXPECT_GT(q.field(0).asInteger(), 0) << sql;
        }
    }
}
