#pragma once

namespace db {
class DataSet;
}

// Deletes every row of `dataSet` in one transaction, with the controls bound to it held still
// meanwhile; the rows of other tables that name them are treated as their relations say.
// Always true. An error (a read-only data set, a locked table) passes to the caller with
// nothing deleted, after the controls are released.
bool DeleteAllRecords(db::DataSet &dataSet);
