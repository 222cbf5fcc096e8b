#pragma once

#include <QtGlobal>

#include <functional>

// The limits of SQL that a user or a template supplies (view filter conditions, SQL files,
// report SQL, finds), wherever it runs: the table engine stops such SQL once one run of it has
// lasted the time limit, once a query's rows would take more than the row or memory budget,
// and when it makes a value longer than the value limit. Each stop raises the engine error
// TimedOut or TooLarge with a message that says which limit was met.
namespace db {

class Database;

// A condition or SQL file over a school's tables reads thousands of rows in milliseconds; one
// that runs for seconds is a runaway (a many-way cross join, an endless recursive query), and
// stopping it after a few seconds keeps the window from looking frozen.
inline constexpr int kUserSqlTimeLimitMs = 4000;

// A query keeps its rows in memory. A school's largest table holds some hundred thousand rows
// of a few hundred bytes; a query past these budgets is a runaway that would take the machine's
// memory before the time limit stops it.
inline constexpr qint64 kUserSqlRowLimit = 1000000;
inline constexpr qint64 kUserSqlMegabyteLimit = 256;

// The longest text or blob that such SQL may make or read (SQLite's length limit while it
// runs): far above any note of the school's tables, and small enough that one value can neither
// take the memory nor outlast the time limit while it is built.
inline constexpr int kUserSqlValueLimit = 8 * 1024 * 1024;

// The engine codes of user SQL stopped at the limits (beside the codes of EngineCode.h), and of
// SQL that the user cancelled.
inline constexpr int TimedOut = 11951;
inline constexpr int TooLarge = 11952;
inline constexpr int Cancelled = 11953;

// How often SQL that the user runs on purpose reports its progress (UserSqlProgress).
inline constexpr int kUserSqlProgressMs = 100;

// Sets the limit for the database's current connection (it starts at kUserSqlTimeLimitMs).
void setUserSqlTimeLimit(Database &db, int ms);
// Sets the budget of a query's rows for the current connection (it starts at kUserSqlRowLimit
// rows and kUserSqlMegabyteLimit megabytes).
void setUserSqlBudget(Database &db, qint64 rows, qint64 megabytes);

// While it lives, user SQL on the database's current connection runs as SQL that the user started
// on purpose and watches: without the time limit, calling `keepGoing` about every
// kUserSqlProgressMs while it runs (to paint a progress window and read its Cancel); once
// `keepGoing` returns false the SQL stops with the engine error Cancelled. The budgets and the
// value limit stay.
class UserSqlProgress
{
public:
    UserSqlProgress(Database &db, std::function<bool()> keepGoing);
    ~UserSqlProgress();
    UserSqlProgress(const UserSqlProgress &) = delete;
    UserSqlProgress &operator=(const UserSqlProgress &) = delete;

private:
    Database &m_db;
    std::function<bool()> m_previous;
};

} // namespace db
