#pragma once

#include "transport/TlsSettings.h"

#include <chrono>

namespace ko::transport {
class RemoteConnection;
}

namespace ko::client {

/// How long one connection attempt waits for the server.
constexpr std::chrono::milliseconds ConnectTimeout{10000};

/// The [tls] section of SysConfig.ini: enabled=1 connects with TLS, trusting the certificates
/// in the PEM file of `trust` (a path relative to the client's folder, or absolute; empty: the
/// system's authorities) and expecting `servername` on the certificate when it is given.
transport::TlsSettings ReadTlsSettings();

/// Connects the client's server connection to the host of SysConfig.ini (created with this
/// computer's name under [hostname] when missing) on SysConfig's port, with its TLS settings.
/// True when connected; a failure shows its own message and answers false.
bool ConnectServer(transport::RemoteConnection *connection,
                   std::chrono::milliseconds timeout = ConnectTimeout);

} // namespace ko::client
