#pragma once

// Internal to the table engine: the SQL functions whose one call can outlast the time limit of
// user SQL. SQLite looks at that limit only between the steps of a statement, and one call of
// instr, replace, trim, like, glob or printf on long texts can take minutes (the time of their
// plain algorithms grows with the product of two lengths). The connection replaces them by forms
// that give the same results and look at the clock while they work, so such a call ends with the
// time limit's error like any other statement; printf and format also fail with the value
// limit's error where the built-in one gives NULL.

#include <sqlite3.h>

#include <QtGlobal>

namespace db::detail {

class Connection;

// Counts the work of one call of a checked function and looks at the connection's user SQL
// deadline at the first call of spend() and every kLookEvery units after it.
class FunctionWatch
{
public:
    // Units of work (bytes compared or copied) between two looks at the clock: about a
    // millisecond.
    static constexpr qint64 kLookEvery = qint64(1) << 20;

    // The connection is the function's user data, or `conn` when given.
    explicit FunctionWatch(sqlite3_context *ctx, Connection *conn = nullptr);
    // False once the deadline has passed; the call must then end with stop().
    bool spend(qint64 units)
    {
        m_spent += units;
        if (m_spent < m_nextLook)
            return true;
        m_nextLook = m_spent + kLookEvery;
        return !deadlinePassed();
    }
    // Ends the call so that its statement stops with the time limit's error.
    void stop();

private:
    bool deadlinePassed() const;

    sqlite3_context *m_ctx;
    Connection *m_conn;
    qint64 m_spent = 0;
    qint64 m_nextLook = 0;
};

// Registers the checked forms of instr, replace, trim, ltrim, rtrim (with a character list),
// like, glob, printf and format on the connection.
void registerCheckedFunctions(Connection &conn);

// The connection's SQLite length limit: the longest value a function may make.
int lengthLimit(sqlite3_context *ctx);

// Registers the checked like and glob (PatternMatch.cpp).
void registerPatternFunctions(Connection &conn);
// Registers the checked printf and format (CheckedPrintf.cpp).
void registerPrintfFunctions(Connection &conn);

} // namespace db::detail
