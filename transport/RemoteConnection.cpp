/*
 * Client side of one server session. connect builds a gRPC channel and waits for it to become
 * ready, opens one bidirectional Session stream, and sends an open request naming the module
 * class. Every later operation builds a request and passes it through call and send, which stamp
 * an id, write it, and read exactly one answer in lockstep. A channel that never becomes ready
 * goes to throwConnectFailure, which probes the address to choose the error. A stream that breaks
 * mid-request goes to endStream, and disconnect resets the stream, context, stub and channel
 * together.
 */
#include "transport/RemoteConnection.h"

#include "protocol/RowCodec.h"
#include "protocol/WireConvert.h"
#include "shared/Error.h"
#include "shared/tls/PemFiles.h"
#include "transport/TlsError.h"
#include "transport/TlsProbe.h"

namespace ko::transport {

namespace {

/// The packet of an answer, its rows moved rather than copied (a packet holds megabytes).
wire::Packet takePacket(wire::Response response)
{
    wire::Packet packet;
    // Swap exchanges buffers, so the by-value response is left holding an empty packet.
    packet.Swap(response.mutable_packet());
    return packet;
}

/// Waits for the channel to connect. A refused connection fails at once; only an address that
/// does not answer at all waits until the deadline.
bool waitUntilReady(grpc::Channel &channel, std::chrono::system_clock::time_point deadline)
{
    // GetState(true) also asks an idle channel to start connecting. IDLE and CONNECTING wait for
    // the next change, and WaitForStateChange returns false once the deadline passes.
    for (grpc_connectivity_state state = channel.GetState(true); state != GRPC_CHANNEL_READY;
         state = channel.GetState(true)) {
        if (state == GRPC_CHANNEL_TRANSIENT_FAILURE || state == GRPC_CHANNEL_SHUTDOWN)
            return false;
        if (!channel.WaitForStateChange(state, deadline))
            return false;
    }
    return true;
}

} // namespace

RemoteConnection::RemoteConnection() = default;

RemoteConnection::~RemoteConnection()
{
    // Closes any open stream before the members that it depends on are destroyed.
    disconnect();
}

void RemoteConnection::connect(const std::string &host, int port, const std::string &className,
                               std::chrono::milliseconds timeout)
{
    // Drops any earlier stream and module first. The host, port and class are stored before any
    // attempt, so reconnect and throwConnectFailure can use them even when this connect fails.
    disconnect();
    m_host = host;
    m_port = port;
    m_className = className;
    grpc::ChannelArguments args;
    // 512 MiB each way (536870912 bytes, within int), so large packets are not refused by gRPC's
    // default limits.
    args.SetMaxReceiveMessageSize(512 * 1024 * 1024);
    args.SetMaxSendMessageSize(512 * 1024 * 1024);
    // A keepalive ping goes out after 20 s without activity, and the connection counts as dead if
    // the ping is not acknowledged within 10 s.
    args.SetInt(GRPC_ARG_KEEPALIVE_TIME_MS, 20000);
    args.SetInt(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, 10000);
    // Each connection is a channel of its own, so each client has a module of its own.
    args.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
    // The name override only matters for TLS. With serverName empty, the certificate is checked
    // against the host.
    if (m_tls.enabled && !m_tls.serverName.empty())
        args.SetSslTargetNameOverride(m_tls.serverName);
    const std::string target = host + ":" + std::to_string(port);
    // A system_clock deadline, which is the clock that the gRPC wait calls take.
    const auto deadline = std::chrono::system_clock::now() + timeout;
    m_channel = grpc::CreateCustomChannel(target, credentials(), args);
    // The channel is dropped before throwing, so isConnected stays false.
    if (!waitUntilReady(*m_channel, deadline)) {
        m_channel.reset();
        throwConnectFailure(target, deadline);
    }
    m_stub = wire::DataService::NewStub(m_channel);
    // The context must outlive the stream it was used to create, which is why disconnect resets
    // the stream first.
    m_context = std::make_unique<grpc::ClientContext>();
    m_stream = m_stub->Session(m_context.get());
    wire::Request open;
    open.mutable_open()->set_class_name(className);
    try {
        // The open request creates the module. If the server refuses it, the half-made connection
        // is torn down and the server's error is passed on.
        call(open);
    } catch (...) {
        disconnect();
        throw;
    }
}

std::shared_ptr<grpc::ChannelCredentials> RemoteConnection::credentials() const
{
    if (!m_tls.enabled)
        return grpc::InsecureChannelCredentials();
    grpc::SslCredentialsOptions options;
    // With no trust file, pem_root_certs stays empty and gRPC falls back to its default roots.
    if (!m_tls.trustFile.empty()) {
        try {
            options.pem_root_certs = PemFiles::readCertificates(m_tls.trustFile);
        } catch (const Error &e) {
            // An unreadable or empty trust file becomes a TlsError, which tells the caller that
            // retrying with the same settings cannot help.
            throw TlsError(TlsError::Reason::TrustFileUnusable, e.what());
        }
    }
    return grpc::SslCredentials(options);
}

void RemoteConnection::throwConnectFailure(const std::string &target,
                                           std::chrono::system_clock::time_point deadline) const
{
    // Nothing to learn from an address that did not answer before the deadline.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::system_clock::now());
    const std::string unreachable = "Cannot connect to the server at " + target;
    // An expired deadline leaves no time to probe. For example, a 10 s timeout refused after 50 ms
    // leaves 9950 ms, and the probe gets min(9950, 3000) = 3000 ms.
    if (left.count() <= 0)
        throw ConnectionError(unreachable);
    const TlsProbe::Result found = TlsProbe::probe(m_host, m_port, m_tls,
                                                   std::min(left, std::chrono::milliseconds(3000)));
    using Answer = TlsProbe::Answer;
    // Disagreements over TLS are checked first, then an untrusted certificate. A trusted TLS
    // server that still failed falls through to the generic error.
    if (!m_tls.enabled && found.answer == Answer::Tls)
        throw TlsError(TlsError::Reason::ServerRequiresTls,
                       "The server at " + target
                               + " accepts only TLS connections: connect with TLS");
    if (m_tls.enabled && found.answer == Answer::Plain)
        throw TlsError(TlsError::Reason::ServerWithoutTls,
                       "The server at " + target
                               + " does not offer TLS: connect without TLS, or start the "
                                 "server with a certificate");
    if (m_tls.enabled && found.answer == Answer::Tls && !found.trusted)
        throw TlsError(TlsError::Reason::CertificateRefused,
                       "The certificate of the server at " + target
                               + " is not trusted: " + found.refusal);
    throw ConnectionError(unreachable);
}

void RemoteConnection::reconnect(std::chrono::milliseconds timeout)
{
    // An empty host means connect has never been called.
    if (m_host.empty())
        throw ConnectionError("Not connected to the server");
    // Copies are passed, so the arguments connect reads do not alias the members it assigns.
    connect(std::string(m_host), m_port, std::string(m_className), timeout);
}

std::string RemoteConnection::endStream(bool written)
{
    // A stream the server ended carries its reason in the final status; one that could not
    // even be written to is given up at once rather than waited on.
    if (!written)
        m_context->TryCancel();
    const grpc::Status status = m_stream->Finish();
    m_stream.reset();
    // The stream is already reset here, so disconnect skips its own WritesDone and Finish and only
    // frees the rest.
    disconnect();
    // CANCELLED is left out because it can come from this side's own TryCancel. For example,
    // message "x" yields " (x)", and an empty message yields nothing.
    const bool told = !status.ok() && status.error_code() != grpc::StatusCode::CANCELLED
                      && !status.error_message().empty();
    return told ? " (" + status.error_message() + ")" : std::string();
}

void RemoteConnection::disconnect()
{
    if (m_stream) {
        // Half-closes the stream, then cancels so that Finish returns without waiting for the
        // server to end the call.
        m_stream->WritesDone();
        m_context->TryCancel();
        m_stream->Finish();
    }
    // The stream is reset before the context it ran on, and the channel goes last.
    m_stream.reset();
    m_context.reset();
    m_stub.reset();
    m_channel.reset();
}

wire::Response RemoteConnection::send(wire::Request request)
{
    if (!m_stream)
        throw ConnectionError("Not connected to the server");
    // m_nextId is never reset, so ids keep rising across reconnects, starting at 1 with the first
    // open request.
    request.set_id(m_nextId++);
    wire::Response response;
    const bool written = m_stream->Write(request);
    // Read is tried only after a successful write. Either failure tears the connection down, and
    // written tells endStream whether to cancel.
    if (!written || !m_stream->Read(&response))
        throw ConnectionError("The connection to the server was lost" + endStream(written));
    return response;
}

wire::Response RemoteConnection::call(wire::Request request)
{
    wire::Response response = send(std::move(request));
    // send returns an error answer unchanged, and only this wrapper turns it into an Error.
    if (response.has_error())
        throw Error(response.error().message());
    return response;
}

std::vector<std::string> RemoteConnection::providerNames()
{
    wire::Request r;
    r.mutable_provider_names();
    const auto response = call(r);
    return {response.provider_names().names().begin(), response.provider_names().names().end()};
}

wire::Packet RemoteConnection::fetch(const std::string &provider, int packetSize,
                                     const std::string *commandText,
                                     const std::vector<Value> &params)
{
    wire::Request r;
    auto *f = r.mutable_fetch();
    f->set_provider(provider);
    f->set_packet_size(packetSize);
    // The flag separates a null commandText, which leaves the text unset, from an empty string,
    // which is sent as an empty text.
    if (commandText) {
        f->set_has_command_text(true);
        f->set_command_text(*commandText);
    }
    for (const Value &v : params)
        wire::toWire(v, f->add_params());
    // The packet's rows are moved out of the answer rather than copied.
    return takePacket(call(r));
}

wire::Packet RemoteConnection::fetchMore(std::uint64_t cursor, int packetSize)
{
    wire::Request r;
    // A follow-up fetch carries only the cursor and size, not the provider or text.
    r.mutable_fetch()->set_cursor(cursor);
    r.mutable_fetch()->set_packet_size(packetSize);
    return takePacket(call(r));
}

ResultSet RemoteConnection::fetchAll(const std::string &provider, const std::string *commandText,
                                     int packetSize)
{
    return collect(fetch(provider, packetSize, commandText), packetSize);
}

ResultSet RemoteConnection::collect(const wire::Packet &first, int packetSize)
{
    ResultSet result;
    result.columns.assign(first.columns().begin(), first.columns().end());
    // A copy of first, because first is const and the loop reassigns the current packet.
    wire::Packet packet = first;
    for (;;) {
        for (auto &row :
             wire::RowCodec::decode(packet.rows(), packet.row_count(), int(result.columns.size())))
            result.rows.push_back(std::move(row));
        if (!packet.more())
            break;
        // For example, a packet with more set and cursor 7 leads to fetchMore(7, packetSize). This
        // repeats until a packet arrives with more cleared.
        packet = fetchMore(packet.cursor(), packetSize);
    }
    return result;
}

std::int64_t RemoteConnection::execute(const std::string &provider, const std::string &commandText,
                                       const std::vector<Value> &params)
{
    wire::Request r;
    r.mutable_execute()->set_provider(provider);
    r.mutable_execute()->set_command_text(commandText);
    for (const Value &v : params)
        wire::toWire(v, r.mutable_execute()->add_params());
    return call(r).executed().rows_affected();
}

wire::ApplyResult RemoteConnection::apply(const wire::Apply &delta)
{
    wire::Request r;
    *r.mutable_apply() = delta;
    return call(r).apply_result();
}

Value RemoteConnection::invoke(const std::string &method, const std::vector<Value> &args,
                               std::vector<Value> *outArgs)
{
    wire::Request r;
    r.mutable_call()->set_method(method);
    for (const Value &v : args)
        wire::toWire(v, r.mutable_call()->add_args());
    const auto response = call(r);
    // Out arguments are appended to whatever outArgs already holds, in the server's order.
    if (outArgs)
        for (const auto &v : response.call_result().out_args())
            outArgs->push_back(wire::fromWire(v));
    return wire::fromWire(response.call_result().value());
}

} // namespace ko::transport
