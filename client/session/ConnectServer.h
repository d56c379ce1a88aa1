#pragma once

#include <chrono>

namespace ko::transport {
class RemoteConnection;
}

namespace ko::client {

/// How long one connection attempt waits for the server.
constexpr std::chrono::milliseconds ConnectTimeout{10000};

/// Connects the client's server connection to the host of SysConfig.ini (created with this
/// computer's name under [hostname] when missing) on SysConfig's port. True when connected;
/// a failure shows its own message and answers false.
bool ConnectServer(transport::RemoteConnection *connection,
                   std::chrono::milliseconds timeout = ConnectTimeout);

} // namespace ko::client
