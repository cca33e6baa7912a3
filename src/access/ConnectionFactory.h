#pragma once

#include "access/ConnectSettings.h"

#include <QByteArray>
#include <functional>

class ClientApi;

// Opens every client handle of the program: the main connection's, and each
// one beside it (record sets of their own, row streams, import, the cancel's
// KILL QUERY, the query builder), always from one ConnectSettings taken from
// the main connection (TMySQLServer::Settings): host and port (the SSH
// tunnel's local end when there is one), login, client flags (compression),
// timeouts, character set, TLS.
//
// Thread-safe: the blocking work runs on whatever thread calls it (the
// statement runner's worker, the KILL thread); it touches no Qt object and
// no text of the language file.
namespace ConnectionFactory {

// Why Open failed.
enum class Failure {
    None,
    NoHandle, // the client library could not make a handle
    NoTls,    // the mode requires TLS and the server offers none; nothing was sent
    TlsProbe, // the TLS handshake of the certificate probe failed; nothing was sent
    Connect   // the library's connect failed (detail: "number - text")
};

struct Result
{
    MYSQL *handle = nullptr; // connected, or null
    Failure failure = Failure::None;
    QByteArray detail; // the library's or the probe's reason
};

// Opens and connects a handle with settings; beforeConnect sets options of
// the handle's own after the usual ones. A mode that requires TLS never lets
// a login byte out in the clear: before the library connects, a probe reads
// the server's greeting and refuses a server that offers no TLS; otherwise it
// takes the certificate's fingerprint in a TLS handshake of its own, and the
// library's connect is pinned to it, so the library too refuses, before the
// login, a server that offers no TLS or another certificate then. A
// connection that ends up unencrypted anyway is closed and refused.
Result Open(ClientApi &api, const ConnectSettings &settings,
            const std::function<void(MYSQL *)> &beforeConnect = {});

// The probe alone: the SHA-1 fingerprint of the server's certificate as 40
// hex digits, or empty with failure set (NoTls, TlsProbe, Connect).
QByteArray ProbeCertificate(const ConnectSettings &settings, Failure &failure, QByteArray &detail);

} // namespace ConnectionFactory
