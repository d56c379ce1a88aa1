#pragma once

#include "client/data/ClientDataSet.h"

namespace ko::client {

/// Keeps a dataset's controls from following it row by row while code walks its rows; they are
/// resumed however the walk ends (the last resume tells them once that the rows changed).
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
