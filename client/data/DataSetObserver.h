#pragma once

namespace ko::client {

class ClientDataSet;
class Field;

/// What data sources and data-aware controls follow. Every notification has an empty default,
/// so an observer overrides only what it needs. No notification arrives while the dataset's
/// controls are disabled; the last enableControls sends one dataSetChanged instead.
class DataSetObserver
{
public:
    virtual ~DataSetObserver() = default;

    /// Rows were added, removed, re-sorted, filtered or reloaded.
    virtual void dataSetChanged(ClientDataSet &) {}
    /// A value of the current row changed; `field` is null when the whole row did.
    virtual void recordChanged(ClientDataSet &, Field *field) { (void)field; }
    /// Browse, insert or edit state changed.
    virtual void stateChanged(ClientDataSet &) {}
    /// The current row moved.
    virtual void scrolled(ClientDataSet &) {}
    /// Opened or closed: fields may have been created or destroyed.
    virtual void activeChanged(ClientDataSet &) {}
    /// The dataset is being destroyed: forget it.
    virtual void dataSetDestroyed(ClientDataSet &) {}
};

} // namespace ko::client
