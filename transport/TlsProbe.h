#pragma once

#include "transport/TlsSettings.h"

#include <chrono>
#include <string>

namespace ko::transport {

/// Finds out why a connection failed: whether anything answers at the address, whether it
/// speaks TLS, and whether its certificate would be trusted. Runs only after a failure, so
/// that the user is told what to change instead of "cannot connect".
class TlsProbe
{
public:
    enum class Answer {
        NoAnswer, ///< nothing accepts connections there
        Plain,    ///< it accepts connections but does not complete a TLS handshake
        Tls       ///< it completes a TLS handshake
    };

    struct Result
    {
        Answer answer = Answer::NoAnswer;
        bool trusted = false; ///< for Tls: the certificate passes the client's checks
        std::string refusal;  ///< for Tls and not trusted: why the certificate is refused
    };

    static Result probe(const std::string &host, int port, const TlsSettings &tls,
                        std::chrono::milliseconds timeout);
};

} // namespace ko::transport
