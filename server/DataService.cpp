#include "server/DataService.h"

#include "server/AccountCompactor.h"
#include "server/Dms.h"
#include "server/DmsBb.h"

#include <grpcpp/impl/codegen/proto_utils.h>
#include <grpcpp/impl/rpc_method.h>
#include <grpcpp/impl/rpc_service_method.h>
#include <grpcpp/support/method_handler.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <system_error>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace ko::server {

namespace {

/// The one method of the service, as the clients' stubs name it.
constexpr const char *SessionMethod = "/ko.wire.DataService/Session";

wire::Response errorResponse(std::uint64_t id, const std::string &message)
{
    wire::Response r;
    r.set_id(id);
    r.mutable_error()->set_message(message);
    return r;
}

/// Gives memory freed by ended sessions back to the system. The allocator keeps what a
/// session's thread freed in that thread's arena, so after a busy hour the server would go on
/// holding its peak; trimming after a session has gone returns it. At most once a second,
/// except when the last session ends.
class TrimWhenSessionEnds
{
public:
    explicit TrimWhenSessionEnds(const std::atomic<int> &live, std::atomic<std::int64_t> &last)
        : m_live(live)
        , m_last(last)
    {}
    ~TrimWhenSessionEnds()
    {
#ifdef __GLIBC__
        const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count();
        std::int64_t last = m_last.load();
        if ((now - last >= 1000 || m_live.load() == 0) && m_last.compare_exchange_strong(last, now))
            malloc_trim(0);
#endif
    }

private:
    const std::atomic<int> &m_live;
    std::atomic<std::int64_t> &m_last;
};

/// Counts a module for as long as it lives.
struct LiveCount
{
    explicit LiveCount(std::atomic<int> &n)
        : count(n)
    {
        ++count;
    }
    ~LiveCount() { --count; }
    std::atomic<int> &count;
};

} // namespace

DataService::DataService(const ServerPaths &paths, ServerLog &log, int busyTimeoutMs)
    : m_paths(paths)
    , m_log(log)
    , m_registry(paths.classRegistry())
    , m_busyTimeoutMs(busyTimeoutMs)
{
    AddMethod(new grpc::internal::RpcServiceMethod(
            SessionMethod, grpc::internal::RpcMethod::BIDI_STREAMING,
            new grpc::internal::BidiStreamingHandler<DataService, grpc::ByteBuffer,
                                                     grpc::ByteBuffer>(
                    [](DataService *service, grpc::ServerContext *context, Stream *stream) {
                        return service->Session(context, stream);
                    },
                    this)));
    // A compaction interrupted by a crash is finished before any client can open the file.
    for (const std::string &line : AccountCompactor::recoverAll(paths.dataFolder()))
        m_log.append(line);
}

void DataService::report(std::uint64_t session, const std::string &what) const
{
    m_log.append("Session " + std::to_string(session) + ": " + what);
}

bool DataService::readRequest(Stream &stream, wire::Request &request, grpc::Status &error) const
{
    grpc::ByteBuffer bytes;
    if (!stream.Read(&bytes))
        return false;
    const grpc::Status decoded
            = grpc::SerializationTraits<wire::Request>::Deserialize(&bytes, &request);
    if (decoded.ok())
        return true;
    error = grpc::Status(grpc::StatusCode::INVALID_ARGUMENT,
                         "The request cannot be decoded: " + decoded.error_message());
    return false;
}

bool DataService::writeResponse(Stream &stream, const wire::Response &response) const
{
    grpc::ByteBuffer bytes;
    bool own = false;
    if (!grpc::SerializationTraits<wire::Response>::Serialize(response, &bytes, &own).ok())
        return false;
    return stream.Write(bytes);
}

grpc::Status DataService::Session(grpc::ServerContext *context, Stream *stream)
{
    const std::uint64_t session = ++m_lastSession;
    // Declared before the module: it runs once the module is gone.
    const TrimWhenSessionEnds trim(m_liveModules, m_lastTrimMs);
    std::unique_ptr<DataModule> module;
    wire::Request request;
    grpc::Status undecodable;
    const auto endOfStream = [&]() {
        if (!undecodable.ok()) {
            report(session, "ended: " + undecodable.error_message());
            return undecodable;
        }
        if (context->IsCancelled())
            report(session, "connection lost");
        return grpc::Status::OK;
    };
    // A stream without a module class in its first request gets an error per request until it
    // names one: the client learns what went wrong, the server carries on.
    while (!module) {
        if (!readRequest(*stream, request, undecodable))
            return endOfStream();
        std::string refusal;
        std::optional<ModuleClassInfo> cls;
        if (!request.has_open())
            refusal = "Open a module first: name its ProgID or class GUID";
        else if (!(cls = m_registry.resolve(request.open().class_name())))
            refusal = "Class not registered for socket clients: " + request.open().class_name();
        if (!refusal.empty()) {
            report(session, "refused: " + refusal);
            if (!writeResponse(*stream, errorResponse(request.id(), refusal)))
                return endOfStream();
            continue;
        }
        if (cls->kind == schema::ModuleKind::Datas)
            module = std::make_unique<Dms>(m_paths, m_log, m_busyTimeoutMs);
        else
            module = std::make_unique<DmsBb>(m_paths, m_log, m_busyTimeoutMs);
        wire::Response opened;
        opened.set_id(request.id());
        opened.mutable_opened()->set_class_guid(cls->classGuid);
        if (!writeResponse(*stream, opened))
            return endOfStream();
    }
    LiveCount live(m_liveModules);
    while (!context->IsCancelled() && readRequest(*stream, request, undecodable)) {
        const wire::Response response = module->handle(request);
        // "Not a query" only tells the client to run the text as a statement instead.
        if (response.has_error() && !response.error().not_a_query())
            report(session, "error: " + response.error().message());
        // The next packet of a cursor is read while this answer travels and the client reads
        // it; the module is left alone until the reading is done.
        std::future<void> ahead;
        if (module->hasWorkAhead()) {
            try {
                ahead = std::async(std::launch::async, [&module] { module->prepareAhead(); });
            } catch (const std::system_error &) {
                // No thread to spare: the rows are read once the answer is written.
            }
        }
        const bool written = writeResponse(*stream, response);
        if (ahead.valid())
            ahead.wait();
        else
            module->prepareAhead();
        if (!written) {
            report(session, "connection lost before an answer could be sent");
            return grpc::Status::OK;
        }
    }
    return endOfStream(); // the module goes with the stream
}

} // namespace ko::server
