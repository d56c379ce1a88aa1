#pragma once

#include "client/data/ClientDataSet.h"

namespace ko::client {

/// Keeps a dataset's controls from following it row by row for the length of a scope; they are
/// resumed however the scope ends.
class ControlsSuspended
{
public:
    explicit ControlsSuspended(ClientDataSet &dataSet)
        : m_dataSet(dataSet)
    {
        m_dataSet.disableControls();
    }
    ~ControlsSuspended() { m_dataSet.enableControls(); }
    ControlsSuspended(const ControlsSuspended &) = delete;
    ControlsSuspended &operator=(const ControlsSuspended &) = delete;

private:
    ClientDataSet &m_dataSet;
};

} // namespace ko::client
