#pragma once

#include "client/data/DataSetEvents.h"

namespace ko::client {

class ClientDataSet;

/// A copy of every handler of the dataset (dataset events, remote events, filter record).
DataSetEvents SaveDataSetEvents(const ClientDataSet &dataSet);
/// Gives the dataset back handlers saved before: every handler is replaced, none is merged.
void RestoreDataSetEvents(ClientDataSet &dataSet, const DataSetEvents &saved);
/// Removes every handler.
void ClearDataSetEvents(ClientDataSet &dataSet);

} // namespace ko::client
