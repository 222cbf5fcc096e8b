#pragma once

#include <QtGlobal>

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

// The engine codes of user SQL stopped at the limits (beside the codes of EngineCode.h).
inline constexpr int TimedOut = 11951;
inline constexpr int TooLarge = 11952;

// Sets the limit for the database's current connection (it starts at kUserSqlTimeLimitMs).
void setUserSqlTimeLimit(Database &db, int ms);
// Sets the budget of a query's rows for the current connection (it starts at kUserSqlRowLimit
// rows and kUserSqlMegabyteLimit megabytes).
void setUserSqlBudget(Database &db, qint64 rows, qint64 megabytes);

} // namespace db
