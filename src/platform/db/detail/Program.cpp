/*
 * Reads the program SQLite compiles for a prepared statement. It prepares "EXPLAIN " plus the
 * statement's SQL under the caller's policy and steps it, turning each row into an Instruction.
 * Each instruction is tagged with the index of the program it belongs to: the statement's own
 * program comes first, then its trigger programs. Opcode names are sorted into the few kinds the
 * checks care about by a fixed, case-sensitive table, and any other name becomes Other.
 */
#include "platform/db/detail/Program.h"

#include "platform/db/detail/Connection.h"

#include <QHash>
#include <QScopeGuard>

#include <utility>

namespace db::detail {

namespace {

// Offset shares Column's kind because both name record slot P2 of cursor P1, so a check of Column
// reads covers Offset too.
Opcode opcodeOf(const QByteArray &name)
{
    static const QHash<QByteArray, Opcode> opcodes {
        {"OpenRead", Opcode::Open},       {"ReopenIdx", Opcode::Open},
        {"OpenWrite", Opcode::OpenWrite}, {"OpenDup", Opcode::OpenDup},
        {"Column", Opcode::Column},       {"Offset", Opcode::Column},
        {"RowData", Opcode::RowData},     {"DeferredSeek", Opcode::DeferredSeek},
        {"VOpen", Opcode::VirtualOpen},   {"AggStep", Opcode::Aggregate},
        {"AggStep1", Opcode::Aggregate},  {"AggInverse", Opcode::Aggregate},
        {"AggValue", Opcode::Aggregate},  {"AggFinal", Opcode::Aggregate},
    };
    return opcodes.value(name, Opcode::Other);
}

QByteArray textOf(sqlite3_stmt *stmt, int column)
{
    // The length comes from sqlite3_column_bytes, so the copy does not depend on a terminating
    // NUL.
    return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                      sqlite3_column_bytes(stmt, column));
}

} // namespace

std::vector<Instruction> instructionsOf(Connection &conn, sqlite3_stmt *stmt, Policy policy,
                                        const QString &context)
{
    const QByteArray text = QByteArrayLiteral("EXPLAIN ") + sqlite3_sql(stmt);
    sqlite3_stmt *explain = nullptr;
    // The EXPLAIN is compiled under the same policy as the statement, so it sees the same objects.
    // The policy is restored right after prepare and before the result is checked, so a failure
    // cannot leave it swapped.
    const Policy previous = std::exchange(conn.policy, policy);
    conn.refusal.clear();
    int rc
        = sqlite3_prepare_v2(conn.handle(), text.constData(), int(text.size()), &explain, nullptr);
    conn.policy = previous;
    // Finalizing happens even when fail() throws below; sqlite3_finalize of a null statement does
    // nothing.
    const auto finalize = qScopeGuard([explain] { sqlite3_finalize(explain); });
    if (rc != SQLITE_OK)
        conn.fail(rc, context);
    std::vector<Instruction> program;
    int programs = 0;
    while ((rc = sqlite3_step(explain)) == SQLITE_ROW) {
        // Column 0 is the address, and every program starts at address 0. The first row therefore
        // makes programs 1, giving index 0. With one trigger, addresses 0..20 and then 0..15 get
        // indexes 0 and 1.
        if (sqlite3_column_int(explain, 0) == 0)
            ++programs;
        const QByteArray name = textOf(explain, 1);
        const Opcode opcode = opcodeOf(name);
        program.push_back({programs - 1, opcode, name, sqlite3_column_int(explain, 2),
                           sqlite3_column_int(explain, 3), sqlite3_column_int(explain, 4),
                           opcode == Opcode::VirtualOpen ? textOf(explain, 5) : QByteArray(),
                           sqlite3_column_int(explain, 6)});
    }
    if (rc != SQLITE_DONE)
        conn.fail(rc, context);
    return program;
}

} // namespace db::detail
