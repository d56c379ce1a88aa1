#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ko::server {

/// KoServer's command line.
struct ServerOptions
{
    std::string home; ///< server folder; default: the executable's folder
    std::string listenAddress = "0.0.0.0";
    int port = 211;
    bool headless = false;
    /// Whether this server ends the other servers of its user (off: tests run several at once).
    bool single = true;
    std::string pidFile; ///< the list of running servers; default: SingleServer::defaultPidFile
    std::optional<std::string> initFolder;
    /// Lays out the account database KoServer.ini names on PostgreSQL, for this server folder.
    std::optional<std::string> initPostgresFolder;
    /// How long a statement waits for another connection's lock before it fails.
    int busyTimeoutMs = 10000;
    /// PEM certificate (chain) and private key: both given, clients must connect with TLS.
    std::string tlsCertificate;
    std::string tlsKey;
    bool regServer = false;
    bool unregServer = false;
    bool help = false;

    /// Throws ko::Error with a usage hint for an unknown or incomplete option.
    static ServerOptions parse(const std::vector<std::string> &args);
    static std::string usage();
};

} // namespace ko::server
