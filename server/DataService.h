#pragma once

#include "kodata.grpc.pb.h"
#include "server/ClassRegistry.h"
#include "server/DataModule.h"
#include "server/ServerLog.h"
#include "server/ServerPaths.h"

#include <grpcpp/impl/service_type.h>
#include <grpcpp/support/byte_buffer.h>

#include <atomic>
#include <cstdint>

namespace ko::server {

/// The transport: one stream per client connection. The first request names the module class;
/// the module lives as long as the stream and serves its requests in order on this thread.
/// Requests arrive as bytes and are decoded here, so that one that cannot be decoded ends its
/// stream with an error status rather than looking like the client's own goodbye.
class DataService final : public grpc::Service
{
public:
    using Stream = grpc::ServerReaderWriter<grpc::ByteBuffer, grpc::ByteBuffer>;

    DataService(const ServerPaths &paths, ServerLog &log,
                int busyTimeoutMs = DataModule::DefaultBusyTimeoutMs);

    grpc::Status Session(grpc::ServerContext *context, Stream *stream);

    /// Modules alive right now (one per connected client).
    int liveModules() const { return m_liveModules.load(); }

private:
    /// Reads the next request; false at the end of the stream, `error` set when the bytes
    /// received are no request.
    bool readRequest(Stream &stream, wire::Request &request, grpc::Status &error) const;
    bool writeResponse(Stream &stream, const wire::Response &response) const;
    void report(std::uint64_t session, const std::string &what) const;

    const ServerPaths &m_paths;
    ServerLog &m_log;
    ClassRegistry m_registry;
    int m_busyTimeoutMs;
    std::atomic<int> m_liveModules{0};
    std::atomic<std::uint64_t> m_lastSession{0};
    std::atomic<std::int64_t> m_lastTrimMs{0};
};

} // namespace ko::server
