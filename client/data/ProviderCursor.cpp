/*
 * Fetches a provider's rows packet by packet over the connection. open drops any cursor still held
 * and fetches the first packet, and next fetches the following one on the held cursor. take keeps
 * the server's cursor only while the packet has more rows, so 0 means none is open.
 */
#include "client/data/ProviderCursor.h"

#include "transport/RemoteConnection.h"

namespace ko::client {

wire::Packet ProviderCursor::open(const std::string &provider, const std::string &commandText,
                                  const std::vector<Value> &params)
{
    // Frees the previous query's server cursor before a new one replaces it.
    close();
    wire::Packet packet = m_connection.fetch(provider, m_packetSize,
                                             commandText.empty() ? nullptr : &commandText, params);
    take(packet);
    return packet;
}

wire::Packet ProviderCursor::next()
{
    wire::Packet packet = m_connection.fetchMore(m_cursor, m_packetSize);
    take(packet);
    return packet;
}

void ProviderCursor::take(const wire::Packet &packet)
{
    m_cursor = packet.more() ? packet.cursor() : 0;
}

void ProviderCursor::close()
{
    if (m_cursor == 0)
        return;
    const std::uint64_t cursor = m_cursor;
    // Cleared before the call, so a failing call or a second close sends nothing more.
    m_cursor = 0;
    if (!m_connection.isConnected())
        return;
    wire::Request request;
    request.mutable_close_cursor()->set_cursor(cursor);
    try {
        m_connection.call(request);
    } catch (const std::exception &) {
        // The server drops a connection's cursors with it; nothing is left to free.
    }
}

} // namespace ko::client
