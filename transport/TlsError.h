#pragma once

#include "shared/Error.h"

namespace ko::transport {

/// A connection that failed because client and server do not agree on TLS, or because the
/// client does not trust the server's certificate: retrying the same settings cannot help.
class TlsError : public ConnectionError
{
public:
    enum class Reason {
        TrustFileUnusable, ///< the client's trusted-certificate file cannot be read or holds none
        ServerRequiresTls, ///< a plain client at a server that accepts only TLS
        ServerWithoutTls,  ///< a TLS client at a server that speaks plain TCP only
        CertificateRefused ///< the server's certificate is not trusted or names another host
    };

    TlsError(Reason reason, const std::string &message)
        : ConnectionError(message)
        , m_reason(reason)
    {}

    Reason reason() const { return m_reason; }

private:
    Reason m_reason;
};

} // namespace ko::transport
