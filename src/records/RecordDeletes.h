#pragma once

#include "platform/db/DataSet.h"

#include <QString>

#include <set>

// Deleting the rows chosen in the data manager's grid: one question and one delete, for every
// command that removes chosen rows (Delete Selected Records, Cut).

// The question before the rows `selected` of `set` are deleted, naming the records still in
// use, what goes with them and what stays, when the table's key is one field; the data set
// keeps its current row. Before a cut (`cut`) it adds what Paste cannot bring back.
QString DeleteSelectedQuestion(db::DataSet &set, const std::set<db::DataSet::Bookmark> &selected,
                               bool cut);

// Deletes the rows `selected` of `set` in one transaction, the rows of other tables naming them
// treated as their relations say: all of them or, on an error, none. The data set ends on its
// first row; its controls are told once.
void DeleteSelectedRows(db::DataSet &set, const std::set<db::DataSet::Bookmark> &selected);
