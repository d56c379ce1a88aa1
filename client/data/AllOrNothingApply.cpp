/*
 * Sends a dataset's pending changes with a reconcile handler installed only for this apply. The
 * handler keeps the first refusal and aborts. On any refusal or thrown failure every pending
 * change is undone.
 */
#include "client/data/AllOrNothingApply.h"

#include "client/data/ClientDataSet.h"
#include "client/data/ScopedValue.h"

namespace ko::client {

std::optional<std::string> applyAllOrNothing(ClientDataSet &dataSet)
{
    std::string refusal;
    int refused = 0;
    try {
        ScopedValue<ReconcileErrorEvent> hook(dataSet.events().onReconcileError,
                                              [&refusal](ClientDataSet &, const ReconcileError &e) {
                                                  // Only the first refusal's message is kept; every
                                                  // refusal answers Abort.
                                                  if (refusal.empty())
                                                      refusal = e.message;
                                                  return ReconcileAction::Abort;
                                              });
        // A zero result means every row was stored; any other result undoes the changes and
        // returns the first reason.
        refused = dataSet.applyUpdates(0);
    } catch (...) {
        dataSet.cancelUpdates();
        throw;
    }
    if (refused == 0)
        return std::nullopt;
    dataSet.cancelUpdates();
    return refusal;
}

} // namespace ko::client
