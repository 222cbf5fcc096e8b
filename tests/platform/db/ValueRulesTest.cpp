// The rules every write keeps on its values: keys that differ only in letter case are one key,
// and fields that count or grade hold no value below zero, whichever way a row is written.
#include "db/DbFixture.h"

#include "CaseName.h"
#include "platform/db/Characters.h"
#include "platform/db/KeyWording.h"
#include "platform/db/Query.h"
#include "platform/db/ValueRules.h"
#include "platform/errors/Exceptions.h"

#include <functional>

namespace {

using dbtest::DbFixture;

// One text with its expected character count, and a cut length with the text leftCharacters must
// leave.
struct CharacterCase
{
    const char *name;
    QString text;
    qsizetype count;
    qsizetype cut; // to this many characters
    QString left;
};

class CharacterCount : public ::testing::TestWithParam<CharacterCase>
{
};

// Counts are in code points, so an emoji that QString holds as two UTF-16 units counts once:
// "a😀b😀" is 6 units but 4 characters, and cutting it to 2 keeps "a😀", 3 units. A cut longer than
// the text keeps all of it.
TEST_P(CharacterCount, CountsCodePointsAndNeverSplitsOne)
{
    const CharacterCase &c = GetParam();
    EXPECT_EQ(db::characterCount(c.text), c.count);
    EXPECT_EQ(db::leftCharacters(c.text, c.cut), c.left);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CharacterCount,
    ::testing::Values(
        CharacterCase {"Plain", QStringLiteral("abcdef"), 6, 3, QStringLiteral("abc")},
        CharacterCase {"Emoji", QStringLiteral("😀😀😀"), 3, 2, QStringLiteral("😀😀")},
        CharacterCase {"EmojiAmongLetters", QStringLiteral("a😀b😀"), 4, 2, QStringLiteral("a😀")},
        CharacterCase {"Accented", QStringLiteral("Ärger"), 5, 1, QStringLiteral("Ä")},
        CharacterCase {"Shorter", QStringLiteral("😀"), 1, 5, QStringLiteral("😀")},
        CharacterCase {"Empty", QString(), 0, 3, QString()}),
    testing_support::CaseName());

// Classes keyed by Class, and Enrol keyed by StudentID;Class, under rules that fold the letter
// case of both keys and keep Capacity from going below zero.
class ValueRulesTest : public DbFixture
{
protected:
    // Both tables are created and the rules set before any row is written, so the seeded rows pass
    // through the same checks as the writes under test.
    void SetUp() override
    {
        DbFixture::SetUp();
        db::createTable(db, classesDef());
        db::TableDef enrol;
        enrol.name = QStringLiteral("Enrol");
        enrol.fields = {{.name = "StudentID", .size = 15}, {.name = "Class", .size = 15}};
        enrol.indexes = {{.name = "", .fields = "StudentID;Class", .primary = true}};
        db::createTable(db, enrol);
        db::ValueRules rules;
        // Enrol's key is the pair StudentID and Class; every other table is treated as keyed by
        // Class alone.
        rules.keyFields = [](const QString &table) {
            return table == QLatin1String("Enrol") ? QStringList {"StudentID", "Class"}
                                                   : QStringList {"Class"};
        };
        // Only Capacity of Classes is held at zero or above; every other table has no such field.
        rules.notNegative = [](const QString &table) {
            return table == QLatin1String("Classes") ? QStringList {"Capacity"} : QStringList();
        };
        // The rules go through a free function rather than onto this db, so TearDown resets them
        // to empty for whatever runs next.
        db::setValueRules(std::move(rules));
        classes.setTableName(QStringLiteral("Classes"));
        classes.open();
        // These three rows give the kClasses contents that a refused write must leave unchanged.
        addClasses(classes, {{"R101", "A", 10}, {"MATHEMATICS101", "B", 20}, {"X1", "C", 5}});
        enrolments.setTableName(QStringLiteral("Enrol"));
        enrolments.open();
        // S1|C1 is the row that the fixture test clashes with in lower case.
        enrolments.appendRecord({"S1", "C1"});
    }

    void TearDown() override { db::setValueRules({}); }

public:
    db::Database &database() { return db; }

    // Reads a table in rowid order and joins at most its first three fields with '|', so each
    // Classes row compares as "Class|x|Capacity".
    QStringList rows(const QString &table)
    {
        db::Query q(db);
        q.setSql(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
        q.open();
        QStringList out;
        for (; !q.eof(); q.next()) {
            QStringList fields;
            for (int i = 0; i < q.fieldCount() && i < 3; ++i)
                fields << q.field(i).asString();
            out << fields.join(QLatin1Char('|'));
        }
        return out;
    }

    // A refused post is cancelled before the error is rethrown, so the table leaves edit mode and
    // the case still sees the error. If the key is not found, ASSERT_TRUE ends the helper and
    // nothing is edited.
    void editClass(const QString &key, int field, const QVariant &value)
    {
        ASSERT_TRUE(classes.findKey({key}));
        classes.edit();
        classes.field(field).setValue(value);
        try {
            classes.post();
        } catch (...) {
            classes.cancel();
            throw;
        }
    }

    db::Table classes {db};
    db::Table enrolments {db};
};

const QStringList kClasses {"R101|A|10", "MATHEMATICS101|B|20", "X1|C|5"};

// write runs against the fixture; refusal is compared to the message of any KesError it throws,
// and classesAfter is the whole Classes table afterwards.
struct WriteCase
{
    const char *name;
    std::function<void(ValueRulesTest &)> write;
    const char *refusal; // the error's message; empty when the write is kept
    QStringList classesAfter;
};

class EveryWriter : public ValueRulesTest, public ::testing::WithParamInterface<WriteCase>
{
};

// told stays empty when nothing is thrown, so a kept write is checked against an empty refusal,
// and the rows are checked even after a refusal.
TEST_P(EveryWriter, KeepsTheRules)
{
    const WriteCase &c = GetParam();
    QString told;
    try {
        c.write(*this);
    } catch (const err::KesError &e) {
        told = e.message();
    }
    EXPECT_EQ(told, QString::fromUtf8(c.refusal));
    EXPECT_EQ(rows(QStringLiteral("Classes")), c.classesAfter);
}

const char *const kR101Exists = "A record of Classes with Class R101 already exists";

INSTANTIATE_TEST_SUITE_P(
    Writes, EveryWriter,
    ::testing::Values(
        WriteCase {"AppendedKeyInOtherCase",
                   [](ValueRulesTest &t) {
                       // Differs from R101 only in letter case; the message names the key as it is
                       // stored, not as it was typed.
                       t.classes.appendRecord({"r101", "D", 1});
                   },
                   kR101Exists, kClasses},
        WriteCase {"KeyEditedIntoAnothersInOtherCase",
                   [](ValueRulesTest &t) { t.editClass("X1", 0, "r101"); }, kR101Exists, kClasses},
        WriteCase {"OwnKeyInOtherCase", [](ValueRulesTest &t) { t.editClass("R101", 0, "r101"); },
                   "", QStringList {"r101|A|10", "MATHEMATICS101|B|20", "X1|C|5"}},
        WriteCase {"PastedRowsOneInOtherCase",
                   [](ValueRulesTest &t) {
                       // The second pasted row clashes, and N1 is absent afterwards too: a paste
                       // that fails at one row keeps none of its rows.
                       t.classes.appendTextRows({{"N1", "E"}, {"x1", "F"}});
                   },
                   "A record of Classes with Class X1 already exists", kClasses},
        WriteCase {"LiveQuery",
                   [](ValueRulesTest &t) {
                       db::Query q(t.database());
                       q.setSql(QStringLiteral("SELECT * FROM Classes"));
                       q.open();
                       // The trailing space makes this a different key, so it is kept, and it
                       // stays even when the next append is refused.
                       q.appendRecord({"R101 ", "G", 1});
                       q.appendRecord({"x1", "G", 1});
                   },
                   "A record of Classes with Class X1 already exists",
                   QStringList {"R101|A|10", "MATHEMATICS101|B|20", "X1|C|5", "R101 |G|1"}},
        // Past its first letters a key is sought within the span its cases cover.
        WriteCase {"LongKeyInOtherCase",
                   [](ValueRulesTest &t) {
                       t.classes.appendRecord({"mathematics101", "H", 1});
                   },
                   "A record of Classes with Class MATHEMATICS101 already exists", kClasses},
        WriteCase {"NeighbouringKeysAreOthers",
                   [](ValueRulesTest &t) {
                       // Keys next to existing ones, one letter changed or one digit added, are
                       // not taken as clashes.
                       t.classes.appendRecord({"r102", "J", 1});
                       t.classes.appendRecord({"MATHEMATICS1010", "K", 1});
                   },
                   "",
                   QStringList {"R101|A|10", "MATHEMATICS101|B|20", "X1|C|5", "r102|J|1",
                                "MATHEMATICS1010|K|1"}},
        WriteCase {"LettersBeyondAscii",
                   [](ValueRulesTest &t) {
                       // Folding covers letters outside ASCII: Ä and ä are one letter, so the
                       // second append clashes with Ärger.
                       t.classes.appendRecord({"Ärger", "L", 1});
                       t.classes.appendRecord({"äRGER", "M", 1});
                   },
                   "A record of Classes with Class Ärger already exists",
                   QStringList {"R101|A|10", "MATHEMATICS101|B|20", "X1|C|5", "Ärger|L|1"}},
        // The Kelvin sign folds to k, as the letter K does.
        WriteCase {"KelvinSign",
                   [](ValueRulesTest &t) {
                       t.classes.appendRecord({"K1", "N", 1});
                       t.classes.appendRecord({QStringLiteral("\u212A1"), "P", 1});
                   },
                   "A record of Classes with Class K1 already exists",
                   QStringList {"R101|A|10", "MATHEMATICS101|B|20", "X1|C|5", "K1|N|1"}},
        WriteCase {"NegativeCapacityAppended",
                   [](ValueRulesTest &t) {
                       // -1 is refused on append and -5 on edit, while 0 is allowed, as
                       // ZeroCapacity shows.
                       t.classes.appendRecord({"N2", "Q", -1});
                   },
                   "Capacity must not be negative.", kClasses},
        WriteCase {"NegativeCapacityEdited", [](ValueRulesTest &t) { t.editClass("X1", 2, -5); },
                   "Capacity must not be negative.", kClasses},
        WriteCase {"ZeroCapacity", [](ValueRulesTest &t) { t.editClass("X1", 2, 0); }, "",
                   QStringList {"R101|A|10", "MATHEMATICS101|B|20", "X1|C|0"}}),
    testing_support::CaseName());

// The whole key is compared folded: s1;c1 clashes with S1;C1, but s1;C2 is kept because Class
// differs. The cancel takes the table out of append mode after the refused post.
TEST_F(ValueRulesTest, EveryTextFieldOfAKeyIsFoldedAndAnEarlierNegativeValueStaysEditable)
{
    EXPECT_THROW(enrolments.appendRecord({"s1", "c1"}), db::KeyViolationError);
    enrolments.cancel();
    enrolments.appendRecord({"s1", "C2"});
    EXPECT_EQ(rows(QStringLiteral("Enrol")), (QStringList {"S1|C1", "s1|C2"}));

    // Raw SQL writes -3 with no rules applied; after refresh, an edit of another field posts while
    // Capacity stays -3.
    db.execute(QStringLiteral("UPDATE Classes SET Capacity = -3 WHERE Class = 'X1'"));
    classes.refresh();
    editClass("X1", 1, "Z");
    EXPECT_EQ(rows(QStringLiteral("Classes")).last(), QStringLiteral("X1|Z|-3"));
}

// With empty rules, a key in other case and a negative capacity are both kept.
TEST_F(ValueRulesTest, WithoutRulesNothingIsChecked)
{
    db::setValueRules({});
    classes.appendRecord({"r101", "D", -1});
    EXPECT_EQ(rows(QStringLiteral("Classes")).last(), QStringLiteral("r101|D|-1"));
}

} // namespace
