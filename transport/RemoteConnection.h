#pragma once

#include "kodata.grpc.pb.h"
#include "shared/Value.h"
#include "transport/TlsSettings.h"

#include <grpcpp/grpcpp.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace ko::transport {

/// A server's rows as one result: column metadata and every row.
struct ResultSet
{
    std::vector<wire::Column> columns;
    std::vector<std::vector<Value>> rows;
};

/// The client side of one connection to KoServer: one stream, one module, requests answered in
/// order. Errors the server reports come back as ko::Error with the server's text; a broken
/// connection as ko::Error too.
class RemoteConnection
{
public:
    static constexpr const char *DatasClass = "Ledgra.datas";
    static constexpr int DefaultPort = 211;

    RemoteConnection();
    ~RemoteConnection();
    RemoteConnection(const RemoteConnection &) = delete;
    RemoteConnection &operator=(const RemoteConnection &) = delete;

    /// How the next connect secures its connection (plain TCP by default).
    void setTls(TlsSettings tls) { m_tls = std::move(tls); }
    const TlsSettings &tls() const { return m_tls; }

    /// Connects and creates the module of the named class (ProgID or class GUID). A connection
    /// refused for want of agreement on TLS throws TlsError saying what to change.
    void connect(const std::string &host, int port, const std::string &className = DatasClass,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10));
    /// Connects again to the server of the last connect, with a new module of the same class
    /// (whatever the old module held is gone).
    void reconnect(std::chrono::milliseconds timeout);
    void disconnect();
    bool isConnected() const { return m_stream != nullptr; }

    /// Sends one request and waits for its answer; an error answer is returned as it is.
    wire::Response send(wire::Request request);
    /// As send, but throws ko::Error with the server's text for an error answer.
    wire::Response call(wire::Request request);

    // Convenience forms of the module's operations.
    std::vector<std::string> providerNames();
    wire::Packet fetch(const std::string &provider, int packetSize,
                       const std::string *commandText = nullptr,
                       const std::vector<Value> &params = {});
    wire::Packet fetchMore(std::uint64_t cursor, int packetSize);
    ResultSet fetchAll(const std::string &provider, const std::string *commandText = nullptr,
                       int packetSize = 2000);
    /// Reads the packets that follow `first` and returns every row; blobs left on the server
    /// come back as pending blobs.
    ResultSet collect(const wire::Packet &first, int packetSize = 2000);
    std::int64_t execute(const std::string &provider, const std::string &commandText,
                         const std::vector<Value> &params = {});
    wire::ApplyResult apply(const wire::Apply &delta);
    /// Calls a method of the module's automation interface and returns its value.
    Value invoke(const std::string &method, const std::vector<Value> &args = {},
                 std::vector<Value> *outArgs = nullptr);

private:
    std::shared_ptr<grpc::ChannelCredentials> credentials() const;
    /// Closes a stream that broke in the middle of a request; the server's reason, if it gave
    /// one, as text to add to the error.
    std::string endStream(bool written);
    /// Throws the error for a channel that did not become ready, after finding out why.
    [[noreturn]] void throwConnectFailure(const std::string &target,
                                          std::chrono::system_clock::time_point deadline) const;

    std::shared_ptr<grpc::Channel> m_channel;
    std::unique_ptr<wire::DataService::Stub> m_stub;
    std::unique_ptr<grpc::ClientContext> m_context;
    std::unique_ptr<grpc::ClientReaderWriter<wire::Request, wire::Response>> m_stream;
    std::uint64_t m_nextId = 1;
    std::string m_host;
    int m_port = DefaultPort;
    std::string m_className;
    TlsSettings m_tls;
};

} // namespace ko::transport
