/*
 * Loads the PEM certificate chain and key once and turns them into gRPC server credentials, which
 * are insecure when neither file was given.
 */
#include "server/ServerTls.h"

#include "shared/Error.h"
#include "shared/tls/PemFiles.h"

namespace ko::server {

ServerTls::ServerTls(const std::string &certificateFile, const std::string &keyFile)
{
    if (certificateFile.empty() && keyFile.empty())
        return;
    // A single file on its own is an error rather than a silent fallback to plain TCP.
    if (certificateFile.empty() || keyFile.empty())
        throw Error("TLS needs both --tls-cert and --tls-key");
    m_certificates = PemFiles::readCertificates(certificateFile);
    m_key = PemFiles::readPrivateKey(keyFile);
    PemFiles::checkKeyPair(m_certificates, m_key, certificateFile, keyFile);
    m_warning = PemFiles::validityWarning(m_certificates, certificateFile);
}

std::shared_ptr<grpc::ServerCredentials> ServerTls::credentials() const
{
    if (!enabled())
        return grpc::InsecureServerCredentials();
    grpc::SslServerCredentialsOptions options;
    // gRPC's pair lists the private key first, then the certificate chain.
    options.pem_key_cert_pairs.push_back({m_key, m_certificates});
    return grpc::SslServerCredentials(options);
}

} // namespace ko::server
