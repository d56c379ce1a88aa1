#pragma once

#include <string>

namespace ko {

/// Reads and checks the PEM files that TLS is configured with, so that a wrong file is named
/// when the program starts instead of surfacing as a handshake that every client fails.
class PemFiles
{
public:
    /// The text of a file holding at least one certificate. Throws ko::Error naming the file
    /// when it cannot be read or holds no certificate.
    static std::string readCertificates(const std::string &file);
    /// The text of a file holding a private key (unencrypted: a server starts unattended).
    static std::string readPrivateKey(const std::string &file);
    /// Throws ko::Error when the key is not the one of the first certificate in `certificates`.
    static void checkKeyPair(const std::string &certificates, const std::string &privateKey,
                             const std::string &certificateFile, const std::string &keyFile);
    /// A warning when the first certificate is not valid now (expired or not yet valid), which
    /// every client would refuse; empty when it is valid.
    static std::string validityWarning(const std::string &certificates,
                                       const std::string &certificateFile);
};

} // namespace ko
