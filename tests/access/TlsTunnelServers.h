#pragma once

// A MariaDB server with TLS and an OpenSSH server in front of it, for the
// tests of connections that must keep a profile's protection. The account
// RequireTls / RequireTlsPassword is refused by the server over a plain
// connection, so whatever logs in with it is encrypted.

#include "ExtraServers.h"
#include "access/TMySQLServer.h"

#include <QTemporaryDir>

namespace extra {

class TlsTunnelServers
{
public:
    static constexpr const char *RequireTls = "tlsonly";
    static constexpr const char *RequireTlsPassword = "tlsonly-pw";

    // Empty when ready, otherwise why not (a skip when sshd is missing).
    QString Start()
    {
        if (const QString missing = SshServer::Missing(); !missing.isEmpty())
            return missing;
        if (!m_dir.isValid() || !m_certs.Make(m_dir.path()) ||
            !m_mariadb.Start(m_dir.path(), {"--ssl-ca=" + m_certs.ca, "--ssl-cert=" + m_certs.serverCert,
                                            "--ssl-key=" + m_certs.serverKey}) ||
            !QDir().mkpath(m_dir.path() + "/ssh") || !m_sshd.Start(m_dir.path() + "/ssh"))
            return QStringLiteral("the servers could not be started");
        const QString sql = QStringLiteral("CREATE USER '%1'@'127.0.0.%' IDENTIFIED BY '%2' REQUIRE SSL;"
                                           "GRANT ALL PRIVILEGES ON *.* TO '%1'@'127.0.0.%';")
                                .arg(RequireTls, RequireTlsPassword);
        if (!runTool(findTool(QStringLiteral("mariadb")),
                     {"--no-defaults", "-uroot", "--socket=" + m_dir.path() + "/sock", "-e", sql},
                     m_dir.path()))
            return QStringLiteral("the account could not be made");
        m_ready = true;
        return QString();
    }
    bool Ready() const { return m_ready; }

    // A profile that reaches the TLS server only through the tunnel: the
    // host is named as the SSH server sees it ("localhost" is, to the client
    // library here, the local socket of a server that is not this one), the
    // account requires TLS and the mode requires it too.
    void Configure(TMySQLServer &s, const QString &knownHosts, TlsMode mode = TlsMode::Required)
    {
        s.SetHost(QStringLiteral("localhost"));
        s.SetPort(m_mariadb.Port());
        s.SetUserName(QString::fromLatin1(RequireTls));
        s.SetPassword(QString::fromLatin1(RequireTlsPassword));
        TlsSettings tls;
        tls.mode = mode;
        if (mode >= TlsMode::VerifyCa)
            tls.caFile = m_certs.ca.toLocal8Bit();
        s.SetTls(tls);
        SshSettings ssh;
        ssh.host = QStringLiteral("127.0.0.1");
        ssh.port = m_sshd.Port();
        ssh.user = SshServer::UserName();
        ssh.keyFile = m_sshd.UserKey();
        ssh.knownHostsFile = knownHosts;
        s.SetSsh(ssh);
        s.OnUnknownHostKey = [](const QString &, const QString &) { return true; };
    }

    // The TLS server's data directory: a mark no other server has.
    QString DataDir() const { return QDir(m_dir.path() + "/data").absolutePath(); }
    const Certificates &Certs() const { return m_certs; }
    quint16 MariaDbPort() const { return m_mariadb.Port(); }

private:
    QTemporaryDir m_dir;
    Certificates m_certs;
    MariaDbServer m_mariadb;
    SshServer m_sshd;
    bool m_ready = false;
};

} // namespace extra
