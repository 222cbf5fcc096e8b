#pragma once

// The time limit of SQL that a user or a template supplies (view filter conditions, SQL files,
// report SQL, finds): the table engine stops such SQL, wherever it runs, once one run of it has
// lasted the limit, and raises the engine error TimedOut.
namespace db {

class Database;

// A condition or SQL file over a school's tables reads thousands of rows in milliseconds; one
// that runs for seconds is a runaway (a many-way cross join, an endless recursive query), and
// stopping it after a few seconds keeps the window from looking frozen.
inline constexpr int kUserSqlTimeLimitMs = 4000;

// The engine code of user SQL stopped at the limit (beside the codes of EngineCode.h).
inline constexpr int TimedOut = 11951;

// Sets the limit for the database's current connection (it starts at kUserSqlTimeLimitMs).
void setUserSqlTimeLimit(Database &db, int ms);

} // namespace db
