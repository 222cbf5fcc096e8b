#pragma once

#include <QString>

#include <functional>
#include <vector>

// Rows of other tables that exist only for one row of a table, such as a student's enrolments.
// Whatever path deletes a row of the data folder's database through a table or query (a grid, the
// navigator, a cut, deleting all records), its dependent rows go with it in the same
// transaction. The layers above know the relations and set them once.
namespace db {

struct DependentRows
{
    QString table; // the table holding the rows
    QString field; // its field that holds the owner's key
    QString key; // the owner's key field
};

void setDependentRows(std::function<std::vector<DependentRows>(const QString &table)> rule);
// The dependents of a row of `table`; none until a rule is set.
std::vector<DependentRows> dependentRowsOf(const QString &table);

} // namespace db
