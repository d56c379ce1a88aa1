/*
 * Saves, restores and clears a dataset's handlers by copying whole DataSetEvents structs through
 * the dataset's events(), so each call replaces every handler at once.
 */
#include "client/data/DataSetEventsStore.h"

#include "client/data/ClientDataSet.h"

namespace ko::client {

DataSetEvents SaveDataSetEvents(const ClientDataSet &dataSet)
{
    return dataSet.events();
}

void RestoreDataSetEvents(ClientDataSet &dataSet, const DataSetEvents &saved)
{
    dataSet.events() = saved;
}

void ClearDataSetEvents(ClientDataSet &dataSet)
{
    dataSet.events() = DataSetEvents{};
}

} // namespace ko::client
