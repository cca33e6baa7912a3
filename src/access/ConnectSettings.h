#pragma once

#include <QByteArray>
#include <mysql.h>

class ClientApi;

// How a connection uses TLS. Each mode includes the ones before it:
// Preferred encrypts when the server offers it, Required refuses a server
// without TLS, VerifyCa also refuses a certificate not signed by the CA, and
// VerifyIdentity also one not made out to the host connected to.
enum class TlsMode { Off, Preferred, Required, VerifyCa, VerifyIdentity };

struct TlsSettings
{
    TlsMode mode = TlsMode::Off;
    QByteArray caFile;   // the CA certificate(s), PEM; empty in a verify mode: the system's CAs
    QByteArray certFile; // the client certificate, PEM (optional)
    QByteArray keyFile;  // its key, PEM (optional)
    bool operator==(const TlsSettings &) const = default;
};

// Everything needed to open a client handle, as plain bytes, so that a
// helper thread can open a second connection while the GUI thread keeps the
// component's own settings.
struct ConnectSettings
{
    QByteArray host;
    QByteArray user;
    QByteArray password;
    unsigned int port = 3306;
    unsigned long clientFlags = 0;
    unsigned int connectTimeout = 0; // seconds, 0: the library's default
    unsigned int readTimeout = 0;
    unsigned int writeTimeout = 0;
    TlsSettings tls;
};

// Applies the options every handle gets (ClientApi::prepare, the timeouts
// and TLS) to a handle from ClientApi::init.
void PrepareHandle(ClientApi &api, MYSQL *handle, const ConnectSettings &settings);
