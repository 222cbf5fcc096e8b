/*
 * Keeps one process-wide rule, set by setDependentRows, which dependentRowsOf calls for a table's
 * dependents; until a rule is set, the answer is empty.
 */
#include "platform/db/DependentRows.h"

namespace db {

namespace {

std::function<std::vector<DependentRows>(const QString &)> &rule()
{
    static std::function<std::vector<DependentRows>(const QString &)> current;
    return current;
}

} // namespace

void setDependentRows(std::function<std::vector<DependentRows>(const QString &table)> next)
{
    rule() = std::move(next);
}

std::vector<DependentRows> dependentRowsOf(const QString &table)
{
    return rule() ? rule()(table) : std::vector<DependentRows> {};
}

} // namespace db
