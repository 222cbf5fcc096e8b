// Whether a query's rows can be read live: each row one row of its table, told by its rowid.
#include "platform/db/detail/Connection.h"
#include "platform/db/detail/Program.h"
#include "platform/db/detail/ProgramCheck.h"

#include <QSet>

namespace db::detail {

namespace {

// Decisions kept before all are dropped: the program's SQL with values in its text would
// otherwise add one for every value.
constexpr int kDecisionLimit = 256;

// How often each instruction occurs in the statement's own program.
QHash<QByteArray, int> opcodeCounts(const std::vector<Instruction> &program)
{
    QHash<QByteArray, int> counts;
    for (const Instruction &i : program)
        if (i.program == 0)
            ++counts[i.name];
    return counts;
}

// The cursor that stands for the row source of `cursor`.
int sourceOf(const QHash<int, int> &sources, int cursor)
{
    while (sources.value(cursor, cursor) != cursor)
        cursor = sources.value(cursor);
    return cursor;
}

} // namespace

bool ProgramCheck::readsOneRowEach(Connection &conn, sqlite3_stmt *plain, sqlite3_stmt *live,
                                   Policy policy, const QString &schema, const QString &table)
{
    refresh(conn);
    const QByteArray key = QByteArray::number(int(policy)) + ':' + QByteArray(sqlite3_sql(live));
    if (const auto known = m_oneRowEach.constFind(key); known != m_oneRowEach.cend())
        return *known;
    const auto decide = [&] {
        const auto database = m_databases.constFind(schema.toLower());
        if (database == m_databases.cend())
            return false;
        const QString context = QString::fromUtf8(sqlite3_sql(live));
        const std::vector<Instruction> program = instructionsOf(conn, live, policy, context);
        // Each cursor over the table or one of its indexes starts as a row source of its own;
        // an index cursor that places the table's cursor reads the same rows.
        QHash<int, int> sources;
        QSet<int> tableCursors;
        for (const Instruction &i : program) {
            switch (i.opcode) {
            case Opcode::Open: {
                const auto stored = m_stored.constFind(storedKey(i.p3, i.p2));
                if ((i.p5 & kRootInRegister) || stored == m_stored.cend() || i.p3 != *database
                    || stored->table.compare(table, Qt::CaseInsensitive) != 0)
                    return false;
                sources.insert(i.p1, i.p1);
                if (!stored->index)
                    tableCursors.insert(i.p1);
                break;
            }
            case Opcode::OpenWrite:
            case Opcode::VirtualOpen:
            case Opcode::Aggregate:
                return false;
            default:
                break;
            }
        }
        for (const Instruction &i : program)
            if (i.opcode == Opcode::DeferredSeek && sources.contains(i.p1)
                && sources.contains(i.p3))
                sources[sourceOf(sources, i.p1)] = sourceOf(sources, i.p3);
        QSet<int> roots;
        for (auto c = sources.cbegin(); c != sources.cend(); ++c)
            roots.insert(sourceOf(sources, c.key()));
        if (roots.size() != 1 || tableCursors.size() > 1)
            return false;
        const QHash<QByteArray, int> liveCounts = opcodeCounts(program);
        // A group's end is found by comparing rows; so is the end of a run sorted in part by an
        // index, which then empties the sorter.
        if (liveCounts.value("Compare") > liveCounts.value("ResetSorter"))
            return false;
        const QHash<QByteArray, int> plainCounts
            = opcodeCounts(instructionsOf(conn, plain, policy, context));
        for (auto c = plainCounts.cbegin(); c != plainCounts.cend(); ++c)
            if (liveCounts.value(c.key()) < c.value())
                return false;
        return true;
    };
    const bool oneRowEach = decide();
    if (m_oneRowEach.size() >= kDecisionLimit)
        m_oneRowEach.clear();
    m_oneRowEach.insert(key, oneRowEach);
    return oneRowEach;
}

} // namespace db::detail
