#pragma once

#include <string>

namespace ko::transport {

/// How a client secures its connection: plain TCP unless `enabled`.
struct TlsSettings
{
    bool enabled = false;
    /// PEM file of the certificates the client trusts: the server's own self-signed certificate,
    /// or the office's certificate authority; empty trusts the system's authorities.
    std::string trustFile;
    /// The name the server's certificate must carry, when it is not the host connected to
    /// (e.g. a certificate made for the server's name, reached by its address).
    std::string serverName;
};

} // namespace ko::transport
