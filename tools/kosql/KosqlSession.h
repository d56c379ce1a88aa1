#pragma once

#include "transport/RemoteConnection.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace ko::tools {

/// kosql's settings from its command line.
struct KosqlOptions
{
    std::string host = "127.0.0.1";
    int port = transport::RemoteConnection::DefaultPort;
    std::string account;
    /// The database kind ConnectAct is asked for: 0 the server's database files, any other
    /// the database server that the server's settings name.
    int kind = 0;
    transport::TlsSettings tls;
    bool csv = false;
    bool system = false;          ///< query texts go to the system database
    std::string signKey;          ///< the publisher's private key that \publish signs with
    bool publishUnsigned = false; ///< \publish without a signature, which clients refuse
    std::vector<std::string> commands;
    bool readStdin = true;

    static KosqlOptions parse(const std::vector<std::string> &args);
    static std::string usage();
};

/// Runs kosql's texts against one server connection: backslash commands and query texts.
class KosqlSession
{
public:
    KosqlSession(KosqlOptions options, std::ostream &out, std::ostream &err);

    /// Connects (and chooses the account set when one is given); false with a message on failure.
    bool connect();
    /// Runs one text; false (with the server's text on the error stream) when it failed.
    bool run(const std::string &text);

private:
    std::unique_ptr<transport::RemoteConnection> newConnection() const;
    bool runCommand(const std::string &command, const std::string &argument);
    void runQuery(const std::string &text);
    /// Stores a client program file in VersionInfor, offered to clients of the older versions.
    void publish(const std::string &argument);
    void connectAccount(transport::RemoteConnection &connection,
                        const std::string &accountNo) const;
    /// Chooses an account set; another one than the session's first opens a new session.
    void switchAccount(const std::string &accountNo);
    void printResult(const transport::ResultSet &result);
    void printValue(const std::string &title, const std::string &value);
    std::string queryProvider() const;

    static constexpr int PacketSize = 2000;

    KosqlOptions m_options;
    std::ostream &m_out;
    std::ostream &m_err;
    std::unique_ptr<transport::RemoteConnection> m_connection;
    std::string m_account; ///< the account set the session has chosen; empty before one
};

} // namespace ko::tools
