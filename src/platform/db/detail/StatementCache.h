#pragma once

// Internal to the table engine: the prepared statements one open data set runs again and again.

#include "platform/db/detail/Connection.h"

#include <string>
#include <unordered_map>

namespace db::detail {

// Statements kept by a short shape name of the data set's own choosing (which clauses, which of
// them test for NULL), so a page, a seek or an insert reuses its statement rather than building
// and preparing the SQL text again. Callers reset a statement once its rows are read: a reset
// statement holds no lock, so keeping it never blocks other copies of the program.
class StatementCache
{
public:
    // The statement for `shape`, prepared from the text `makeSql()` returns on first use.
    template<typename MakeSql>
    Stmt &get(Connection &conn, const std::string &shape, MakeSql &&makeSql)
    {
        if (auto it = m_statements.find(shape); it != m_statements.end())
            return it->second;
        return m_statements.emplace(shape, conn.prepare(makeSql())).first->second;
    }
    // Gives every statement back to the connection: when the SQL of the shapes changes, and on
    // close.
    void clear() { m_statements.clear(); }

private:
    std::unordered_map<std::string, Stmt> m_statements;
};

// Resets a statement when the scope that steps it ends, however it ends.
class ResetOnExit
{
public:
    explicit ResetOnExit(Stmt &stmt) : m_stmt(stmt) { }
    ~ResetOnExit() { m_stmt.reset(); }
    ResetOnExit(const ResetOnExit &) = delete;
    ResetOnExit &operator=(const ResetOnExit &) = delete;

private:
    Stmt &m_stmt;
};

} // namespace db::detail
