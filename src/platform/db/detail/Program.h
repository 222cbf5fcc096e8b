#pragma once

// Internal to the table engine: the program that SQLite compiled a statement into, read
// instruction by instruction as its EXPLAIN lists them, for the checks that decide from what
// will run rather than from the words of the SQL.

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <vector>

namespace db::detail {

class Connection;
enum class Policy;

// The flag of an OpenRead or OpenWrite whose root page is in a register, known only as it runs.
constexpr int kRootInRegister = 0x10;

enum class Opcode {
    Other,
    Open, // OpenRead, ReopenIdx: P1 cursor, P2 root page, P3 database
    OpenWrite,
    OpenDup, // P1 a new cursor over the b-tree of cursor P2
    Column, // Column, Offset: P1 cursor, P2 record slot
    RowData, // the whole record of cursor P1
    DeferredSeek, // moves table cursor P3 to the row of index cursor P1
    VirtualOpen, // VOpen: P1 cursor over the virtual table that P4 names
    Aggregate, // a step or result of an aggregate or window function
};

struct Instruction
{
    int program; // 0 the statement's own, then the programs of its triggers in turn
    Opcode opcode;
    QByteArray name;
    int p1;
    int p2;
    int p3;
    QByteArray p4; // kept for VOpen only: the virtual table it opens
    int p5;
};

// The instructions of the statement's program and of its trigger programs (each program's
// addresses start at 0), compiled under `policy` as the statement was; failures raise the engine
// error with `context` as the SQL named in it.
std::vector<Instruction> instructionsOf(Connection &conn, sqlite3_stmt *stmt, Policy policy,
                                        const QString &context);

} // namespace db::detail
