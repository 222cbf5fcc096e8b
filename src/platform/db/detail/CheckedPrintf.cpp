// The checked printf(format, ...) and format(format, ...). SQLite's own one repeats a "%c" as
// often as its precision asks even after the result has passed the length limit (two thousand
// million times for "%.*c"), and gives NULL, without an error, for a result past that limit.
// The checked one refuses at once a format whose result is sure to pass the length limit, then
// lets SQLite's own printf, on a private in-memory connection under the same limit, make the
// text; where that gives NULL, the same format behind one marker character tells an empty result
// from one too long, which fails with SQLite's "too big" error.
#include "platform/db/detail/CheckedFunctions.h"

#include "platform/db/detail/Connection.h"

#include <QByteArray>

#include <algorithm>
#include <vector>

namespace db::detail {

namespace {

// The conversions SQLite's printf makes for SQL; at any other letter it stops.
bool isConversion(char c)
{
    return c != 0 && QByteArrayView("dsgzqQwcouxXfeEGipr%n").contains(c);
}

// The fewest bytes SQLite's printf writes for one conversion: a field is padded to its width
// (never for "%n"); numbers are padded with zeros to their precision and "%c" repeats its
// character as often as the precision asks, while the precision of a text only cuts it and that
// of a floating point number can lose its zeros.
qint64 leastLength(char conversion, qint64 width, qint64 precision)
{
    if (conversion == 'n')
        return 0;
    if (QByteArrayView("cdiuxXopr").contains(conversion))
        return std::max(width, precision);
    return width;
}

// The fewest bytes SQLite's printf writes for `format` with the arguments after the first of
// `argv`, read as SQLite reads it: the widths and precisions from digits of the format or from
// the next argument for a "*", up to the first conversion it stops at.
qint64 leastResultLength(const char *f, int argc, sqlite3_value **argv)
{
    int used = 1;
    const auto nextInt
        = [&]() -> int { return used < argc ? int(sqlite3_value_int64(argv[used++])) : 0; };
    qint64 least = 0;
    for (; *f; ++f) {
        if (*f != '%')
            continue;
        char c = *++f;
        if (c == 0)
            break;
        qint64 width = 0;
        qint64 precision = 0;
        bool done = false;
        do {
            switch (c) {
            case '-':
            case '+':
            case ' ':
            case '#':
            case '!':
            case '0':
            case ',':
                break;
            case 'l':
                c = *++f;
                if (c == 'l')
                    c = *++f;
                done = true;
                break;
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9': {
                quint32 digits = quint32(c - '0');
                while ((c = *++f) >= '0' && c <= '9')
                    digits = digits * 10 + quint32(c - '0');
                width = digits & 0x7fffffff;
                if (c != '.' && c != 'l')
                    done = true;
                else
                    --f;
                break;
            }
            case '*': {
                const int w = nextInt();
                width = w < 0 ? (w >= -2147483647 ? -qint64(w) : 0) : w;
                if ((c = f[1]) != '.' && c != 'l') {
                    c = *++f;
                    done = true;
                }
                break;
            }
            case '.': {
                c = *++f;
                if (c == '*') {
                    const int p = nextInt();
                    precision = p < 0 ? (p >= -2147483647 ? -qint64(p) : 0) : p;
                    c = *++f;
                } else {
                    quint32 digits = 0;
                    while (c >= '0' && c <= '9') {
                        digits = digits * 10 + quint32(c - '0');
                        c = *++f;
                    }
                    precision = digits & 0x7fffffff;
                }
                if (c == 'l')
                    --f;
                else
                    done = true;
                break;
            }
            default:
                done = true;
                break;
            }
        } while (!done && (c = *++f) != 0);
        if (!isConversion(c))
            break;
        least += leastLength(c, width, precision);
        if (c != '%' && c != 'n' && used < argc)
            ++used;
    }
    return least;
}

// SQLite's own printf or format on a private in-memory connection, one statement per number of
// arguments.
class PrintfEvaluator
{
public:
    PrintfEvaluator(Connection *conn, const char *name) : conn(conn), m_name(name) { }
    ~PrintfEvaluator()
    {
        for (sqlite3_stmt *stmt : m_statements)
            sqlite3_finalize(stmt);
        sqlite3_close_v2(m_db);
    }
    PrintfEvaluator(const PrintfEvaluator &) = delete;
    PrintfEvaluator &operator=(const PrintfEvaluator &) = delete;

    // The statement "SELECT name(?1, ..., ?argc)"; nullptr when it cannot be made (out of
    // memory).
    sqlite3_stmt *statement(int argc)
    {
        if (!m_db
            && sqlite3_open_v2(":memory:", &m_db,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                               nullptr)
                != SQLITE_OK)
            return nullptr;
        if (m_statements.size() <= size_t(argc))
            m_statements.resize(size_t(argc) + 1, nullptr);
        sqlite3_stmt *&stmt = m_statements[size_t(argc)];
        if (!stmt) {
            QByteArray sql = QByteArray("SELECT ") + m_name + '(';
            for (int i = 1; i <= argc; ++i)
                sql += (i > 1 ? ",?" : "?") + QByteArray::number(i);
            sql += ')';
            sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &stmt, nullptr);
        }
        return stmt;
    }

    // The longest text the statements may make from then on.
    void setLengthLimit(int limit) { sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, limit); }

    Connection *const conn;

private:
    const char *m_name;
    sqlite3 *m_db = nullptr;
    std::vector<sqlite3_stmt *> m_statements;
};

// Runs `stmt` with `format` in place of the first argument; false when it fails.
bool evaluate(sqlite3_stmt *stmt, const QByteArray &format, int argc, sqlite3_value **argv)
{
    sqlite3_reset(stmt);
    if (sqlite3_bind_text(stmt, 1, format.constData(), int(format.size()), SQLITE_TRANSIENT)
        != SQLITE_OK)
        return false;
    for (int i = 1; i < argc; ++i)
        sqlite3_bind_value(stmt, i + 1, argv[i]);
    return sqlite3_step(stmt) == SQLITE_ROW;
}

void printfFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    auto *evaluator = static_cast<PrintfEvaluator *>(sqlite3_user_data(ctx));
    FunctionWatch watch(ctx, evaluator->conn);
    if (!watch.spend(0))
        return watch.stop();
    if (argc < 1)
        return;
    const auto *format = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    if (!format)
        return;
    const int limit = lengthLimit(ctx);
    if (leastResultLength(format, argc, argv) > limit) {
        sqlite3_result_error_toobig(ctx);
        return;
    }
    sqlite3_stmt *stmt = evaluator->statement(argc);
    if (!stmt) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    const QByteArray plain(format);
    evaluator->setLengthLimit(limit);
    bool made = evaluate(stmt, plain, argc, argv);
    if (made && sqlite3_column_type(stmt, 0) != SQLITE_NULL) {
        sqlite3_result_value(ctx, sqlite3_column_value(stmt, 0));
    } else if (made) {
        // NULL is an empty result or one too long; behind the marker, only the first gives the
        // marker alone.
        evaluator->setLengthLimit(limit + 1);
        made = evaluate(stmt, '.' + plain, argc, argv);
        if (made && sqlite3_column_bytes(stmt, 0) == 1)
            sqlite3_result_null(ctx);
        else if (made)
            sqlite3_result_error_toobig(ctx);
    }
    if (!made)
        sqlite3_result_error(ctx, "printf failed", -1);
    sqlite3_reset(stmt);
}

void destroyEvaluator(void *evaluator)
{
    delete static_cast<PrintfEvaluator *>(evaluator);
}

} // namespace

void registerPrintfFunctions(Connection &conn)
{
    for (const char *name : {"printf", "format"})
        sqlite3_create_function_v2(conn.handle(), name, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                   new PrintfEvaluator(&conn, name), printfFunction, nullptr,
                                   nullptr, destroyEvaluator);
}

} // namespace db::detail
