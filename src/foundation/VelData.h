#pragma once

namespace db {
class DataSet;
}

// Deletes every row of `dataSet` from the first on, with the controls bound to it held still
// meanwhile; always true. An error of a delete (a read-only data set, a locked row) passes to
// the caller after the controls are released; the rows before it stay deleted.
bool DeleteAllRecords(db::DataSet &dataSet);
