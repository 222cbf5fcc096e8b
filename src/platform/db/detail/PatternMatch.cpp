// The checked like(pattern, text[, escape]) and glob(pattern, text), as SQLite's own: texts up
// to their first zero byte, compared character by character (UTF-8 read as SQLite reads it);
// like ignores the case of the letters A to Z and takes an escape character, glob knows
// character classes ("[a-z]", "[^0-9]"). The match keeps one way back, to the last "%" or "*",
// so its work is at most the product of the two lengths, and it looks at the clock as it goes.
#include "platform/db/detail/CheckedFunctions.h"

#include "platform/db/detail/Connection.h"

#include <utility>
#include <vector>

namespace db::detail {

namespace {

struct PatternRules
{
    char32_t any; // 0 when the escape character took its place
    char32_t one;
    bool classes; // glob: "[...]"; like: an escape character
    bool noCase;
};

constexpr PatternRules kLike {U'%', U'_', false, true};
constexpr PatternRules kGlob {U'*', U'?', true, false};

// One character of a zero-terminated UTF-8 text, as SQLite reads it: a malformed sequence reads
// as U+FFFD; a stray continuation byte as itself; the end as 0, where `p` stays.
char32_t readUtf8(const unsigned char *&p)
{
    if (*p == 0)
        return 0;
    char32_t c = *p++;
    if (c < 0xc0)
        return c;
    c = c < 0xe0   ? c - 0xc0
        : c < 0xf0 ? c - 0xe0
        : c < 0xf8 ? c - 0xf0
        : c < 0xfc ? c - 0xf8
        : c < 0xfe ? c - 0xfc
                   : 0;
    while ((*p & 0xc0) == 0x80)
        c = (c << 6) + (*p++ & 0x3f);
    if (c < 0x80 || (c & 0xfffff800) == 0xd800 || (c & 0xfffffffe) == 0xfffe)
        c = 0xfffd;
    return c;
}

char32_t asciiLower(char32_t c)
{
    return c >= U'A' && c <= U'Z' ? c + 32 : c;
}

struct Token
{
    enum Kind { Any, One, Char, Class, Never };
    Token(Kind kind, char32_t c = 0) : kind(kind), c(c) { }

    Kind kind;
    char32_t c;
    bool invert = false;
    std::vector<std::pair<char32_t, char32_t>> ranges; // of a class
};

// The body of a glob class after its "[", up to and past its "]"; Never when it is not closed.
Token readClass(const unsigned char *&p)
{
    Token t(Token::Class);
    char32_t c = readUtf8(p);
    if (c == U'^') {
        t.invert = true;
        c = readUtf8(p);
    }
    if (c == U']') {
        t.ranges.emplace_back(c, c);
        c = readUtf8(p);
    }
    char32_t prior = 0;
    while (c != 0 && c != U']') {
        if (c == U'-' && *p != ']' && *p != 0 && prior > 0) {
            c = readUtf8(p);
            t.ranges.emplace_back(prior, c);
            prior = 0;
        } else {
            t.ranges.emplace_back(c, c);
            prior = c;
        }
        c = readUtf8(p);
    }
    if (c == 0)
        t.kind = Token::Never;
    return t;
}

std::vector<Token> tokensOf(const unsigned char *p, const PatternRules &rules, char32_t escape)
{
    std::vector<Token> tokens;
    while (*p) {
        const char32_t c = readUtf8(p);
        if (c == rules.any) {
            tokens.emplace_back(Token::Any);
        } else if (c == escape && !rules.classes) {
            const char32_t escaped = readUtf8(p);
            tokens.emplace_back(escaped ? Token::Char : Token::Never, escaped);
        } else if (c == escape) {
            tokens.push_back(readClass(p));
        } else if (c == rules.one) {
            tokens.emplace_back(Token::One);
        } else {
            tokens.emplace_back(Token::Char, c);
        }
    }
    return tokens;
}

bool matchesOne(const Token &t, char32_t c, bool noCase)
{
    switch (t.kind) {
    case Token::One:
        return true;
    case Token::Char:
        return t.c == c || (noCase && t.c < 0x80 && c < 0x80 && asciiLower(t.c) == asciiLower(c));
    case Token::Class: {
        bool seen = false;
        for (const auto &[low, high] : t.ranges)
            seen = seen || (c >= low && c <= high);
        return seen != t.invert;
    }
    default:
        return false;
    }
}

// 1 when the text matches, 0 when not, -1 when the time limit stopped the match.
int patternMatches(const std::vector<Token> &tokens, const unsigned char *s, bool noCase,
                   FunctionWatch &watch)
{
    const size_t end = tokens.size();
    size_t p = 0;
    size_t starToken = 0;
    const unsigned char *starText = nullptr;
    for (;;) {
        if (!watch.spend(p < end ? qint64(tokens[p].ranges.size()) + 1 : 1))
            return -1;
        if (p < end && tokens[p].kind == Token::Any) {
            starToken = ++p;
            starText = s;
            continue;
        }
        if (p == end) {
            if (*s == 0)
                return 1;
        } else if (*s != 0) {
            const unsigned char *next = s;
            if (matchesOne(tokens[p], readUtf8(next), noCase)) {
                ++p;
                s = next;
                continue;
            }
        }
        if (!starText || *starText == 0)
            return 0;
        readUtf8(starText);
        s = starText;
        p = starToken;
    }
}

void matchFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv, PatternRules rules)
{
    FunctionWatch watch(ctx);
    if (!watch.spend(0))
        return watch.stop();
    // The system's SQLite is built so that a blob matches no pattern and is no pattern.
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB || sqlite3_value_type(argv[1]) == SQLITE_BLOB) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    if (sqlite3_value_bytes(argv[0]) > sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
        sqlite3_result_error(ctx, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    char32_t escape = rules.classes ? U'[' : 0;
    if (argc == 3) {
        const unsigned char *text = sqlite3_value_text(argv[2]);
        if (!text)
            return;
        const unsigned char *p = text;
        escape = readUtf8(p);
        if (escape == 0 || *p != 0) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        if (escape == rules.any)
            rules.any = 0;
        if (escape == rules.one)
            rules.one = 0;
    }
    const unsigned char *pattern = sqlite3_value_text(argv[0]);
    const unsigned char *text = sqlite3_value_text(argv[1]);
    if (!pattern || !text)
        return;
    const int match = patternMatches(tokensOf(pattern, rules, escape), text, rules.noCase, watch);
    if (match < 0)
        return watch.stop();
    sqlite3_result_int(ctx, match);
}

void likeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    matchFunction(ctx, argc, argv, kLike);
}

void globFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    matchFunction(ctx, argc, argv, kGlob);
}

} // namespace

void registerPatternFunctions(Connection &conn)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3 *db = conn.handle();
    sqlite3_create_function(db, "like", 2, flags, &conn, likeFunction, nullptr, nullptr);
    sqlite3_create_function(db, "like", 3, flags, &conn, likeFunction, nullptr, nullptr);
    sqlite3_create_function(db, "glob", 2, flags, &conn, globFunction, nullptr, nullptr);
}

} // namespace db::detail
