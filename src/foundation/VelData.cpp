/*
 * Clears a data set while its bound controls are frozen, re-enabling them whether the removal
 * succeeds or throws.
 */
#include "foundation/VelData.h"

#include "platform/db/DataSet.h"

bool DeleteAllRecords(db::DataSet &dataSet)
{
    dataSet.disableControls();
    try {
        dataSet.removeAll();
    } catch (...) {
        dataSet.enableControls();
        throw;
    }
    dataSet.enableControls();
    return true;
}
