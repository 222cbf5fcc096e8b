/*
 * Exercises the relations registered with db::setRelations on writes through tables and through
 * live queries. A refused write must throw its exact message and leave every table as it was.
 * Allowed writes must be stored, and owner deletes must cascade, empty or keep dependent rows
 * according to their rule. The fixture builds five two-field tables, fills them and registers four
 * relations in SetUp; TearDown clears them again. Helpers open a table or a live query over one
 * table and hand it to a lambda, and everything() snapshots all rows for before-and-after
 * comparison.
 */
#include "db/DbFixture.h"

#include "platform/db/Query.h"
#include "platform/db/Relations.h"
#include "platform/errors/Exceptions.h"

#include <QScopeGuard>

#include <functional>

// Declared relations held on every write through tables and live queries: references must name
// a row, a named key keeps its value, and deletes take, empty or keep the rows naming the
// deleted ones, as their rule says.
namespace {

using dbtest::DbFixture;

// Builds a definition with a primary key Id and one other field, both of size 10; all five fixture
// tables use it.
db::TableDef twoFields(const char *name, const char *second)
{
    db::TableDef def;
    def.name = QLatin1String(name);
    def.fields = {{.name = "Id", .size = 10}, {.name = QLatin1String(second), .size = 10}};
    def.indexes = {{.fields = "Id", .primary = true}};
    return def;
}

// Owners A, B and C; parts, notes on parts, places and ledger lines of A and B.
class Relations : public DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // Each pair names a table and its second field; except in Owners, that field names a row
        // of another table.
        for (const auto &[table, field] : {std::pair {"Owners", "Name"},
                                           {"Parts", "Owner"},
                                           {"Notes", "Part"},
                                           {"Places", "Owner"},
                                           {"Ledger", "Owner"}})
            db::createTable(db, twoFields(table, field));
        // Owner C has no parts, places or ledger lines, so its key may change. Note N1 hangs off
        // part P1, which hangs off owner A, which gives a two-level cascade.
        execute("INSERT INTO Owners VALUES ('A', 'Ann'), ('B', 'Bob'), ('C', 'Cy')");
        execute("INSERT INTO Parts VALUES ('P1', 'A'), ('P2', 'A'), ('P3', 'B')");
        execute("INSERT INTO Notes VALUES ('N1', 'P1'), ('N3', 'P3')");
        execute("INSERT INTO Places VALUES ('L1', 'A'), ('L2', 'B')");
        execute("INSERT INTO Ledger VALUES ('G1', 'A'), ('G2', 'B')");
        // Each entry gives the naming table and field, the named table and field, the delete rule,
        // and whether an empty reference is allowed (Places and Ledger allow one, Parts and Notes
        // do not). The last member is a callable deciding whether the relation holds; it is left
        // empty here, and these relations are checked.
        db::setRelations({
            {"Parts", "Owner", "Owners", "Id", db::OnOwnerDelete::Cascade, false, {}},
            {"Notes", "Part", "Parts", "Id", db::OnOwnerDelete::Cascade, false, {}},
            {"Places", "Owner", "Owners", "Id", db::OnOwnerDelete::SetEmpty, true, {}},
            {"Ledger", "Owner", "Owners", "Id", db::OnOwnerDelete::Keep, true, {}},
        });
    }
    // setRelations takes no database, so the registered relations would outlive this fixture
    // unless they are cleared.
    void TearDown() override { db::setRelations({}); }

    // Runs one statement through a throwaway query; it is used to seed rows and to put back the
    // rows that a delete removed.
    void execute(const char *sql)
    {
        db::Query query(db);
        query.setSql(QLatin1String(sql));
        query.execSql();
    }

    // Every row of every table, "Table:Id=Field", in key order.
    QStringList everything()
    {
        QStringList rows;
        for (const char *table : {"Owners", "Parts", "Notes", "Places", "Ledger"}) {
            db::Query query(db);
            query.setSql(QStringLiteral("SELECT * FROM %1 ORDER BY Id").arg(QLatin1String(table)));
            query.open();
            // An empty second field prints as nothing after the equals sign, for example
            // Places:L1=.
            for (; !query.eof(); query.next())
                rows << QStringLiteral("%1:%2=%3")
                            .arg(QLatin1String(table), query.field(0).asString(),
                                 query.field(1).asString());
        }
        return rows;
    }
};

// A write through a table or a live query of one table.
struct Write
{
    const char *name;
    std::function<void(db::Database &)> run;
};

void onTable(db::Database &db, const char *table, const std::function<void(db::DataSet &)> &work)
{
    db::Table set(db, QLatin1String(table));
    set.open();
    work(set);
}

// Requires the ordered SELECT * to be live so that the work edits through the query itself.
// ASSERT_TRUE in a void function returns early, skipping the work when the result is not live.
void onLiveQuery(db::Database &db, const char *table,
                 const std::function<void(db::DataSet &)> &work)
{
    db::Query set(db);
    set.setSql(QStringLiteral("SELECT * FROM %1 ORDER BY Id").arg(QLatin1String(table)));
    set.open();
    ASSERT_TRUE(set.isLive());
    work(set);
}

// Finds the row by Id, returning early on failure, then changes its second field and posts it; the
// refused-edit cases show that relations are checked at this post.
void editSecondField(db::DataSet &set, const char *key, const char *value)
{
    ASSERT_TRUE(set.locate(QStringLiteral("Id"), {QLatin1String(key)}));
    set.edit();
    set.field(1).setAsString(QLatin1String(value));
    set.post();
}

// One refused write: its test name, the write to attempt, and the exact message the error must
// carry.
struct RefusedCase
{
    const char *name;
    std::function<void(db::Database &)> write;
    const char *message;
};

class RefusedWrite : public Relations, public ::testing::WithParamInterface<RefusedCase>
{
};

// Comparing every row before and after means a refused write may leave no partial change in any
// table. Any KesError is accepted here, provided its message matches.
TEST_P(RefusedWrite, ChangesNothingAndSaysWhy)
{
    const QStringList before = everything();
    try {
        GetParam().write(db);
        ADD_FAILURE() << "not refused";
    } catch (const err::KesError &e) {
        EXPECT_EQ(e.message(), QLatin1String(GetParam().message));
    }
    EXPECT_EQ(everything(), before);
}

// The message shared by every case whose reference names the owner GHOST, which does not exist.
const char *const kNoGhost = "Id GHOST does not exist in Owners.";

INSTANTIATE_TEST_SUITE_P(
    Paths, RefusedWrite,
    ::testing::Values(
        RefusedCase {"TableInsert",
                     [](db::Database &db) {
                         onTable(db, "Parts", [](db::DataSet &s) {
                             s.appendRecord({"P9", "GHOST"});
                         });
                     },
                     kNoGhost},
        RefusedCase {"TableEdit",
                     [](db::Database &db) {
                         onTable(db, "Places",
                                 [](db::DataSet &s) { editSecondField(s, "L1", "GHOST"); });
                     },
                     kNoGhost},
        RefusedCase {"LiveQueryInsert",
                     [](db::Database &db) {
                         onLiveQuery(db, "Ledger", [](db::DataSet &s) {
                             s.appendRecord({"G9", "GHOST"});
                         });
                     },
                     kNoGhost},
        RefusedCase {"LiveQueryEdit",
                     [](db::Database &db) {
                         onLiveQuery(db, "Parts",
                                     [](db::DataSet &s) { editSecondField(s, "P1", "GHOST"); });
                     },
                     kNoGhost},
        RefusedCase {"TextRowsOneBad",
                     [](db::Database &db) {
                         // The valid first row, P8 of owner C, must not be kept either: the whole
                         // batch is refused, and the before-and-after comparison checks this.
                         onTable(db, "Parts", [](db::DataSet &s) {
                             s.appendTextRows({{"P8", "C"}, {"P9", "GHOST"}});
                         });
                     },
                     kNoGhost},
        RefusedCase {"NestedOwnerMissing",
                     [](db::Database &db) {
                         // Notes name parts, so this reference is checked against Parts and the
                         // message names Parts.
                         onTable(db, "Notes", [](db::DataSet &s) { s.appendRecord({"N9", "P7"}); });
                     },
                     "Id P7 does not exist in Parts."},
        RefusedCase {"EmptyWhereNoneIsAllowed",
                     [](db::Database &db) {
                         // Parts.Owner does not allow an empty reference, unlike Places.Owner; the
                         // message names the referenced table's key field.
                         onTable(db, "Parts", [](db::DataSet &s) { editSecondField(s, "P1", ""); });
                     },
                     "Id of Owners must not be empty."},
        RefusedCase {"KeyInUseOnTable",
                     [](db::Database &db) {
                         // Owner B is named by part P3, place L2 and ledger line G2, so its key
                         // may not change; the message gives the old value and the new one.
                         onTable(db, "Owners", [](db::DataSet &s) {
                             ASSERT_TRUE(s.locate(QStringLiteral("Id"), {QStringLiteral("B")}));
                             s.edit();
                             s.field(0).setAsString(QStringLiteral("Z"));
                             s.post();
                         });
                     },
                     "B of Owners is used by other records and cannot become Z."},
        RefusedCase {"KeyInUseOnLiveQuery",
                     [](db::Database &db) {
                         // Part P3 is named by note N3, so the same rule holds one level down,
                         // here through a live query.
                         onLiveQuery(db, "Parts", [](db::DataSet &s) {
                             ASSERT_TRUE(s.locate(QStringLiteral("Id"), {QStringLiteral("P3")}));
                             s.edit();
                             s.field(0).setAsString(QStringLiteral("P4"));
                             s.post();
                         });
                     },
                     "P3 of Parts is used by other records and cannot become P4."}),
    [](const auto &info) { return std::string(info.param.name); });

// No row names C, so its key may become D; D can then be referenced, and Places.Owner takes an
// empty value because that relation allows one.
TEST_F(Relations, ReferencesThatNameARowOrMayBeEmptyAreStoredAndUnusedKeysChange)
{
    onTable(db, "Owners", [](db::DataSet &s) {
        ASSERT_TRUE(s.locate(QStringLiteral("Id"), {QStringLiteral("C")}));
        s.edit();
        s.field(0).setAsString(QStringLiteral("D"));
        s.post();
    });
    onTable(db, "Parts", [](db::DataSet &s) { s.appendRecord({"P4", "D"}); });
    onLiveQuery(db, "Places", [](db::DataSet &s) { editSecondField(s, "L1", ""); });
    const QStringList rows = everything();
    EXPECT_TRUE(rows.contains(QStringLiteral("Owners:D=Cy")));
    EXPECT_TRUE(rows.contains(QStringLiteral("Parts:P4=D")));
    EXPECT_TRUE(rows.contains(QStringLiteral("Places:L1=")));
}

// Deleting owner A on each path: its parts and their notes go, its place loses its owner, its
// ledger line stays; B's rows are untouched.
TEST_F(Relations, DeletingARowTakesEmptiesOrKeepsTheRowsNamingIt)
{
    // P1 and P2 cascade away along with note N1 of P1. Place L1 keeps its row with an empty owner,
    // and ledger line G1 still names A.
    const QStringList afterA = {"Owners:B=Bob", "Owners:C=Cy", "Parts:P3=B",  "Notes:N3=P3",
                                "Places:L1=",   "Places:L2=B", "Ledger:G1=A", "Ledger:G2=B"};
    const std::vector<std::pair<const char *, std::function<void()>>> paths = {
        {"table",
         [&] {
             onTable(db, "Owners", [](db::DataSet &s) {
                 ASSERT_TRUE(s.locate(QStringLiteral("Id"), {QStringLiteral("A")}));
                 s.remove();
             });
         }},
        {"live query",
         [&] {
             onLiveQuery(db, "Owners", [](db::DataSet &s) {
                 ASSERT_TRUE(s.locate(QStringLiteral("Id"), {QStringLiteral("A")}));
                 s.remove();
             });
         }},
    };
    // Each path must start from the fixture's data, so after each check the rows that the delete
    // removed or emptied are put back before the next path runs.
    for (const auto &[name, path] : paths) {
        SCOPED_TRACE(name);
        path();
        EXPECT_EQ(everything(), afterA);
        execute("INSERT INTO Owners VALUES ('A', 'Ann')");
        execute("INSERT INTO Parts VALUES ('P1', 'A'), ('P2', 'A')");
        execute("INSERT INTO Notes VALUES ('N1', 'P1')");
        execute("UPDATE Places SET Owner = 'A' WHERE Id = 'L1'");
    }
}

// The range B to C on the primary key limits removeAll to owners B and C: P3 and N3 cascade, L2 is
// emptied and G2 stays. A then survives until the live query's removeAll over all of Owners.
TEST_F(Relations, DeletingAllRowsAppliesTheRulesToTheWholeTableOrToItsRange)
{
    {
        db::Table owners(db, QStringLiteral("Owners"));
        owners.open();
        owners.setRange({QStringLiteral("B")}, {QStringLiteral("C")});
        owners.removeAll();
        // recordCount counts within the range, which is now empty.
        EXPECT_EQ(owners.recordCount(), 0);
    }
    EXPECT_EQ(everything(),
              (QStringList {"Owners:A=Ann", "Parts:P1=A", "Parts:P2=A", "Notes:N1=P1",
                            "Places:L1=A", "Places:L2=", "Ledger:G1=A", "Ledger:G2=B"}));
    onLiveQuery(db, "Owners", [](db::DataSet &s) { s.removeAll(); });
    // Every owner, part and note is gone; both places are emptied, and both ledger lines still
    // name their deleted owners.
    EXPECT_EQ(everything(),
              (QStringList {"Places:L1=", "Places:L2=", "Ledger:G1=A", "Ledger:G2=B"}));
}

// A relation that does not hold now (its owner depends on a setting) is neither checked nor
// applied.
TEST_F(Relations, ARelationThatDoesNotHoldIsLeftAlone)
{
    // The callable reads holds by reference at each write, so setting it to true later turns the
    // relation on without registering relations again.
    bool holds = false;
    db::setRelations({{"Parts", "Owner", "Owners", "Id", db::OnOwnerDelete::Cascade, false,
                       [&holds] { return holds; }}});
    onTable(db, "Parts", [](db::DataSet &s) { s.appendRecord({"P9", "GHOST"}); });
    onTable(db, "Owners", [](db::DataSet &s) { s.removeAll(); });
    // Neither the check nor the cascade ran: the part naming GHOST was stored, and deleting every
    // owner left all four parts, P1, P2, P3 and P9.
    EXPECT_EQ(everything().filter(QStringLiteral("Parts:")).size(), 4);
    holds = true;
    // Once the relation holds, the same kind of insert is refused; here the error is expected as
    // DataSetError.
    EXPECT_THROW(onTable(db, "Parts",
                         [](db::DataSet &s) {
                             s.appendRecord({"P8", "GHOST"});
                         }),
                 err::DataSetError);
}

} // namespace
