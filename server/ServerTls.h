#pragma once

#include <grpcpp/security/server_credentials.h>

#include <memory>
#include <string>

namespace ko::server {

/// What the server listens with: plain TCP, or TLS with the certificate and key it was given.
class ServerTls
{
public:
    /// Reads and checks the pair when both are given; throws ko::Error naming the file at fault.
    /// Neither given means plain TCP; only one of them given is refused.
    ServerTls(const std::string &certificateFile, const std::string &keyFile);

    bool enabled() const { return !m_certificates.empty(); }
    std::shared_ptr<grpc::ServerCredentials> credentials() const;
    /// A warning for the log (a certificate that clients will refuse), or empty.
    const std::string &warning() const { return m_warning; }

private:
    std::string m_certificates;
    std::string m_key;
    std::string m_warning;
};

} // namespace ko::server
