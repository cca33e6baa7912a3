#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

// Where and as whom an SSH tunnel logs in. The secret is the password, or
// the passphrase of the key file when one is named.
struct SshSettings
{
    QString host; // empty: no tunnel
    quint16 port = 22;
    QString user;
    QString keyFile;
    QString secret;
    // The known-hosts file (OpenSSH's format) that holds the host keys the
    // user has accepted; it is the only one consulted.
    QString knownHostsFile;

    bool Enabled() const { return !host.isEmpty(); }
    bool operator==(const SshSettings &) const = default;
};

// A local TCP port forwarded through an SSH connection to one target host
// and port, as seen from the SSH server. Open logs in (checking the server's
// host key against the known-hosts file first), then listens on 127.0.0.1
// at a port of the system's choice; each connection accepted there gets a
// channel of its own. The forwarding runs on a thread of the tunnel's own,
// which alone uses the SSH session after Open.
//
// Open runs on the GUI thread; the network waits go through the statement
// runner, so the program keeps painting.
class SshTunnel
{
public:
    // Asked about a host key the known-hosts file does not hold: its SHA-256
    // fingerprint; true accepts it and stores it in the file.
    using HostKeyQuestion = std::function<bool(const QString &hostAndPort, const QString &fingerprint)>;

    SshTunnel();
    ~SshTunnel(); // closes
    SshTunnel(const SshTunnel &) = delete;
    SshTunnel &operator=(const SshTunnel &) = delete;

    // Raises EDatabaseError with the reason (no route, a host key that
    // changed or was declined, a refused login, a key file that cannot be
    // read). A key that differs from the stored one is never accepted.
    void Open(const SshSettings &settings, const QString &targetHost, quint16 targetPort,
              const HostKeyQuestion &askHostKey);
    bool IsOpen() const;
    // The local end: 127.0.0.1 and this port.
    quint16 LocalPort() const;
    // Stops forwarding, closes every channel and the SSH connection.
    void Close();
    // The settings and target the tunnel was opened with.
    const SshSettings &Settings() const { return m_settings; }
    const QString &TargetHost() const { return m_targetHost; }
    quint16 TargetPort() const { return m_targetPort; }

private:
    struct Forwarder;
    std::unique_ptr<Forwarder> m_forwarder;
    SshSettings m_settings;
    QString m_targetHost;
    quint16 m_targetPort = 0;
};
