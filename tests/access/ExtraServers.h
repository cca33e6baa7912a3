#pragma once

// Servers that a test starts for itself on loopback, beside the shared test
// server: a MariaDB server with TLS (certificates made by openssl here) and an
// OpenSSH server with its own host key, configuration and authorized key.
// Each lives in a temporary folder and is stopped when the object goes.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace extra {

// Runs a tool to its end; fails the test with its output when it fails.
inline bool runTool(const QString &program, const QStringList &args, const QString &dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    // Temporary files in the tool's own folder: several servers are set up at
    // once when test executables run in parallel, and mariadb-install-db's
    // bootstrap tables in a shared /tmp collided.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), dir);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << args.join(' ').toStdString() << ": "
                      << p.readAll().toStdString();
        return false;
    }
    return true;
}

inline QString findTool(const QString &name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return path;
}

inline bool connectsTo(quint16 port, sockaddr_in *bound = nullptr)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    bool ok = false;
    if (bound) {
        socklen_t size = sizeof a;
        ok = ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
             ::getsockname(fd, reinterpret_cast<sockaddr *>(bound), &size) == 0;
    } else {
        ok = ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    }
    ::close(fd);
    return ok;
}

inline quint16 freePort()
{
    sockaddr_in bound{};
    connectsTo(0, &bound);
    return ntohs(bound.sin_port);
}

inline QString currentUser()
{
    const passwd *pw = getpwuid(getuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

// Waits until something accepts connections on 127.0.0.1:port (or the
// process ends); the server's own readiness, not a clock, ends the wait.
inline bool waitForPort(QProcess &process, quint16 port)
{
    for (int i = 0; i < 600; ++i) {
        if (process.state() == QProcess::NotRunning)
            return false;
        if (connectsTo(port))
            return true;
        QThread::msleep(50);
    }
    return false;
}

// A CA, a server certificate for 127.0.0.1 signed by it, and a second CA
// that signed nothing.
struct Certificates
{
    QString dir, ca, serverCert, serverKey, otherCa;

    bool Make(const QString &folder)
    {
        dir = folder;
        const QString openssl = findTool(QStringLiteral("openssl"));
        if (openssl.isEmpty()) {
            ADD_FAILURE() << "openssl is missing (scripts/install-deps installs it)";
            return false;
        }
        QFile ext(dir + "/server.ext");
        if (!ext.open(QIODevice::WriteOnly) || ext.write("subjectAltName=IP:127.0.0.1\n") <= 0)
            return false;
        ext.close();
        const QStringList subjCa{"-subj", "/CN=Quarzel test CA"};
        auto req = [&](const QStringList &args) { return runTool(openssl, args, dir); };
        const bool ok =
            req({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
                 "-days", "2", "-subj", "/CN=Quarzel test CA"}) &&
            req({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "other.key", "-out", "other.pem",
                 "-days", "2", "-subj", "/CN=Another CA"}) &&
            req({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
                 "-subj", "/CN=127.0.0.1"}) &&
            req({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                 "-out", "server.pem", "-days", "2", "-extfile", "server.ext"});
        ca = dir + "/ca.pem";
        serverCert = dir + "/server.pem";
        serverKey = dir + "/server.key";
        otherCa = dir + "/other.pem";
        return ok;
    }
};

// A MariaDB server of its own, listening on 127.0.0.1 and 127.0.0.2, with
// the account tls / tls-pw from 127.0.0.x.
class MariaDbServer
{
public:
    static constexpr const char *User = "tls";
    static constexpr const char *Password = "tls-pw";

    ~MariaDbServer() { Stop(); }

    // Stops the server as an outage would; Restart brings it back on the
    // same port with the same data.
    void Stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(30000))
                m_process.kill();
            m_process.waitForFinished();
        }
    }
    bool Restart()
    {
        Stop();
        m_process.start(m_program, m_arguments);
        return waitForPort(m_process, m_port);
    }

    // extraArgs: e.g. the --ssl-* options.
    bool Start(const QString &folder, const QStringList &extraArgs)
    {
        const QString install = findTool(QStringLiteral("mariadb-install-db"));
        const QString daemon = findTool(QStringLiteral("mariadbd"));
        const QString client = findTool(QStringLiteral("mariadb"));
        if (install.isEmpty() || daemon.isEmpty() || client.isEmpty()) {
            ADD_FAILURE() << "the MariaDB server is missing (scripts/install-deps installs it)";
            return false;
        }
        const QString data = folder + "/data";
        QDir().mkpath(data);
        const QString runAs = QStringLiteral("--user=") + currentUser();
        if (!runTool(install,
                     {"--no-defaults", "--datadir=" + data, runAs, "--auth-root-authentication-method=normal",
                      "--skip-test-db"},
                     folder))
            return false;
        m_port = freePort();
        m_socket = folder + "/sock";
        QStringList args{"--no-defaults",
                         "--datadir=" + data,
                         runAs,
                         "--socket=" + m_socket,
                         "--port=" + QString::number(m_port),
                         "--bind-address=127.0.0.1,127.0.0.2",
                         "--skip-log-bin",
                         "--innodb-buffer-pool-size=16M",
                         "--log-error=" + folder + "/error.log"};
        m_program = daemon;
        m_arguments = args + extraArgs;
        m_process.start(m_program, m_arguments);
        if (!waitForPort(m_process, m_port)) {
            QFile log(folder + "/error.log");
            log.open(QIODevice::ReadOnly);
            ADD_FAILURE() << "the MariaDB server did not come up: " << log.readAll().toStdString();
            return false;
        }
        const QString sql = QStringLiteral("CREATE USER '%1'@'127.0.0.%' IDENTIFIED BY '%2';"
                                           "GRANT ALL PRIVILEGES ON *.* TO '%1'@'127.0.0.%';")
                                .arg(User, Password);
        return runTool(client, {"--no-defaults", "-uroot", "--socket=" + m_socket, "-e", sql}, folder);
    }
    quint16 Port() const { return m_port; }
    // The server process, e.g. to freeze it with SIGSTOP.
    qint64 ProcessId() const { return m_process.processId(); }

private:
    QProcess m_process;
    QString m_program;
    QStringList m_arguments;
    quint16 m_port = 0;
    QString m_socket;
};

// An OpenSSH server on 127.0.0.1 with its own host key that lets the
// current user in with one key made here, and allows local forwarding.
class SshServer
{
public:
    ~SshServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(30000))
                m_process.kill();
            m_process.waitForFinished();
        }
    }
    // Empty when sshd can be started here, otherwise why not.
    static QString Missing()
    {
        if (findTool(QStringLiteral("sshd")).isEmpty() || findTool(QStringLiteral("ssh-keygen")).isEmpty())
            return QStringLiteral("OpenSSH's server (openssh-server) is not installed");
        return QString();
    }

    bool Start(const QString &folder)
    {
        m_dir = folder;
        const QString keygen = findTool(QStringLiteral("ssh-keygen"));
        if (!runTool(keygen, {"-q", "-t", "ed25519", "-N", "", "-f", "host_key"}, folder) ||
            !runTool(keygen, {"-q", "-t", "ed25519", "-N", "", "-C", "quarzel test", "-f", "user_key"},
                     folder) ||
            !runTool(keygen, {"-q", "-t", "ed25519", "-N", "", "-f", "stranger_key"}, folder) ||
            !QFile::copy(folder + "/user_key.pub", folder + "/authorized_keys"))
            return false;
        QFile::setPermissions(folder + "/authorized_keys", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // As root, sshd insists on its privilege separation folder, which the
        // system service would have made.
        if (getuid() == 0)
            QDir().mkpath(QStringLiteral("/run/sshd"));
        m_port = freePort();
        QFile config(folder + "/sshd_config");
        if (!config.open(QIODevice::WriteOnly))
            return false;
        config.write(QStringLiteral("Port %1\nListenAddress 127.0.0.1\nHostKey %2/host_key\n"
                                    "AuthorizedKeysFile %2/authorized_keys\nPidFile %2/sshd.pid\n"
                                    "UsePAM no\nStrictModes no\nPermitRootLogin prohibit-password\n"
                                    "PasswordAuthentication no\nKbdInteractiveAuthentication no\n"
                                    "AllowTcpForwarding local\n")
                         .arg(m_port)
                         .arg(folder)
                         .toUtf8());
        config.close();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(findTool(QStringLiteral("sshd")), {"-D", "-e", "-f", folder + "/sshd_config"});
        if (!waitForPort(m_process, m_port)) {
            ADD_FAILURE() << "sshd did not come up: " << m_process.readAll().toStdString();
            return false;
        }
        return true;
    }
    quint16 Port() const { return m_port; }
    QString UserKey() const { return m_dir + "/user_key"; }
    QString StrangerKey() const { return m_dir + "/stranger_key"; }
    QString HostKeyFile() const { return m_dir + "/host_key.pub"; }
    static QString UserName() { return currentUser(); }

private:
    QProcess m_process;
    QString m_dir;
    quint16 m_port = 0;
};

} // namespace extra
