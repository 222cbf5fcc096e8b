// The connection's own instr, replace, trim, like, glob and printf give what SQLite's built-in
// ones give (the expected values were taken from SQLite's; printf's near the length limit are
// compared with SQLite's own on a plain connection), and stop with the time limit's or the value
// limit's message when one call of them on user SQL would run far past the limit.
#include "DbFixture.h"

#include "platform/db/Query.h"
#include "platform/db/TimeLimit.h"
#include "platform/errors/Exceptions.h"

#include <sqlite3.h>

#include <optional>

using namespace dbtest;

namespace {

// One case compared with SQLite's built-in: the expression is put inside quote() in the SQL, so a
// NULL, a number and a text give different strings, and a case expecting ERROR passes only when
// the query throws an engine error.
struct SameAsBuiltIn
{
    const char *expression;
    const char *quoted; // quote() of the built-in's result, or "ERROR"
};

// The cases reach the edges of each function: empty patterns and needles, NULL in any argument,
// multibyte characters, blobs and numbers where text is expected, escape characters in LIKE,
// unclosed brackets in GLOB, and the printf flags, widths and conversions that SQLite treats in
// its own way.
const SameAsBuiltIn kSameAsBuiltIn[] = {
    {R"(instr('hello world', 'o'))", R"(5)"},
    {R"(instr('hello world', 'xyz'))", R"(0)"},
    {R"(instr('hello', ''))", R"(1)"},
    {R"(instr('', ''))", R"(1)"},
    {R"(instr(NULL, 'a'))", R"(NULL)"},
    {R"(instr('a', NULL))", R"(NULL)"},
    {R"(instr('añoño', 'ño'))", R"(2)"},
    {R"(instr(x'00616263', x'6263'))", R"(3)"},
    {R"(instr(x'c3b161', 'a'))", R"(2)"},
    {R"(instr(12345, 34))", R"(3)"},
    {R"(instr('abc', x'63'))", R"(3)"},
    {R"(instr(x'61ff62', x'ff'))", R"(2)"},
    {R"(instr(x'80808061', x'8061'))", R"(3)"},
    {R"(replace('banana', 'an', 'AN'))", R"('bANANa')"},
    {R"(replace('banana', '', 'x'))", R"('banana')"},
    {R"(replace(123, 2, 'x'))", R"('1x3')"},
    {R"(replace('aaa', 'aa', 'b'))", R"('ba')"},
    {R"(replace(NULL, 'a', 'b'))", R"(NULL)"},
    {R"(replace('a', NULL, 'b'))", R"(NULL)"},
    {R"(replace('a', 'a', NULL))", R"(NULL)"},
    {R"(typeof(replace(5, '', 'x')))", R"('integer')"},
    {R"(replace('ééé', 'é', 'e'))", R"('eee')"},
    {R"(replace(x'610062', x'00', '-'))", R"('a')"},
    {R"(trim('xxhixx', 'x'))", R"('hi')"},
    {R"(ltrim('xxhixx', 'x'))", R"('hixx')"},
    {R"(rtrim('xxhixx', 'x'))", R"('xxhi')"},
    {R"(trim('abcba', 'ab'))", R"('c')"},
    {R"(trim('ñaña', 'ñ'))", R"('aña')"},
    {R"(trim('hi', ''))", R"('hi')"},
    {R"(trim(NULL, 'x'))", R"(NULL)"},
    {R"(trim('x', NULL))", R"(NULL)"},
    {R"(trim(12.50, '0'))", R"('12.5')"},
    {R"(typeof(trim(x'616161', 'a')))", R"('text')"},
    {R"('abc' LIKE 'a%')", R"(1)"},
    {R"('ABC' LIKE 'a_c')", R"(1)"},
    {R"('abc' LIKE 'a')", R"(0)"},
    {R"('a%c' LIKE 'a\%c' ESCAPE '\')", R"(1)"},
    {R"('abc' LIKE 'a\%c' ESCAPE '\')", R"(0)"},
    {R"('a_c' LIKE 'a\_c' ESCAPE '\')", R"(1)"},
    {R"('abc' LIKE 'a\' ESCAPE '\')", R"(0)"},
    {R"('abc' LIKE '%\' ESCAPE '\')", R"(0)"},
    {R"('a%' LIKE 'a%%' ESCAPE '%')", R"(1)"},
    {R"('a_' LIKE 'a__' ESCAPE '_')", R"(1)"},
    {R"('abc' LIKE '%%%')", R"(1)"},
    {R"('' LIKE '%')", R"(1)"},
    {R"('' LIKE '_')", R"(0)"},
    {R"('É' LIKE 'é')", R"(0)"},
    {R"('éa' LIKE '_A')", R"(1)"},
    {R"('abcabcabd' LIKE '%abd')", R"(1)"},
    {R"('mississippi' LIKE '%iss%ppi')", R"(1)"},
    {R"('mississippi' LIKE 'm%s_s%p_')", R"(1)"},
    {R"('abc' LIKE NULL)", R"(NULL)"},
    {R"(like('a%', 'abc'))", R"(1)"},
    {R"(like('a', 'a', 'ab'))", R"(ERROR)"},
    {R"(like('a', 'a', ''))", R"(ERROR)"},
    {R"(like('a', 'a', NULL))", R"(NULL)"},
    {R"('abc' GLOB 'a*')", R"(1)"},
    {R"('ABC' GLOB 'a*')", R"(0)"},
    {R"('abc' GLOB 'a?c')", R"(1)"},
    {R"('abc' GLOB '[a-c]bc')", R"(1)"},
    {R"('dbc' GLOB '[a-c]bc')", R"(0)"},
    {R"('dbc' GLOB '[^a-c]bc')", R"(1)"},
    {R"(']bc' GLOB '[]]bc')", R"(1)"},
    {R"('-bc' GLOB '[a-]bc')", R"(1)"},
    {R"('-bc' GLOB '[]-a]bc')", R"(1)"},
    {R"('abc' GLOB '[abc')", R"(0)"},
    {R"('abc' GLOB '*[c]')", R"(1)"},
    {R"('a*c' GLOB 'a[*]c')", R"(1)"},
    {R"('x' GLOB '[^')", R"(0)"},
    {R"('abc' GLOB '*')", R"(1)"},
    {R"('a' || char(0) || 'b' LIKE 'a')", R"(1)"},
    {R"('b' LIKE 'a' || char(0) || 'b')", R"(0)"},
    {R"(x'ff61' LIKE '_a')", R"(0)"},
    {R"('a' LIKE x'61')", R"(0)"},
    {R"(CAST(x'ff61' AS TEXT) LIKE '_a')", R"(1)"},
    {R"(printf('%d|%5s|%-5s|%.2f', 42, 'ab', 'cd', 3.14159))", R"('42|   ab|cd   |3.14')"},
    {R"(printf(''))", R"(NULL)"},
    {R"(printf('%n'))", R"('')"},
    {R"(printf('%s', ''))", R"('')"},
    {R"(printf(NULL))", R"(NULL)"},
    {R"(printf('%T'))", R"(NULL)"},
    {R"(printf('ab%Tcd'))", R"('ab')"},
    {R"(printf('%.*c', 3, 'xyz'))", R"('xxx')"},
    {R"(printf('%5.2c|', 'x'))", R"('   xx|')"},
    {R"(printf('%,d', 1234567))", R"('1,234,567')"},
    {R"(printf('%q', 'it''s'))", R"('it''''s')"},
    {R"(printf('%Q', NULL))", R"('NULL')"},
    {R"(printf('%w', 'a"b'))", R"('a""b')"},
    {R"(printf('%r', 3))", R"('3rd')"},
    {R"(printf('%5%|'))", R"('    %|')"},
    {R"(printf('%*d|', -4, 7))", R"('7   |')"},
    {R"(printf('%l*d', 3, 5))", R"(NULL)"},
    {R"(printf('%lld', 9))", R"('9')"},
    {R"(printf('%x %X %o', 255, 255, 8))", R"('ff FF 10')"},
    {R"(printf('%c', ''))", R"('')"},
    {R"(printf('%.0c', 'x'))", R"('x')"},
    {R"(printf('%!.3g', 1.0))", R"('1.0')"},
    {R"(printf('%s %s', 'one'))", R"('one ')"},
    {R"(format('%d-%d', 1, 2))", R"('1-2')"},
    {R"(printf('%'))", R"('%')"},
    {R"(printf('100%'))", R"('100%')"},
};

// A text of `n` letters a, made by the SQL itself.
QString letters(int n, const char *letter = "a")
{
    // The text is built at run time by printf's repeated character, so the SQL stays short however
    // large n is; letters(3) puts printf('%.*c', 3, 'a') into the SQL, which gives 'aaa'.
    return QStringLiteral("printf('%.*c', %1, '%2')").arg(n).arg(QLatin1String(letter));
}

// One parameter of the stop test: name becomes the test's name through the last argument of
// INSTANTIATE_TEST_SUITE_P, and code and message are what the thrown engine error must carry.
struct Runaway
{
    const char *name;
    QString expression;
    int code;
    QString message;
};

// Compared whole with the error's message; the 0.3 seconds match the 300 ms limit the test sets
// for each TimedOut case.
const QString kTimedOut = QStringLiteral("The SQL ran longer than 0.3 seconds and was stopped");
// Expected both when a checked printf goes past the value limit and for every TooLarge case.
const QString kTooLarge
    = QStringLiteral("The query made a value of more than 8 MB and was stopped");

// Adds nothing to the fixture; each Runaway value runs the one parameterized test on a fresh
// connected database.
class CheckedFunctions : public DbFixture, public ::testing::WithParamInterface<Runaway>
{
};

// Formats whose widths and precisions ask for more than the value limit of user SQL, or come
// near it, while SQLite makes a short text of some: a text's precision only cuts it, "%%" and
// "%n" ignore theirs, and SQLite stops at a conversion it does not know.
const char *const kNearTheLimit[] = {
    "printf('%.9000000s', 'abc')",
    "printf('%.2000000000s|%.*s', 'abc', 2000000000, 'de')",
    "printf('%.2000000000q|%.2000000000Q|%.2000000000w|%.2000000000z', 'a''b', NULL, 'c\"d', 'e')",
    "printf('%.2000000000%|%.2000000000n|%-.2000000000%|')",
    "printf('%s%T%.2000000000c%2000000000d', 'ab', 'x', 1)",
    "printf('ab%l.2000000000c', 'x')",
    "format('%.9000000s|%5%|%.3c', 'abc', 'é')",
    "printf('%!.9000000f|%.9000000g', 1.5, 1.0)",
    "printf('%.9000000f', 1.5)",
    "printf('%.8388000d', 7)",
    "printf('%.8388600d', 7)",
    "printf('%,.6000000d', 7)",
    "printf('%8388700d', 7)",
    "printf('%.4000000c', 'é')",
    "printf('%.8388000c', 'é')",
    "printf('%8388606s|', 'a')",
    "printf('%-8388607s|', 'a')",
    "printf('%.*c%.*c', 5000000, 'a', 5000000, 'b')",
    "printf('%s%s', printf('%.4000000c', 'a'), printf('%.4388607c', 'b'))",
    "printf('')",
    "printf('%T')",
    "printf('%.20n')",
};

// SQLite's own result of `expression` on a plain connection whose values may be `limit` bytes
// long; nullopt for NULL.
std::optional<QByteArray> sqlitesOwn(const char *expression, int limit)
{
    // A raw sqlite3 connection, apart from the program's Database, so the functions it calls are
    // SQLite's own; SQLITE_LIMIT_LENGTH caps each string or blob it may make at limit bytes.
    sqlite3 *plain = nullptr;
    sqlite3_open(":memory:", &plain);
    sqlite3_limit(plain, SQLITE_LIMIT_LENGTH, limit);
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = QByteArray("SELECT ") + expression;
    std::optional<QByteArray> value;
    // A failed prepare, a failed step and a NULL column all leave value empty, so an expression
    // SQLite refuses reads the same as one that gives NULL.
    if (sqlite3_prepare_v2(plain, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
        value = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)),
                           sqlite3_column_bytes(stmt, 0));
    // Finalizing runs even when prepare failed, and sqlite3_finalize on a null statement does
    // nothing.
    sqlite3_finalize(stmt);
    sqlite3_close(plain);
    return value;
}

} // namespace

TEST_F(DbFixture, CheckedFunctionsGiveWhatTheBuiltInOnesGive)
{
    // Every case runs under both access modes, so the checked functions must agree with the
    // built-ins whichever kind of SQL calls them.
    for (const db::SqlAccess access : {db::SqlAccess::Program, db::SqlAccess::ReadOnly}) {
        for (const SameAsBuiltIn &c : kSameAsBuiltIn) {
            db::Query query(db);
            query.setAccess(access);
            query.setSql(QStringLiteral("SELECT quote(%1) AS v").arg(c.expression));
            QString got;
            // An engine error from opening or reading the field becomes the text ERROR; like('a',
            // 'a', 'ab') must throw this way, as an escape of two characters is refused.
            try {
                query.open();
                got = query.field(0).asString();
            } catch (const err::EngineError &) {
                got = QStringLiteral("ERROR");
            }
            EXPECT_EQ(got, QString::fromUtf8(c.quoted)) << c.expression;
        }
    }
}

// SQLite's own printf gives NULL for a value past the limit, and the checked one then fails with
// the value limit's message; every other result is SQLite's.
TEST_F(DbFixture, CheckedPrintfNearTheValueLimitGivesWhatSQLitesOwnGives)
{
    for (const char *expression : kNearTheLimit) {
        SCOPED_TRACE(expression);
        const std::optional<QByteArray> limited = sqlitesOwn(expression, db::kUserSqlValueLimit);
        // Too big means SQLite's own gives NULL under the value limit but a value under a limit of
        // a billion bytes; printf('') gives NULL under both, so it is not too big and the checked
        // printf must give NULL as well.
        const bool tooBig = !limited && sqlitesOwn(expression, 1'000'000'000);
        db::Query query(db);
        query.setAccess(db::SqlAccess::ReadOnly);
        // Column n is 1 for NULL, so the test tells NULL from an empty text without depending on
        // what field(1) reads for a NULL.
        query.setSql(QStringLiteral("SELECT v IS NULL AS n, v FROM (SELECT %1 AS v)")
                         .arg(QString::fromUtf8(expression)));
        try {
            query.open();
            EXPECT_FALSE(tooBig) << "SQLite's own makes a value past the limit";
            EXPECT_EQ(query.field(0).asInteger() == 1, !limited);
            if (limited) {
                // Compared with EXPECT_TRUE rather than EXPECT_EQ so that a failure prints only
                // the first 40 characters of texts that can run to megabytes.
                EXPECT_TRUE(query.field(1).asString() == QString::fromUtf8(*limited))
                    << "gave " << query.field(1).asString().left(40).toStdString() << ", not "
                    << limited->left(40).toStdString();
            }
        } catch (const err::EngineError &e) {
            // Throwing is right only for a result past the limit, and then only with the value
            // limit's message.
            EXPECT_TRUE(tooBig) << e.message().toStdString();
            EXPECT_EQ(e.message(), kTooLarge);
        }
    }
}

TEST_P(CheckedFunctions, OneCallStopsAtTheLimitWithItsMessage)
{
    // TimedOut cases get a 300 ms limit; the others get a limit no run reaches, so only the value
    // limit can stop them.
    db::setUserSqlTimeLimit(db, GetParam().code == db::TimedOut ? 300 : kUnreachableTimeLimitMs);
    db::Query query(db);
    query.setAccess(db::SqlAccess::ReadOnly);
    query.setSql(QStringLiteral("SELECT %1 AS v").arg(GetParam().expression));
    try {
        query.open();
        // Reaching this line means the query finished, which every Runaway case counts as a
        // failure.
        ADD_FAILURE() << "not stopped, gave " << query.field(0).asString().left(40).toStdString();
    } catch (const err::EngineError &e) {
        EXPECT_EQ(e.code(), GetParam().code);
        EXPECT_EQ(e.message(), GetParam().message);
    }
    // The program's own SQL runs on as before.
    db::Query own(db);
    // Run without setAccess, so after the stop the same connection must still answer a plain call
    // of the checked instr.
    own.setSql(QStringLiteral("SELECT instr('abc', 'c') AS n"));
    own.open();
    EXPECT_EQ(own.field(0).asInteger(), 3);
}

// The timed cases search 4,000,000 letters for a pattern of letters ending in a character that is
// never there, so each position matches a long run before failing; the trim case strips all
// 4,000,000 a's, testing each against a set of 2,000,001 characters. The printf cases ask for
// 2,000,000,000 characters, or join two texts of 5,000,000 letters into 10,000,000 bytes, beyond
// the 8 MB the message names.
INSTANTIATE_TEST_SUITE_P(
    UserSql, CheckedFunctions,
    ::testing::Values(
        Runaway {"Instr",
                 QStringLiteral("instr(%1, %2 || 'b')").arg(letters(4000000), letters(2000000)),
                 db::TimedOut, kTimedOut},
        Runaway {"Replace",
                 QStringLiteral("length(replace(%1, %2 || 'b', ''))")
                     .arg(letters(4000000), letters(2000000)),
                 db::TimedOut, kTimedOut},
        Runaway {"Trim",
                 QStringLiteral("length(trim(%1, %2 || 'a'))")
                     .arg(letters(4000000), letters(2000000, "b")),
                 db::TimedOut, kTimedOut},
        Runaway {"Like",
                 QStringLiteral("%1 LIKE '%' || %2 || 'b'").arg(letters(4000000), letters(40000)),
                 db::TimedOut, kTimedOut},
        Runaway {"Glob",
                 QStringLiteral("%1 GLOB '*' || %2 || 'b'").arg(letters(4000000), letters(40000)),
                 db::TimedOut, kTimedOut},
        Runaway {"RepeatedCharacter", QStringLiteral("printf('%.*c', 2000000000, 'x')"),
                 db::TooLarge, kTooLarge},
        Runaway {"WidePadding", QStringLiteral("format('%2000000000d', 1)"), db::TooLarge,
                 kTooLarge},
        Runaway {"LongResult", QStringLiteral("printf('%s%s', %1, %1)").arg(letters(5000000)),
                 db::TooLarge, kTooLarge}),
    [](const auto &info) { return std::string(info.param.name); });
