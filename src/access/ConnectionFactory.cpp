#include "access/ConnectionFactory.h"

#include "access/ClientApi.h"

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace ConnectionFactory {

namespace {

// The client capability a server's greeting sets when it speaks TLS.
constexpr quint32 ClientSsl = 0x0800;

struct Socket
{
    int fd = -1;
    ~Socket()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Connects to host:port within timeoutSeconds (0: no bound); every later
// read and write of the socket has the same bound.
int connectTo(const QByteArray &host, unsigned port, unsigned timeoutSeconds, QByteArray &detail)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const QByteArray service = QByteArray::number(port);
    if (const int rc = ::getaddrinfo(host.constData(), service.constData(), &hints, &found); rc != 0) {
        detail = QByteArray("unknown host ") + host + ": " + ::gai_strerror(rc);
        return -1;
    }
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, &::freeaddrinfo);
    for (addrinfo *a = found; a; a = a->ai_next) {
        Socket s;
        s.fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (s.fd < 0)
            continue;
        if (timeoutSeconds) {
            timeval tv{};
            tv.tv_sec = time_t(timeoutSeconds);
            ::setsockopt(s.fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            ::setsockopt(s.fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        }
        // A blocking connect with SO_SNDTIMEO set is bounded by it on Linux.
        if (::connect(s.fd, a->ai_addr, a->ai_addrlen) == 0) {
            const int fd = s.fd;
            s.fd = -1;
            return fd;
        }
        detail = QByteArray("cannot connect to ") + host + ":" + service + ": " + std::strerror(errno);
    }
    return -1;
}

bool readAll(int fd, char *into, size_t size)
{
    while (size > 0) {
        const ssize_t got = ::recv(fd, into, size, 0);
        if (got <= 0) {
            if (got < 0 && errno == EINTR)
                continue;
            return false;
        }
        into += got;
        size -= size_t(got);
    }
    return true;
}

bool writeAll(int fd, const char *from, size_t size)
{
    while (size > 0) {
        const ssize_t sent = ::send(fd, from, size, MSG_NOSIGNAL);
        if (sent <= 0) {
            if (sent < 0 && errno == EINTR)
                continue;
            return false;
        }
        from += sent;
        size -= size_t(sent);
    }
    return true;
}

// The capabilities of the server's greeting (the first packet), or a
// failure: an error packet (a host the server refuses) or no greeting.
bool readGreeting(int fd, quint32 &capabilities, QByteArray &detail)
{
    char header[4];
    if (!readAll(fd, header, 4)) {
        detail = "the server sent no greeting";
        return false;
    }
    const size_t length = quint8(header[0]) | quint8(header[1]) << 8 | quint8(header[2]) << 16;
    QByteArray payload(qsizetype(length), Qt::Uninitialized);
    if (length == 0 || !readAll(fd, payload.data(), length)) {
        detail = "the server sent no greeting";
        return false;
    }
    if (quint8(payload[0]) == 0xFF) { // an error packet: code, text
        detail = QByteArray::number(payload.size() >= 3 ? quint8(payload[1]) | quint8(payload[2]) << 8 : 0) +
                 " - " + payload.mid(3);
        return false;
    }
    // Protocol version, server version up to its NUL, 4 bytes connection id,
    // 8 bytes of the scramble, a filler byte, the low capability bytes.
    const qsizetype end = payload.indexOf('\0', 1);
    const qsizetype at = end + 1 + 4 + 8 + 1;
    if (quint8(payload[0]) != 10 || end < 0 || at + 2 > payload.size()) {
        detail = "the server's greeting cannot be read";
        return false;
    }
    capabilities = quint8(payload[at]) | quint8(payload[at + 1]) << 8;
    return true;
}

} // namespace

QByteArray ProbeCertificate(const ConnectSettings &s, Failure &failure, QByteArray &detail)
{
    failure = Failure::Connect;
    Socket sock;
    sock.fd = connectTo(s.host, s.port, s.connectTimeout, detail);
    if (sock.fd < 0)
        return {};
    quint32 capabilities = 0;
    if (!readGreeting(sock.fd, capabilities, detail))
        return {};
    if (!(capabilities & ClientSsl)) {
        failure = Failure::NoTls;
        return {};
    }
    // The request to switch to TLS (sequence 1): capabilities, the largest
    // packet, the character set and a zero filler; it carries no login.
    char request[4 + 32] = {32, 0, 0, 1};
    const quint32 flags =
        0x0001 /* long password */ | 0x0200 /* protocol 4.1 */ | ClientSsl | 0x8000 /* secure connection */;
    for (int i = 0; i < 4; ++i)
        request[4 + i] = char((flags >> (8 * i)) & 0xFF);
    request[4 + 4 + 3] = 1; // 16 MB
    request[4 + 8] = 45;    // utf8mb4_general_ci
    failure = Failure::TlsProbe;
    if (!writeAll(sock.fd, request, sizeof request)) {
        detail = "the server closed the connection";
        return {};
    }
    std::unique_ptr<SSL_CTX, decltype(&::SSL_CTX_free)> context(SSL_CTX_new(TLS_client_method()),
                                                                &::SSL_CTX_free);
    if (!context) {
        detail = "no TLS context";
        return {};
    }
    // Only the certificate is wanted here; whether it is to be trusted is the
    // library's check in the connect that follows.
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_NONE, nullptr);
    std::unique_ptr<SSL, decltype(&::SSL_free)> ssl(SSL_new(context.get()), &::SSL_free);
    if (!ssl || SSL_set_fd(ssl.get(), sock.fd) != 1 || SSL_connect(ssl.get()) != 1) {
        detail = "the TLS handshake failed";
        return {};
    }
    std::unique_ptr<X509, decltype(&::X509_free)> cert(SSL_get1_peer_certificate(ssl.get()), &::X509_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestSize = 0;
    if (!cert || X509_digest(cert.get(), EVP_sha1(), digest, &digestSize) != 1) {
        detail = "the server shows no certificate";
        return {};
    }
    SSL_shutdown(ssl.get());
    failure = Failure::None;
    return QByteArray(reinterpret_cast<const char *>(digest), int(digestSize)).toHex();
}

Result Open(ClientApi &api, const ConnectSettings &s, const std::function<void(MYSQL *)> &beforeConnect)
{
    Result r;
    MYSQL *h = api.init();
    if (!h) {
        r.failure = Failure::NoHandle;
        return r;
    }
    PrepareHandle(api, h, s);
    // "localhost" is the server's local socket, where nobody strips TLS on
    // the way; every network connection that requires TLS is probed first.
    // Verifying the host name makes the library refuse a server without TLS
    // before the login by itself.
    const bool probe = s.tls.mode == TlsMode::Required || s.tls.mode == TlsMode::VerifyCa;
    if (probe && s.host != "localhost") {
        const QByteArray fingerprint = ProbeCertificate(s, r.failure, r.detail);
        if (fingerprint.isEmpty()) {
            api.close(h);
            return r;
        }
        api.pinCertificate(h, fingerprint);
    }
    if (beforeConnect)
        beforeConnect(h);
    api.setReconnect(h);
    if (!api.realConnect(h, s.host.constData(), s.user.constData(), s.password.constData(), nullptr, s.port,
                         nullptr, s.clientFlags)) {
        r.failure = Failure::Connect;
        r.detail = QByteArray::number(api.errNo(h)) + " - " + api.error(h);
        api.close(h);
        return r;
    }
    const char *cipher = api.sslCipher(h);
    if (s.tls.mode >= TlsMode::Required && (!cipher || !*cipher)) {
        // Whatever the library did, a connection that must be encrypted is
        // not used in the clear.
        api.close(h);
        r.failure = Failure::NoTls;
        return r;
    }
    r.handle = h;
    return r;
}

} // namespace ConnectionFactory
