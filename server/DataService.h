#pragma once

#include "kodata.grpc.pb.h"
#include "server/ClassRegistry.h"
#include "server/ServerLog.h"
#include "server/ServerPaths.h"

#include <atomic>

namespace ko::server {

/// The transport: one stream per client connection. The first request names the module class;
/// the module lives as long as the stream and serves its requests in order on this thread.
class DataService final : public wire::DataService::Service
{
public:
    DataService(const ServerPaths &paths, ServerLog &log);

    grpc::Status Session(grpc::ServerContext *context,
                         grpc::ServerReaderWriter<wire::Response, wire::Request> *stream) override;

    /// Modules alive right now (one per connected client).
    int liveModules() const { return m_liveModules.load(); }

private:
    const ServerPaths &m_paths;
    ServerLog &m_log;
    ClassRegistry m_registry;
    std::atomic<int> m_liveModules{0};
};

} // namespace ko::server
