#pragma once

#include "kodata.pb.h"
#include "shared/Value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ko::transport {
class RemoteConnection;
}

namespace ko::client {

/// One open result of a provider on the server, read packet by packet.
class ProviderCursor
{
public:
    ProviderCursor(transport::RemoteConnection &connection, int packetSize)
        : m_connection(connection)
        , m_packetSize(packetSize)
    {}

    /// Runs the provider's query (or the command text when not empty) and returns the first
    /// packet, columns included.
    wire::Packet open(const std::string &provider, const std::string &commandText,
                      const std::vector<Value> &params);
    /// The next packet; only while hasMore().
    wire::Packet next();
    bool hasMore() const { return m_cursor != 0; }
    /// Frees the server's cursor when rows are left; a lost connection is not an error here.
    void close();

private:
    void take(const wire::Packet &packet);

    transport::RemoteConnection &m_connection;
    int m_packetSize;
    std::uint64_t m_cursor = 0;
};

} // namespace ko::client
