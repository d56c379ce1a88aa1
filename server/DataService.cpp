#include "server/DataService.h"

#include "server/AccountCompactor.h"
#include "server/Dms.h"
#include "server/DmsBb.h"

#include <memory>

namespace ko::server {

namespace {

wire::Response errorResponse(std::uint64_t id, const std::string &message)
{
    wire::Response r;
    r.set_id(id);
    r.mutable_error()->set_message(message);
    return r;
}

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

DataService::DataService(const ServerPaths &paths, ServerLog &log)
    : m_paths(paths)
    , m_log(log)
    , m_registry(paths.classRegistry())
{
    // A compaction interrupted by a crash is finished before any client can open the file.
    for (const std::string &line : AccountCompactor::recoverAll(paths.dataFolder()))
        m_log.append(line);
}

grpc::Status DataService::Session(grpc::ServerContext *context,
                                  grpc::ServerReaderWriter<wire::Response, wire::Request> *stream)
{
    std::unique_ptr<DataModule> module;
    wire::Request request;
    // A stream without a module class in its first request gets an error per request until it
    // names one: the client learns what went wrong, the server carries on.
    while (!module) {
        if (!stream->Read(&request))
            return grpc::Status::OK;
        if (!request.has_open()) {
            stream->Write(errorResponse(request.id(),
                                        "Open a module first: name its ProgID or class GUID"));
            continue;
        }
        const auto cls = m_registry.resolve(request.open().class_name());
        if (!cls) {
            stream->Write(errorResponse(request.id(), "Class not registered for socket clients: "
                                                              + request.open().class_name()));
            continue;
        }
        if (cls->kind == schema::ModuleKind::Datas)
            module = std::make_unique<Dms>(m_paths, m_log);
        else
            module = std::make_unique<DmsBb>(m_paths, m_log);
        wire::Response opened;
        opened.set_id(request.id());
        opened.mutable_opened()->set_class_guid(cls->classGuid);
        stream->Write(opened);
    }
    LiveCount live(m_liveModules);
    while (!context->IsCancelled() && stream->Read(&request)) {
        if (!stream->Write(module->handle(request)))
            break;
        module->prepareAhead(); // while the client reads the answer
    }
    return grpc::Status::OK; // the module goes with the stream
}

} // namespace ko::server
