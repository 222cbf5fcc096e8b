/*
 * Exercises db::Table over the classes table. It covers walking in index order both ways over many
 * rows, key search, ranges on one or several fields, and engine-syntax filters along with the
 * tables they may read. It also covers locate and bookmarks; edits with defaults, truncation,
 * required fields and key checks; batches of text rows; errors of closed sets; SQL comparison of
 * stored forms; upper and lower; and sharing the file with another connection. Before each test
 * the fixture opens the table by a lower-case file name. walk and walkBack read the Class field of
 * every row forward and backward through the current index and range.
 */
#include "db/DbFixture.h"

#include "platform/db/EngineCode.h"
#include "platform/db/Query.h"
#include "platform/errors/Exceptions.h"

namespace {

using dbtest::DbFixture;

class TableTest : public DbFixture
{
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        db::createTable(db, classesDef());
        // A lower-case file name still finds the table created as Classes.
        table.setTableName(QStringLiteral("classes.dat"));
        table.open();
    }

    QStringList walk()
    {
        QStringList keys;
        for (table.first(); !table.eof(); table.next())
            keys << table.fieldByName(QStringLiteral("class")).asString();
        return keys;
    }

    QStringList walkBack()
    {
        QStringList keys;
        // Runs from last to first with prior until bof, giving keys in reverse index order.
        for (table.last(); !table.bof(); table.prior())
            keys << table.fieldByName(QStringLiteral("Class")).asString();
        return keys;
    }

    db::Table table {db};
};

TEST_F(TableTest, WalksInTheOrderOfTheCurrentIndex)
{
    // B has no room, so it sorts first on Room. Capacities 20, 30 and 10 give the order B, C, A on
    // the capacity index.
    addClasses(table, {{"C", "R2", 20}, {"A", "R1", 30}, {"B", QVariant(), 10}});
    EXPECT_EQ(walk(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(walkBack(), QStringList({"C", "B", "A"}));
    // Index names match in any case.
    table.setIndexName(QStringLiteral("capacity"));
    EXPECT_EQ(walk(), QStringList({"B", "C", "A"}));
    // Room leads the RoomDate index, so that index serves. StartTime leads no index, so the call
    // below throws and the Room order stays.
    table.setIndexFieldNames(QStringLiteral("Room"));
    EXPECT_EQ(walk(), QStringList({"B", "A", "C"}));
    EXPECT_THROW(table.setIndexFieldNames(QStringLiteral("StartTime")), err::EngineError);
    EXPECT_EQ(walk(), QStringList({"B", "A", "C"}));
}

TEST_F(TableTest, WalksAcrossPagesWithNullKeysBothWays)
{
    // More rows than one page, a third of them with an empty Capacity (NULL, sorted first).
    db.startTransaction();
    // Row K0000 has i = 0, so it has a NULL capacity and the lowest key, and it leads the walk.
    for (int i = 0; i < 1500; ++i)
        table.appendRecord({QStringLiteral("K%1").arg(i, 4, 10, QLatin1Char('0')), "R",
                            i % 3 == 0 ? QVariant() : QVariant(i % 7)});
    db.commit();
    table.setIndexName(QStringLiteral("Capacity"));
    const QStringList forward = walk();
    QStringList backward = walkBack();
    // The reversed backward walk must match the forward one exactly, including the order among
    // equal capacities.
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(forward.size(), 1500);
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(forward.first(), QStringLiteral("K0000"));
    EXPECT_EQ(table.recordCount(), 1500);
}

TEST_F(TableTest, FindKeyAndRangesOnOneOrSeveralFields)
{
    addClasses(table,
               {{"A", "R1", 30, QTime(8, 0), QDate(2024, 1, 1)},
                {"B", "R1", 10, QTime(9, 0), QDate(2024, 2, 1)},
                {"C", "R2", 20, QTime(8, 0), QVariant()},
                {"D", "", 20}});
    // findKey searches the primary index on Class.
    EXPECT_TRUE(table.findKey({"C"}));
    EXPECT_EQ(table.fieldByName("Room").asString(), "R2");
    EXPECT_FALSE(table.findKey({"Z"}));
    // A failed findKey leaves the current row where it was, on C.
    EXPECT_EQ(table.fieldByName("Class").asString(), "C");

    table.setIndexName("RoomDate");
    table.setRange({"R1"}, {"R1"});
    EXPECT_EQ(walk(), QStringList({"A", "B"}));
    EXPECT_EQ(table.recordCount(), 2);
    // Both bounds give a room and a date, so only the row with R1 on 2024-02-01 remains.
    table.setRange({"R1", QDate(2024, 2, 1)}, {"R1", QDate(2024, 2, 1)});
    EXPECT_EQ(walk(), QStringList({"B"}));
    table.setRange({"R2", QVariant()}, {"R2", QVariant()}); // an empty date is NULL
    EXPECT_EQ(walk(), QStringList({"C"}));
    table.setRange({""}, {""}); // an empty string is the empty string
    EXPECT_EQ(walk(), QStringList({"D"}));
    table.cancelRange();
    // cancelRange brings back all four rows.
    EXPECT_EQ(table.recordCount(), 4);
    table.setIndexName("Capacity");
    table.setRange({15}, {25});
    // Capacities from 15 to 25 take C and D, both at 20, in key order.
    EXPECT_EQ(walk(), QStringList({"C", "D"}));
    table.setIndexName(QString());
    // Changing the index drops the range.
    EXPECT_FALSE(table.hasRange());
}

// A range bounds the whole key in index order, field after field, NULL below every value: on a
// (student, class, date) key the grade book's range (S1, NULL, NULL) to (S1, fifteen tildes,
// a date) holds a tilde class's rows only up to that date.
TEST_F(TableTest, ARangeOverSeveralFieldsBoundsTheKeyInIndexOrder)
{
    db::TableDef def;
    def.name = QStringLiteral("Grades");
    def.description = def.name;
    def.fields = {{.name = "StudentID", .size = 15},
                  {.name = "ClassID", .size = 15},
                  {.name = "GradeDate", .type = db::FieldType::Date},
                  {.name = "Row", .size = 2}};
    // A primary key of three fields joined by semicolons; Row is a one-letter label that shows
    // which rows a range returns.
    def.indexes = {{.name = "", .fields = "StudentID;ClassID;GradeDate", .primary = true}};
    db::createTable(db, def);
    db::Table grades(db);
    grades.setTableName(QStringLiteral("Grades"));
    grades.open();
    // The tildes fill ClassID's 15 characters; the expected results place these rows after S1's
    // other classes.
    const QString tildes(15, QLatin1Char('~'));
    const QVariant null;
    for (const QVariantList &row :
         std::vector<QVariantList> {{"S0", "Z", QDate(2024, 1, 1), "a"},
                                    {"S1", "", null, "b"},
                                    {"S1", "B", null, "c"},
                                    {"S1", "B", QDate(2024, 1, 1), "d"},
                                    {"S1", "B", QDate(2024, 6, 1), "e"},
                                    {"S1", "C", QDate(2023, 1, 1), "f"},
                                    {"S1", tildes, null, "g"},
                                    {"S1", tildes, QDate(2025, 6, 1), "h"},
                                    {"S1", tildes, QDate(2025, 7, 6), "i"},
                                    {"S2", "", null, "j"},
                                    {"S2", "A", QDate(2024, 1, 1), "k"}})
        grades.appendRecord(row);
    struct Case
    {
        const char *name;
        QVariantList start, end;
        QString rows;
    };
    // Short bounds compare only the fields they give, so (S1, B) to (S1, C) takes every date of B
    // and C, which is cdef. A start such as (S1, C, NULL) lies below f's date, so f is included.
    const std::vector<Case> cases {
        {"grade book", {"S1", null, null}, {"S1", tildes, QDate(2025, 6, 1)}, "bcdefgh"},
        {"composite start", {"S1", "B", QDate(2024, 1, 1)}, {"S1", tildes, null}, "defg"},
        {"across students", {"S1", "C", null}, {"S2", "A", QDate(2024, 1, 1)}, "fghijk"},
        {"short bounds", {"S1", "B"}, {"S1", "C"}, "cdef"},
        {"one student", {"S2"}, {"S2"}, "jk"},
    };
    for (const Case &c : cases) {
        grades.setRange(c.start, c.end);
        QString rows;
        for (grades.first(); !grades.eof(); grades.next())
            rows += grades.fieldByName(QStringLiteral("Row")).asString();
        QString back;
        for (grades.last(); !grades.bof(); grades.prior())
            back.prepend(grades.fieldByName(QStringLiteral("Row")).asString());
        EXPECT_EQ(rows, c.rows) << c.name;
        EXPECT_EQ(back, c.rows) << c.name;
        // recordCount counts inside the range, so it equals the number of letters expected.
        EXPECT_EQ(grades.recordCount(), c.rows.size()) << c.name;
    }
}

// Ranges over many pages, on a two-field index whose second field is NULL in a quarter of
// the rows: each room's rows come in date order (NULL first, then by rowid) both ways.
TEST_F(TableTest, RangesWalkAcrossPagesBothWays)
{
    struct Entry
    {
        QDate date;
        QString key;
    };
    std::vector<Entry> room2;
    db.startTransaction();
    for (int i = 0; i < 600; ++i) {
        const QString key = QStringLiteral("K%1").arg(i, 4, 10, QLatin1Char('0'));
        // Every fourth row has no date; the others fall across nine days.
        const QDate date = i % 4 == 0 ? QDate() : QDate(2024, 1, 1).addDays(i % 9);
        table.appendRecord({key, QStringLiteral("R%1").arg(i % 3), 1, QVariant(),
                            date.isValid() ? QVariant(date) : QVariant()});
        // Rows with i mod 3 equal to 2 have room R2, so they are the expected rows of that room.
        if (i % 3 == 2)
            room2.push_back({date, key});
    }
    db.commit();
    // stable_sort keeps insertion order, which is key order, among equal dates. In Qt an invalid
    // QDate compares below every valid one, which matches NULL sorting first.
    std::stable_sort(room2.begin(), room2.end(),
                     [](const Entry &a, const Entry &b) { return a.date < b.date; });
    QStringList expected;
    for (const Entry &e : room2)
        expected << e.key;

    table.setIndexName("RoomDate");
    table.setRange({"R2"}, {"R2"});
    EXPECT_EQ(walk(), expected);
    QStringList backward = walkBack();
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, expected);
    table.setRange({"R1"}, {"R2"});
    // R1 and R2 hold two thirds of the 600 rows, which is 400.
    EXPECT_EQ(walk().size(), 400);
    EXPECT_EQ(walkBack().size(), 400);
}

TEST_F(TableTest, FiltersInTheEngineSyntaxAndRefusesInvalidOnes)
{
    addClasses(table, {{"A", "R1", 30}, {"B", "R1", 10}, {"C", "R2", 20}});
    // AND binds tighter than OR: A matches on room and capacity, and C matches on class. B fails
    // because its capacity is 10.
    table.setFilter(QStringLiteral("[Room] = 'R1' AND [Capacity] > 15 OR [Class] = 'C'"));
    table.setFiltered(true);
    EXPECT_EQ(walk(), QStringList({"A", "C"}));
    EXPECT_EQ(table.recordCount(), 2);
    // The comparison is case-sensitive: UPPER gives R2, not r2, so no row matches.
    table.setFilter(QStringLiteral("UPPER([Room]) = 'r2'"));
    EXPECT_TRUE(walk().isEmpty());
    // Each text must be refused with InvalidFilter: an unclosed quote, an unknown field, a second
    // statement, an unbalanced parenthesis with a trailing select, and a missing operand.
    for (const char *bad : {"[Room] = 'R1", "[Nope] = 1", "[Room] = 'x'; DROP TABLE Classes",
                            "1) UNION SELECT 1 --", "[Room] ="}) {
        try {
            table.setFilter(QString::fromLatin1(bad));
            ADD_FAILURE() << bad;
        } catch (const err::EngineError &e) {
            EXPECT_EQ(e.code(), db::InvalidFilter) << bad;
        }
    }
    // The refused text leaves the last valid filter in force.
    EXPECT_EQ(table.filter(), QStringLiteral("UPPER([Room]) = 'r2'"));
    table.setFiltered(false);
    EXPECT_EQ(walk().size(), 3);
}

TEST_F(TableTest, FilterReadsOnlyItsAllowedTables)
{
    db::TableDef other = classesDef();
    other.name = QStringLiteral("Other");
    db::createTable(db, other);
    db.execute(QStringLiteral("INSERT INTO Other (Class) VALUES ('B')"));
    addClasses(table, {{"A"}, {"B"}});
    const QString subquery = QStringLiteral("[Class] IN (SELECT Class FROM Other)");
    table.setFilter(subquery);
    table.setFiltered(true);
    EXPECT_EQ(walk(), QStringList({"B"}));

    table.setFiltered(false);
    // Once the filter tables are limited to classes, matched in any case, the subquery over Other
    // is refused when the filter is applied, while a subquery over Classes itself is taken.
    table.setFilterTables({QStringLiteral("classes")});
    try {
        table.setFiltered(true);
        ADD_FAILURE() << "a filter reading another table was taken";
    } catch (const err::EngineError &e) {
        EXPECT_EQ(e.code(), db::InvalidFilter);
    }
    table.setFilter(QStringLiteral("[Class] IN (SELECT Class FROM Classes)"));
    table.setFiltered(true);
    EXPECT_EQ(walk().size(), 2);
}

TEST_F(TableTest, LocatesBookmarksAndDeletes)
{
    addClasses(table, {{"A", "Lab"}, {"B", "lab 2"}, {"C", "Hall"}});
    // As used here, the first flag ignores case and the second matches a leading part; without
    // options, LAB 2 matches nothing.
    EXPECT_TRUE(table.locate("Room", {"LAB 2"}, {true, false}));
    EXPECT_EQ(table.fieldByName("Class").asString(), "B");
    EXPECT_FALSE(table.locate("Room", {"LAB 2"}));
    EXPECT_TRUE(table.locate("Room;Class", {"Ha", "C"}, {false, true}));
    // The bookmark records row C so that gotoBookmark can return to it after moving.
    const db::DataSet::Bookmark mark = table.bookmark();
    table.first();
    EXPECT_TRUE(table.gotoBookmark(mark));
    EXPECT_EQ(table.fieldByName("Class").asString(), "C");

    table.findKey({"B"});
    // Removing B makes the next row, C, current. When C, the last row, goes, the row before it, A,
    // becomes current.
    table.remove();
    EXPECT_EQ(table.fieldByName("Class").asString(), "C");
    table.remove();
    EXPECT_EQ(table.fieldByName("Class").asString(), "A");
    // The bookmark of a deleted row is refused.
    EXPECT_FALSE(table.gotoBookmark(mark));
    table.remove();
    EXPECT_TRUE(table.isEmpty());
    EXPECT_TRUE(table.eof());
}

TEST_F(TableTest, EditsWithDefaultsTruncationRequiredFieldsAndKeyViolation)
{
    table.append();
    table.fieldByName("Class").setAsString("A-much-too-long-key");
    // On post the key is cut to the field's 15 characters.
    table.post();
    EXPECT_EQ(table.fieldByName("Class").asString(), "A-much-too-long");
    // Paid gets a default of false; Capacity has no default and stays NULL.
    EXPECT_FALSE(table.fieldByName("Paid").isNull());
    EXPECT_FALSE(table.fieldByName("Paid").asBoolean());
    EXPECT_TRUE(table.fieldByName("Capacity").isNull());

    table.edit();
    table.fieldByName("Capacity").setAsInteger(12);
    table.fieldByName("Cost").setAsFloat(9.87654);
    table.post();
    EXPECT_EQ(table.fieldByName("Capacity").asInteger(), 12);
    // Cost keeps four decimals, so 9.87654 becomes 9.8765, and it displays with two.
    EXPECT_DOUBLE_EQ(table.fieldByName("Cost").asFloat(), 9.8765);
    EXPECT_EQ(table.fieldByName("Cost").displayText(), "9.88");

    table.append();
    // The post fails without the required Class, and the row stays in append mode, so the key can
    // be set and posted again.
    EXPECT_THROW(table.post(), err::DataSetError); // Class is required
    table.fieldByName("Class").setAsString("A-much-too-long-key");
    // Cut to 15 characters, this key equals the existing row's key, which gives KeyViolation.
    try {
        table.post();
        ADD_FAILURE() << "duplicate key posted";
    } catch (const err::EngineError &e) {
        EXPECT_EQ(e.code(), db::KeyViolation);
    }
    // cancel drops the unposted row, leaving one.
    table.cancel();
    EXPECT_EQ(table.recordCount(), 1);

    // Moving on posts a pending edit, as the paste of the data manager relies on.
    table.append();
    table.fieldByName("Class").setAsString("B");
    // Moving to first posts B, giving two rows.
    table.first();
    EXPECT_EQ(table.recordCount(), 2);
}

TEST_F(TableTest, AppendedTextRowsAreStoredAsPostedRows)
{
    // Texts fill fields in order, and the long key is cut as on post.
    table.appendTextRows({{"A-much-too-long-key", "R1"}, {"B"}});
    EXPECT_EQ(table.fieldByName("Class").asString(), "B"); // the last row is current
    EXPECT_EQ(walk(), QStringList({"A-much-too-long", "B"}));
    table.last();
    EXPECT_FALSE(table.fieldByName("Paid").isNull());
    EXPECT_TRUE(table.fieldByName("Capacity").isNull());
    db::Query q(db);
    q.setSql("SELECT count(*) FROM Classes WHERE Room = '' AND Room IS NOT NULL");
    q.open();
    // B was given no room text, yet its Room is stored as the empty string, unlike its Capacity,
    // which stays NULL.
    EXPECT_EQ(q.field(0).asInteger(), 1);

    // Class is required: a row without it leaves none of the rows given with it.
    EXPECT_THROW(table.appendTextRows({{"C"}, {""}}), err::DataSetError);
    table.refresh();
    EXPECT_EQ(walk(), QStringList({"A-much-too-long", "B"}));

    // A text with no field to take it is refused, not dropped.
    QStringList tooMany(table.fieldCount() + 1, QStringLiteral("x"));
    tooMany[0] = QStringLiteral("D");
    try {
        table.appendTextRows({{"C"}, tooMany});
        ADD_FAILURE() << "a text past the last field was dropped";
    } catch (const err::DataSetError &e) {
        // The message names the first index past the last field, which equals fieldCount.
        EXPECT_EQ(e.message(),
                  QStringLiteral("Field index %1 out of range").arg(table.fieldCount()));
    }
    table.refresh();
    EXPECT_EQ(walk(), QStringList({"A-much-too-long", "B"}));
}

TEST_F(TableTest, ErrorsOfClosedDataSetsAndBrowseMode)
{
    addClasses(table, {{"A"}});
    // The table is in browse mode, so setting a field without edit throws; so do an unknown field
    // name and a text put into an integer field.
    EXPECT_THROW(table.fieldByName("Class").setAsString("x"), err::DataSetError);
    EXPECT_THROW(table.fieldByName("NoSuchField"), err::DataSetError);
    EXPECT_THROW(table.fieldByName("Capacity").setValue("x"), err::DataSetError);
    table.close();
    // A closed table refuses both moving and reading.
    EXPECT_THROW(table.first(), err::DataSetError);
    EXPECT_THROW(table.fieldByName("Class").asString(), err::DataSetError);
    db::Table missing(db, QStringLiteral("Nowhere.DAT"));
    try {
        missing.open();
        ADD_FAILURE();
    } catch (const err::EngineError &e) {
        EXPECT_EQ(e.code(), db::TableMissing);
    }
    // The failed open leaves the table inactive.
    EXPECT_FALSE(missing.active());
}

TEST_F(TableTest, StorageFormsCompareWithTheProgramsSqlLiterals)
{
    addClasses(table,
               {{"A", "", 1, QTime(8, 30), QDate(2024, 3, 15)},
                {"B", QVariant(), QVariant(), QTime(14, 0, 30)}});
    db::Query q(db);
    // Time and date are stored in forms that compare equal to the literals 08:30 and 2024-03-15.
    q.setSql("SELECT Class FROM Classes WHERE StartTime = '08:30' AND StartDate = '2024-03-15'");
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.field(0).asString(), "A");
    q.setSql("SELECT count(*) FROM Classes WHERE Room = '' AND Room IS NOT NULL");
    q.open();
    // A's empty room and B's missing room both count, so a missing Room is stored as the empty
    // string.
    EXPECT_EQ(q.field(0).asInteger(), 2);
    q.setSql("SELECT count(*) FROM Classes WHERE Capacity IS NULL AND StartTime > '14:00'");
    q.open();
    // Only B has a NULL capacity, and 14:00:30 comes after 14:00 as text.
    EXPECT_EQ(q.field(0).asInteger(), 1);
}

TEST_F(TableTest, UpperAndLowerKnowNonAsciiLetters)
{
    addClasses(table, {{"A", "ärzte"}});
    db::Query q(db);
    q.setSql("SELECT upper(Room), lower('ÖL') FROM Classes");
    q.open();
    // Letters outside ASCII fold too: ä becomes Ä and Ö becomes ö.
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("ÄRZTE"));
    EXPECT_EQ(q.field(1).asString(), QStringLiteral("öl"));
}

TEST_F(TableTest, UpperAndLowerOfPlainAsciiTexts)
{
    db::Query q(db);
    q.setSql("SELECT upper('Fall 2025-b_z'), lower('Fall 2025-B_Z'), upper(''), lower(NULL)");
    q.open();
    // Digits, spaces, dashes and underscores are left as they are; the empty text stays empty and
    // NULL stays NULL.
    EXPECT_EQ(q.field(0).asString(), "FALL 2025-B_Z");
    EXPECT_EQ(q.field(1).asString(), "fall 2025-b_z");
    EXPECT_EQ(q.field(2).asString(), "");
    EXPECT_TRUE(q.field(3).isNull());
}

// The table keeps its prepared statements while open; none of them may keep a read lock, or
// the other connection's commit waits for it and fails.
TEST_F(TableTest, AnOpenTableLeavesTheFileFreeForOtherConnections)
{
    db.startTransaction();
    for (int i = 0; i < 1200; ++i)
        table.appendRecord({QStringLiteral("K%1").arg(i, 4, 10, QLatin1Char('0')), "R1", i % 5});
    db.commit();
    db::Database other;
    other.setDirectory(dir.path());
    other.connect();
    db::Table theirs(other, "Classes");
    theirs.open();
    const auto theyAppend = [&](const QString &key) {
        other.startTransaction();
        theirs.appendRecord({key, "R2", 1});
        other.commit();
    };
    // Each later step leaves this table in another state: mid-walk, positioned by findKey, under a
    // range, and after an append and a remove. The other connection must be able to commit after
    // each one.
    EXPECT_EQ(walk().size(), 1200);
    theyAppend("X1");
    ASSERT_TRUE(table.findKey({"K0600"}));
    table.next();
    theyAppend("X2");
    table.setIndexName("RoomDate");
    table.setRange({"R1"}, {"R1"});
    EXPECT_EQ(walk().size(), 1200);
    theyAppend("X3");
    table.cancelRange();
    // 1200 rows plus X1, X2 and X3 from the other connection, all seen once the range is
    // cancelled.
    EXPECT_EQ(table.recordCount(), 1203);
    table.appendRecord({"Y1", "R3"});
    table.last();
    table.remove();
    theyAppend("X4");
    // Y1 was appended and then removed, so with X4 the other connection counts 1200 plus 4.
    EXPECT_EQ(theirs.recordCount(), 1204);
}

TEST_F(TableTest, DisconnectClosesEveryTableAndQuery)
{
    db::Query q(db);
    q.setSql("SELECT * FROM Classes");
    q.open();
    // Disconnect closes the open table and the query; reconnecting does not reopen them, so the
    // table is opened again by hand.
    db.disconnect();
    EXPECT_FALSE(table.active());
    EXPECT_FALSE(q.active());
    db.connect();
    table.open();
    EXPECT_TRUE(table.active());
}

} // namespace
