/*
 * Table-driven checks of the string helpers: reading, counting and replacing CSV fields, substring
 * and word searches, integer extraction, blank tests, joining and line wrapping. IsNumeric and
 * IsEven are covered as well. SCOPED_TRACE labels each row, so a failure names its input.
 */
#include "foundation/VelStrings.h"
#include "foundation/Vbasic.h"
#include "foundation/VelMath.h"
#include "platform/errors/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Shared by the read and replace tables; index counts fields from 0.
struct FieldCase
{
    QString line;
    char delimiter;
    int index;
    QString field;
};

TEST(VelStrings, GetCsvFieldHonoursQuotesAndTrims)
{
    // Fields are trimmed, and doubled quotes inside quotes read as one. An index past the last
    // field gives an empty string, and -1 reads field 0.
    const std::vector<FieldCase> cases {
        {"a,\"b,c\",d", ',', 1, "b,c"},
        {"a,\"b,c\",d", ',', 2, "d"},
        {"\"say \"\"hi\"\"\",x", ',', 0, "say \"hi\""},
        {"a, \"b\" ,c", ',', 1, "\"b\""}, // blanks outside the quotes keep them
        {"a,b\"c,d", ',', 1, "b\"c,d"}, // an open quote runs to the end
        {"x\t y \tz", '\t', 1, "y"},
        {"a,b,c", ',', 3, ""},
        {"a,b,c", ',', -1, "a"},
        {"", ',', 0, ""},
        {"   ", ',', 0, ""},
        {"a,b,", ',', 2, ""},
        {"\"\",b", ',', 0, ""},
        {"\"", ',', 0, ""},
    };
    for (const FieldCase &c : cases) {
        SCOPED_TRACE(c.line.toStdString() + " #" + std::to_string(c.index));
        EXPECT_EQ(GetCsvField(c.line, QChar(c.delimiter), c.index), c.field);
    }
}

TEST(VelStrings, CountFieldsCountsWhatGetCsvFieldReads)
{
    // The empty line has no fields but a blank one has one field. A trailing delimiter adds an
    // empty field, and a quoted delimiter does not split.
    const std::vector<std::pair<QString, int>> cases {
        {"", 0}, {"   ", 1}, {"a", 1}, {"a,b,", 3}, {"a,\"b,c\",d", 3}, {"\"a\"\"b\",c", 2},
    };
    for (const auto &[line, count] : cases) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ(CountFields(line, u','), count);
    }
}

TEST(VelStrings, ReplaceCsvFieldWorksByPlainDelimiterPositions)
{
    // Quotes are ignored here: in "x,y",b field 0 ends at the first comma, which gives N,y",b. A
    // negative index acts as 0, and an index past the end appends N without a delimiter.
    const std::vector<FieldCase> cases {
        // `field` holds the expected line; the new value is always "N".
        {"a,b,c", ',', 1, "a,N,c"}, {"a,b,c", ',', 2, "a,b,N"}, {"\"x,y\",b", ',', 0, "N,y\",b"},
        {"a,b", ',', -3, "N,b"},    {"a", ',', 2, "aN"},        {"a,", ',', 1, "a,N"},
        {"", ',', 0, "N"},
    };
    for (const FieldCase &c : cases) {
        SCOPED_TRACE(c.line.toStdString() + " #" + std::to_string(c.index));
        EXPECT_EQ(ReplaceCsvField(c.line, "N", QChar(c.delimiter), c.index), c.field);
    }
}

TEST(VelStrings, ExtractBetween)
{
    EXPECT_EQ(ExtractBetween(u'(', u')', "Room (12) left"), "12");
    // With the same open and close mark, the text between the first two is returned; a missing
    // close mark gives an empty string.
    EXPECT_EQ(ExtractBetween(u'|', u'|', "a|b|c|d"), "b");
    EXPECT_EQ(ExtractBetween(u'(', u')', "abc("), "");
    EXPECT_EQ(ExtractBetween(u'(', u')', "a(bc"), "");
    EXPECT_EQ(ExtractBetween(u'(', u')', ""), "");
}

TEST(VelStrings, SearchingIsCaseSignificantAndArgumentOrderMatters)
{
    // The needle comes first; an empty needle is never found.
    EXPECT_TRUE(StrContains("Ma", "Math 101"));
    EXPECT_FALSE(StrContains("Math 101", "Ma"));
    EXPECT_FALSE(StrContains("", "Math"));
    EXPECT_FALSE(StrContains("ma", "Math"));

    // Positions are 1-based. In banana the a's stand at 2, 4 and 6, so starting at 3 finds 4. A
    // start past the end or an empty needle gives 0.
    EXPECT_EQ(PosFrom("a", "banana", 0), 2);
    EXPECT_EQ(PosFrom("a", "banana", 3), 4);
    EXPECT_EQ(PosFrom("a", "banana", 7), 0);
    EXPECT_EQ(PosFrom("", "banana", 1), 0);
}

TEST(VelStrings, ReplaceTextFromReplacesOneCaselessMatch)
{
    // Only the first case-blind match at or after the 1-based start is replaced. In 'ab ab ab' the
    // matches start at 1, 4 and 7, so start 2 replaces the one at 4.
    EXPECT_EQ(ReplaceTextFrom("select * FROM t from u", "from", "IN", 1), "select * IN t from u");
    EXPECT_EQ(ReplaceTextFrom("ab ab ab", "AB", "x", 2), "ab x ab");
    EXPECT_EQ(ReplaceTextFrom("ab", "", "x", 1), "ab");
    EXPECT_EQ(ReplaceTextFrom("ab", "c", "x", 1), "ab");
    EXPECT_EQ(ReplaceTextFrom("Äb äb", "äb", "x", 1), "Äb x"); // only a to z fold
}

TEST(VelStrings, ExtractIntegerReadsTheFirstNumber)
{
    // The first run of digits is read along with a minus sign right before it. Reading stops at a
    // later minus, as in 5-3, and both 32-bit limits are accepted.
    const std::vector<std::pair<QString, qint64>> cases {
        {"no digits", 0},
        {"", 0},
        {"Room 12 of 30", 12},
        {"x-42y", -42},
        {"- 7", 7},
        {"-  7", 0},
        {"5-3", 5},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483648LL},
    };
    for (const auto &[text, value] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(ExtractInteger(text), value);
    }
}

TEST(VelStrings, ExtractIntegerThrowsForALoneSignOrAnOutOfRangeNumber)
{
    // A minus with no digit right after it, or a value one past the 32-bit maximum, raises
    // ConversionError quoting that text.
    const std::vector<std::pair<QString, QString>> cases {
        {"-", "'-' is not a valid integer value"},
        {"a -x", "'-' is not a valid integer value"},
        {"--5", "'-' is not a valid integer value"},
        {"2147483648", "'2147483648' is not a valid integer value"},
    };
    for (const auto &[text, message] : cases) {
        SCOPED_TRACE(text.toStdString());
        try {
            ExtractInteger(text);
            ADD_FAILURE() << "no error";
        } catch (const err::ConversionError &e) {
            EXPECT_EQ(e.message(), message);
        }
    }
}

TEST(VelStrings, BlanksWordsAndJoins)
{
    EXPECT_TRUE(IsBlank(""));
    EXPECT_TRUE(IsBlank(" \t\r\n"));
    EXPECT_FALSE(IsBlank(" x "));

    // The position is 1-based. Blanks there are skipped and the text runs to the next blank, so
    // position 3 in 'alpha beta' gives 'pha'.
    EXPECT_EQ(GetWordAt("  alpha beta", 1), "alpha");
    EXPECT_EQ(GetWordAt("alpha beta", 3), "pha");
    EXPECT_EQ(GetWordAt("alpha beta", 6), "beta");
    EXPECT_EQ(GetWordAt("alpha", 6), "");
    EXPECT_EQ(GetWordAt("alpha   ", 6), "");

    EXPECT_EQ(JoinWithSeparator("a", ", ", "b"), "a, b");
    EXPECT_EQ(JoinWithSeparator("", ", ", "b"), "b");
    EXPECT_EQ(JoinWithSeparator("a", ", ", ""), "a");
}

TEST(Vbasic, IsNumeric)
{
    // Leading blanks are allowed, but a leading tab or trailing blanks are not. An exponent needs
    // digits, and a comma is not a decimal mark.
    const std::vector<std::pair<QString, bool>> cases {
        {"12", true},  {"  -1.5", true}, {"+3e-2", true}, {"1.", true},     {".5", true},
        {"1E5", true}, {"", false},      {"   ", false},  {"-", false},     {"12 ", false},
        {"1e", false}, {"1,5", false},   {"\t1", false},  {"1.2.3", false}, {"abc", false},
    };
    for (const auto &[text, numeric] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(IsNumeric(text), numeric);
    }
}

TEST(VelMath, IsEven)
{
    EXPECT_TRUE(IsEven(0));
    EXPECT_TRUE(IsEven(-2));
    EXPECT_FALSE(IsEven(-3));
    EXPECT_FALSE(IsEven(7));
}

TEST(VelStrings, WrapLinesBreaksAfterBlanksAndKeepsEveryCharacter)
{
    // longWord is 200 characters, and so are the 40 repeats of 'word '. The repeats wrap into
    // pieces of 75 characters, each ending in a blank. A word without a blank stays whole, and a
    // blank beside it becomes a break point of its own.
    const QString longWord(200, u'x');
    const QString word = QStringLiteral("word ");
    QStringList lines {"short line",  "", longWord, word.repeated(40), longWord + " tail",
                       " " + longWord};

    WrapLines(lines);

    EXPECT_EQ(lines,
              (QStringList {"short line", "", longWord, word.repeated(15), word.repeated(15),
                            word.repeated(10), longWord + " ", "tail", " ", longWord}));
}

} // namespace
