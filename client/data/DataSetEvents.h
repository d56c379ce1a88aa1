#pragma once

#include "client/data/DataSetTypes.h"
#include "shared/Error.h"
#include "shared/Value.h"

#include <functional>
#include <string>
#include <vector>

namespace ko::client {

class ClientDataSet;

/// A row the server refused during applyUpdates, as the reconcile handler sees it.
struct ReconcileError
{
    int deltaIndex = 0;
    std::string message; ///< the server's text
    UpdateStatus kind = UpdateStatus::Modified;
    std::vector<std::string> fieldNames;
    std::vector<Value> oldValues; ///< as fetched (Null for an inserted row)
    std::vector<Value> newValues; ///< as changed (Null for a deleted row)
};

using DataSetNotifyEvent = std::function<void(ClientDataSet &)>;
/// Returns whether the current row passes the filter.
using FilterRecordEvent = std::function<bool(ClientDataSet &)>;
using DataSetErrorEvent = std::function<DataAction(ClientDataSet &, const Error &)>;
using ReconcileErrorEvent = std::function<ReconcileAction(ClientDataSet &, const ReconcileError &)>;

/// Every event of a dataset, one handler each. Copying the struct copies all handlers, which is
/// how a window saves a borrowed dataset's handlers and gives them back when it closes.
struct DataSetEvents
{
    DataSetNotifyEvent beforeOpen, afterOpen;
    DataSetNotifyEvent beforeClose, afterClose;
    DataSetNotifyEvent beforeInsert, afterInsert;
    DataSetNotifyEvent beforeEdit, afterEdit;
    DataSetNotifyEvent beforePost, afterPost;
    DataSetNotifyEvent beforeCancel, afterCancel;
    DataSetNotifyEvent beforeDelete, afterDelete;
    DataSetNotifyEvent beforeRefresh, afterRefresh;
    DataSetNotifyEvent beforeScroll, afterScroll;
    DataSetNotifyEvent onCalcFields;
    DataSetNotifyEvent onNewRecord;
    FilterRecordEvent onFilterRecord;
    DataSetErrorEvent onDeleteError, onEditError, onPostError;
    ReconcileErrorEvent onReconcileError;
    DataSetNotifyEvent beforeApplyUpdates, afterApplyUpdates;
};

} // namespace ko::client
