#pragma once

#include <QString>

namespace ko::client {

/// What the client knows about its server connection.
struct TSystemInfo
{
    /// The host of the last connection attempt, successful or not.
    QString Host;
};

TSystemInfo &SystemInfo();

} // namespace ko::client
