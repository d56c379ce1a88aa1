/*
 * Diagnoses a failed connection in two steps. It first opens a plain TCP socket within the
 * deadline, trying each resolved address in turn. It then attempts a TLS handshake with
 * verification deferred, so the handshake completes whatever the certificate, and reads the
 * verdict afterwards. The answer moves from NoAnswer to Plain to Tls as each step succeeds. Socket
 * owns the descriptor, and the SSL objects are freed before it closes.
 */
#include "transport/TlsProbe.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

namespace ko::transport {

namespace {

using Clock = std::chrono::steady_clock;

// Owns one descriptor, with -1 meaning none. A move leaves the source at -1, so only one owner
// ever closes it.
class Socket
{
public:
    explicit Socket(int fd = -1)
        : m_fd(fd)
    {}
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    Socket(Socket &&other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {}
    int fd() const { return m_fd; }

private:
    int m_fd;
};

int millisecondsLeft(Clock::time_point deadline)
{
    const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Clamped at 0 because a negative timeout would make poll wait without limit.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

bool connectWithin(int fd, const addrinfo &address, Clock::time_point deadline)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    // A non-blocking connect lets poll bound the wait. EINPROGRESS means the connect is pending,
    // poll returning 1 means the socket became writable, and SO_ERROR says whether the connect
    // actually succeeded.
    if (::connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
        if (errno != EINPROGRESS)
            return false;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, millisecondsLeft(deadline)) != 1)
            return false;
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return false;
    }
    // The handshake below runs blocking, bounded by the time that is left.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // At least 1 ms, because a zero timeval disables the socket timeouts. For example, 2500 ms
    // left gives {2 s, 500000 µs}.
    const int ms = std::max(millisecondsLeft(deadline), 1);
    const timeval limit{ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    return true;
}

Socket connectTo(const std::string &host, int port, Clock::time_point deadline)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    // A name that cannot be resolved gives an empty Socket, and therefore NoAnswer.
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return Socket();
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);
    for (const addrinfo *a = found; a != nullptr; a = a->ai_next) {
        // Addresses are tried in resolver order and the first to connect is returned. A failed
        // socket is closed when it goes out of scope.
        Socket socket(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol));
        if (socket.fd() >= 0 && connectWithin(socket.fd(), *a, deadline))
            return socket;
    }
    return Socket();
}

bool isIpAddress(const std::string &host)
{
    // Sized for IPv6, which is also large enough for IPv4.
    unsigned char buffer[sizeof(in6_addr)];
    return ::inet_pton(AF_INET, host.c_str(), buffer) == 1
           || ::inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

struct SslCtxFree
{
    void operator()(SSL_CTX *c) const { SSL_CTX_free(c); }
};
struct SslFree
{
    void operator()(SSL *s) const { SSL_free(s); }
};

// The certificates the channel trusts.
bool loadTrust(SSL_CTX &context, const TlsSettings &tls)
{
    if (tls.trustFile.empty())
        return SSL_CTX_set_default_verify_paths(&context) == 1;
    return SSL_CTX_load_verify_locations(&context, tls.trustFile.c_str(), nullptr) == 1;
}

// The name the channel expects, and the protocol it asks for.
void prepareChecks(SSL &ssl, const std::string &name)
{
    X509_VERIFY_PARAM *param = SSL_get0_param(&ssl);
    // An IP address is matched against the certificate's IP entries. A name gets a host check and
    // SNI, which is not sent for addresses.
    if (isIpAddress(name))
        X509_VERIFY_PARAM_set1_ip_asc(param, name.c_str());
    else {
        X509_VERIFY_PARAM_set1_host(param, name.c_str(), 0);
        SSL_set_tlsext_host_name(&ssl, name.c_str());
    }
    // ALPN wire format is a length byte followed by the protocol name, offering HTTP/2 as gRPC
    // does.
    static const unsigned char http2[] = {2, 'h', '2'};
    SSL_set_alpn_protos(&ssl, http2, sizeof http2);
}

} // namespace

TlsProbe::Result TlsProbe::probe(const std::string &host, int port, const TlsSettings &tls,
                                 std::chrono::milliseconds timeout)
{
    Result result;
    // One deadline covers both the TCP connect and the handshake.
    const Socket socket = connectTo(host, port, Clock::now() + timeout);
    if (socket.fd() < 0)
        return result;
    // From here on a failure still reports Plain, including a context or session that cannot be
    // created or a handshake that does not complete.
    result.answer = Answer::Plain;
    const std::unique_ptr<SSL_CTX, SslCtxFree> context(SSL_CTX_new(TLS_client_method()));
    if (!context)
        return result;
    const bool trustLoaded = loadTrust(*context, tls);
    const std::unique_ptr<SSL, SslFree> ssl(SSL_new(context.get()));
    if (!ssl)
        return result;
    // The handshake runs to its end whatever the certificate; the checks are read after it.
    SSL_set_verify(ssl.get(), SSL_VERIFY_NONE, nullptr);
    const std::string name = tls.serverName.empty() ? host : tls.serverName;
    prepareChecks(*ssl, name);
    SSL_set_fd(ssl.get(), socket.fd());
    if (SSL_connect(ssl.get()) != 1)
        return result;
    result.answer = Answer::Tls;
    // The verdict is recorded even under SSL_VERIFY_NONE. Trust also requires that the trusted
    // certificates loaded.
    const long verdict = SSL_get_verify_result(ssl.get());
    result.trusted = trustLoaded && verdict == X509_V_OK;
    // A trust loading failure is reported first, then a name or address mismatch, then OpenSSL's
    // text for any other verdict.
    if (!trustLoaded)
        result.refusal = "the trusted certificates cannot be loaded";
    else if (verdict == X509_V_ERR_HOSTNAME_MISMATCH || verdict == X509_V_ERR_IP_ADDRESS_MISMATCH)
        result.refusal = "it is not made out to " + name;
    else if (verdict != X509_V_OK)
        result.refusal = X509_verify_cert_error_string(verdict);
    // Sends close_notify. The locals are then destroyed in reverse order, so ssl and context are
    // freed before the socket closes its descriptor.
    SSL_shutdown(ssl.get());
    return result;
}

} // namespace ko::transport
