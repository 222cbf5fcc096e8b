#include "platform/db/detail/CheckedFunctions.h"

#include "platform/db/detail/Connection.h"

#include <QByteArray>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace db::detail {

FunctionWatch::FunctionWatch(sqlite3_context *ctx, Connection *conn)
    : m_ctx(ctx), m_conn(conn ? conn : static_cast<Connection *>(sqlite3_user_data(ctx)))
{
}

bool FunctionWatch::deadlinePassed() const
{
    return m_conn->userSqlMustStop();
}

void FunctionWatch::stop()
{
    sqlite3_result_error(m_ctx, "interrupted", -1);
    sqlite3_result_error_code(m_ctx, SQLITE_INTERRUPT);
}

int lengthLimit(sqlite3_context *ctx)
{
    return sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1);
}

namespace {

bool isContinuation(unsigned char c)
{
    return (c & 0xc0) == 0x80;
}

// instr(X, Y): the 1-based position of the first Y in X, in characters (in bytes when both are
// blobs); 0 when Y does not occur, 1 for an empty Y, NULL when either is NULL. A text match
// starts at the beginning or at the first byte of a character.
void instrFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    FunctionWatch watch(ctx);
    if (!watch.spend(0))
        return watch.stop();
    const int haystackType = sqlite3_value_type(argv[0]);
    const int needleType = sqlite3_value_type(argv[1]);
    if (haystackType == SQLITE_NULL || needleType == SQLITE_NULL)
        return;
    if (sqlite3_value_bytes(argv[1]) == 0) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    const bool text = haystackType != SQLITE_BLOB || needleType != SQLITE_BLOB;
    // A blob beside a text is read as text from a copy, leaving the argument a blob.
    const bool mixed = text && (haystackType == SQLITE_BLOB || needleType == SQLITE_BLOB);
    const std::unique_ptr<sqlite3_value, void (*)(sqlite3_value *)> haystackCopy(
        mixed ? sqlite3_value_dup(argv[0]) : nullptr, sqlite3_value_free);
    const std::unique_ptr<sqlite3_value, void (*)(sqlite3_value *)> needleCopy(
        mixed ? sqlite3_value_dup(argv[1]) : nullptr, sqlite3_value_free);
    const auto bytesOf = [text](sqlite3_value *v) {
        const void *p
            = text ? static_cast<const void *>(sqlite3_value_text(v)) : sqlite3_value_blob(v);
        return QByteArray::fromRawData(static_cast<const char *>(p),
                                       p ? sqlite3_value_bytes(v) : 0);
    };
    const QByteArray haystack = bytesOf(mixed ? haystackCopy.get() : argv[0]);
    const QByteArray needle = bytesOf(mixed ? needleCopy.get() : argv[1]);
    if (needle.isEmpty() || (haystack.isNull() && sqlite3_value_bytes(argv[0]) > 0))
        return;
    const auto *h = reinterpret_cast<const unsigned char *>(haystack.constData());
    const auto *n = reinterpret_cast<const unsigned char *>(needle.constData());
    const qsizetype hn = haystack.size();
    const qsizetype nn = needle.size();
    int position = 1;
    qsizetype i = 0;
    while (nn <= hn - i) {
        if (h[i] == n[0]) {
            if (!watch.spend(nn))
                return watch.stop();
            if (std::memcmp(h + i, n, size_t(nn)) == 0) {
                sqlite3_result_int(ctx, position);
                return;
            }
        } else if (!watch.spend(1)) {
            return watch.stop();
        }
        ++position;
        do
            ++i;
        while (text && i < hn && isContinuation(h[i]));
    }
    sqlite3_result_int(ctx, 0);
}

// replace(X, Y, Z): X with every Y, from left to right without overlaps, replaced by Z, compared
// byte by byte; X itself for an empty Y, NULL when any of them is NULL.
void replaceFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    FunctionWatch watch(ctx);
    if (!watch.spend(0))
        return watch.stop();
    const auto *str = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    if (!str)
        return;
    const qsizetype strSize = sqlite3_value_bytes(argv[0]);
    const auto *pattern = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
    if (!pattern)
        return;
    if (pattern[0] == 0) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const qsizetype patternSize = sqlite3_value_bytes(argv[1]);
    const auto *rep = reinterpret_cast<const char *>(sqlite3_value_text(argv[2]));
    if (!rep)
        return;
    const qsizetype repSize = sqlite3_value_bytes(argv[2]);
    const qint64 limit = lengthLimit(ctx);
    QByteArray out;
    out.reserve(strSize);
    qint64 size = strSize;
    qsizetype i = 0;
    for (; i <= strSize - patternSize; ++i) {
        const bool first = str[i] == pattern[0];
        if (!watch.spend(first ? patternSize : 1))
            return watch.stop();
        if (!first || std::memcmp(str + i, pattern, size_t(patternSize)) != 0) {
            out += str[i];
            continue;
        }
        if (repSize > patternSize) {
            size += repSize - patternSize;
            if (size > limit) {
                sqlite3_result_error_toobig(ctx);
                return;
            }
        }
        out.append(rep, repSize);
        i += patternSize - 1;
    }
    out.append(str + i, strSize - i);
    sqlite3_result_text64(ctx, out.constData(), sqlite3_uint64(out.size()), SQLITE_TRANSIENT,
                          SQLITE_UTF8);
}

// The characters of a UTF-8 text up to its first zero byte, each as its first byte and length.
std::vector<std::pair<const unsigned char *, qsizetype>> charactersOf(const unsigned char *text)
{
    std::vector<std::pair<const unsigned char *, qsizetype>> chars;
    chars.reserve(std::strlen(reinterpret_cast<const char *>(text)));
    for (const unsigned char *p = text; *p;) {
        const unsigned char *start = p;
        if (*p++ >= 0xc0)
            while (isContinuation(*p))
                ++p;
        chars.emplace_back(start, p - start);
    }
    return chars;
}

enum TrimSide { Left = 1, Right = 2, Both = 3 };

// trim(X, Y), ltrim(X, Y), rtrim(X, Y): X without the characters of Y at its start, its end or
// both; NULL when X or Y is NULL.
void trimFunction(sqlite3_context *ctx, sqlite3_value **argv, int sides)
{
    FunctionWatch watch(ctx);
    if (!watch.spend(0))
        return watch.stop();
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    const auto *in = sqlite3_value_text(argv[0]);
    if (!in)
        return;
    qsizetype size = sqlite3_value_bytes(argv[0]);
    const auto *set = sqlite3_value_text(argv[1]);
    if (!set)
        return;
    const auto chars = charactersOf(set);
    // The length of the listed character that `at` holds (at its start, or at its end when
    // `fromEnd`), 0 when none; -1 when the time limit has passed.
    const auto listedAt = [&](const unsigned char *at, qsizetype room, bool fromEnd) -> qsizetype {
        for (const auto &[c, length] : chars) {
            if (!watch.spend(length))
                return -1;
            if (length <= room
                && std::memcmp(fromEnd ? at + room - length : at, c, size_t(length)) == 0)
                return length;
        }
        return 0;
    };
    for (const int side : {int(Left), int(Right)}) {
        if (chars.empty() || !(sides & side))
            continue;
        while (size > 0) {
            const qsizetype length = listedAt(in, size, side == Right);
            if (length < 0)
                return watch.stop();
            if (length == 0)
                break;
            if (side == Left)
                in += length;
            size -= length;
        }
    }
    sqlite3_result_text64(ctx, reinterpret_cast<const char *>(in), sqlite3_uint64(size),
                          SQLITE_TRANSIENT, SQLITE_UTF8);
}

void trimBoth(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    trimFunction(ctx, argv, Both);
}

void trimLeft(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    trimFunction(ctx, argv, Left);
}

void trimRight(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    trimFunction(ctx, argv, Right);
}

} // namespace

void registerCheckedFunctions(Connection &conn)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3 *db = conn.handle();
    sqlite3_create_function(db, "instr", 2, flags, &conn, instrFunction, nullptr, nullptr);
    sqlite3_create_function(db, "replace", 3, flags, &conn, replaceFunction, nullptr, nullptr);
    sqlite3_create_function(db, "trim", 2, flags, &conn, trimBoth, nullptr, nullptr);
    sqlite3_create_function(db, "ltrim", 2, flags, &conn, trimLeft, nullptr, nullptr);
    sqlite3_create_function(db, "rtrim", 2, flags, &conn, trimRight, nullptr, nullptr);
    registerPatternFunctions(conn);
    registerPrintfFunctions(conn);
}

} // namespace db::detail
