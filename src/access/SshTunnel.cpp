/*
 * Forwards a local loopback TCP port through an SSH connection made with libssh. Open sets up the
 * session, connects and logs in through runBlocking, checks the server's host key against the
 * single known-hosts file, then has the Forwarder bind a listening socket and start its thread.
 * From then on only that thread's run loop uses the session: it polls a wake pipe, the listening
 * socket and each accepted socket, opens one forwarding channel per accepted connection and copies
 * bytes both ways. Close destroys the Forwarder, whose destructor wakes and joins the thread
 * before freeing links, sockets and session.
 */
#include "access/SshTunnel.h"

#include "access/StatementRunner.h"
#include "core/LayerTexts.h"
#include "dataset/DatabaseError.h"

#include <QDir>
#include <QFileInfo>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <libssh/libssh.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The texts of the tunnel, in the interface language where the language
// file has them.
enum Text {
    // Each number is the id a text is looked up under; the trailing comments give what fills its
    // placeholders, in order.
    ConnectFailed = 9450,   // host:port, reason
    KeyChanged = 9451,      // host:port, fingerprint, known-hosts file
    KeyDeclined = 9453,     // host:port
    KeyFileUnusable = 9454, // file
    LoginRefused = 9455     // host:port, user, reason
};

// Never returns, so a case of the host-key switch in Open that calls it cannot fall through into
// the next case.
[[noreturn]] void fail(Text id, const char *english, const QStringList &args)
{
    throw EDatabaseError(LayerTexts::TextOr(id, english, args));
}

// The library's last error text for the session, shown as the reason in messages.
QString sshError(ssh_session s)
{
    return QString::fromUtf8(ssh_get_error(s));
}

// Runs the network wait off the GUI thread, the program painting meanwhile.
void runBlocking(const std::function<void()> &call)
{
    // No handle and no cancel target are given. From the GUI thread the call runs on the statement
    // runner's worker thread while this thread waits in a local loop; elsewhere it runs right
    // here. An exception thrown inside reaches the caller.
    StatementRunner::Run(nullptr, call, nullptr);
}

bool sendAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL makes a send to a socket the client has closed fail with an error instead
        // of raising SIGPIPE; a partial send advances and the loop sends the rest, and an
        // interrupted send is retried.
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += sent;
        size -= size_t(sent);
    }
    return true;
}

QString fingerprintOf(ssh_session session)
{
    ssh_key key = nullptr;
    // Without a server key the fingerprint is empty, and messages then show it empty.
    if (ssh_get_server_publickey(session, &key) != SSH_OK)
        return QString();
    unsigned char *hash = nullptr;
    size_t length = 0;
    QString text;
    // The raw SHA-256 hash is turned into the library's printable form; both buffers are released
    // here, and the key below whether hashing worked or not.
    if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) == 0) {
        char *readable = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length);
        text = QString::fromUtf8(readable);
        ssh_string_free_char(readable);
        ssh_clean_pubkey_hash(&hash);
    }
    ssh_key_free(key);
    return text;
}

} // namespace

// The SSH session, the listening socket and the thread that pumps bytes
// between accepted sockets and their channels.
struct SshTunnel::Forwarder
{
    // One accepted client socket and the channel that carries it; closeLink always releases the
    // two together.
    struct Link
    {
        int fd;
        ssh_channel channel;
    };

    ssh_session session = nullptr;
    int listenFd = -1;
    // Created by listen; the destructor writes a byte to wake[1], and run stops at any event on
    // wake[0].
    int wake[2] = {-1, -1};
    // Set by listen from the port the system chose; also passed as the originating port when a
    // channel is opened.
    quint16 localPort = 0;
    // Kept as UTF-8 bytes so the pointer handed to ssh_channel_open_forward stays valid for the
    // Forwarder's life.
    QByteArray targetHost;
    int targetPort = 0;
    std::thread thread;
    std::vector<Link> links;

    ~Forwarder()
    {
        // The thread exists only when Open got to its end; after an earlier failure the destructor
        // just frees what was made.
        if (thread.joinable()) {
            const char stop = 0;
            [[maybe_unused]] const ssize_t ignored = ::write(wake[1], &stop, 1);
            // Joined before any link is closed, so the thread no longer touches links or the
            // session while they are released.
            thread.join();
        }
        for (const Link &link : links)
            closeLink(link);
        for (int fd : {listenFd, wake[0], wake[1]})
            if (fd >= 0)
                ::close(fd);
        // The session goes last, after every channel opened on it.
        if (session) {
            ssh_disconnect(session);
            ssh_free(session);
        }
    }

    static void closeLink(const Link &link)
    {
        ::close(link.fd);
        ssh_channel_close(link.channel);
        ssh_channel_free(link.channel);
    }

    void listen(const QString &where)
    {
        listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, which getsockname reads back; binding to
        // loopback keeps the port reachable only from this machine.
        address.sin_port = 0;
        socklen_t size = sizeof address;
        // Whichever step fails, its errno is the reason in the message; descriptors already made
        // are closed by the destructor.
        if (listenFd < 0 || ::bind(listenFd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            ::listen(listenFd, 16) != 0 ||
            ::getsockname(listenFd, reinterpret_cast<sockaddr *>(&address), &size) != 0 || ::pipe(wake) != 0)
            fail(ConnectFailed, "The SSH connection to %s failed: %s",
                 {where, QString::fromLocal8Bit(strerror(errno))});
        localPort = ntohs(address.sin_port);
    }

    void accept()
    {
        // A failed accept is ignored and the loop carries on.
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        ssh_channel channel = ssh_channel_new(session);
        if (!channel || ssh_channel_open_forward(channel, targetHost.constData(), targetPort, "127.0.0.1",
                                                 localPort) != SSH_OK) {
            // The client sees the connection closed: the server's refusal
            // (no route from the SSH server, forwarding not allowed).
            if (channel)
                ssh_channel_free(channel);
            ::close(fd);
            return;
        }
        links.push_back({fd, channel});
    }

    // Moves what waits in either direction; false when the link is over.
    bool pump(const Link &link, short events, std::vector<char> &buffer)
    {
        // POLLHUP and POLLERR also lead to recv, whose 0 or negative result ends the link, as does
        // a partial channel write.
        if (events & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t got = ::recv(link.fd, buffer.data(), buffer.size(), 0);
            if (got <= 0 || ssh_channel_write(link.channel, buffer.data(), uint32_t(got)) != got)
                return false;
        }
        // Drains the channel on every pass, so data the library already holds is delivered even
        // without an event on any socket.
        for (;;) {
            const int got =
                ssh_channel_read_nonblocking(link.channel, buffer.data(), uint32_t(buffer.size()), 0);
            // Besides a count it gives SSH_AGAIN (nothing yet), SSH_EOF (the
            // far end is done; documented as 0, but it is what the library
            // returns) and SSH_ERROR: no negative value is ever a length.
            if (got == 0 || got == SSH_AGAIN)
                break;
            if (got < 0)
                return false;
            // A client that can no longer take data ends the link.
            if (!sendAll(link.fd, buffer.data(), size_t(got)))
                return false;
        }
        // The far end's EOF ends the link only after everything it sent has been passed on above.
        return !ssh_channel_is_eof(link.channel);
    }

    void run()
    {
        // One buffer serves every link; each pump passes on what it read before the next starts.
        std::vector<char> buffer(64 * 1024);
        std::vector<pollfd> fds;
        for (;;) {
            // Rebuilt each pass because links change: entry 0 is the wake pipe, 1 the listening
            // socket, then the session socket when there are links, and from first one entry per
            // link in the order of links.
            fds.clear();
            fds.push_back({wake[0], POLLIN, 0});
            fds.push_back({listenFd, POLLIN, 0});
            // The session's socket only while channels can take its data.
            if (!links.empty())
                fds.push_back({ssh_get_fd(session), POLLIN, 0});
            const size_t first = fds.size();
            for (const Link &link : links)
                fds.push_back({link.fd, POLLIN, 0});
            // The library may hold data it has already read from the socket:
            // with open channels the loop looks again after a short while.
            const int ready = ::poll(fds.data(), fds.size(), links.empty() ? -1 : 20);
            // On EINTR the revents stay 0 as built, so the pass only drains channels.
            if (ready < 0 && errno != EINTR)
                break;
            if (fds[0].revents)
                break;
            std::vector<Link> alive;
            // Link i matches fds[first + i]; links are replaced only after all were pumped, and
            // accept appends after that, so a new link is polled from the next pass on.
            for (size_t i = 0; i < links.size(); ++i) {
                if (pump(links[i], fds[first + i].revents, buffer))
                    alive.push_back(links[i]);
                else
                    closeLink(links[i]);
            }
            links.swap(alive);
            if (fds[1].revents & POLLIN)
                accept();
            if (!ssh_is_connected(session)) {
                // The SSH connection is gone: new connections are refused at
                // once instead of waiting for a timeout.
                for (const Link &link : links)
                    closeLink(link);
                links.clear();
                ::close(listenFd);
                listenFd = -1;
                break;
            }
        }
    }
};

SshTunnel::SshTunnel() = default;

SshTunnel::~SshTunnel()
{
    Close();
}

bool SshTunnel::IsOpen() const
{
    return m_forwarder != nullptr;
}

quint16 SshTunnel::LocalPort() const
{
    // 0 when no tunnel is open.
    return m_forwarder ? m_forwarder->localPort : 0;
}

void SshTunnel::Close()
{
    // Destroying the Forwarder stops and joins its thread and frees channels and session; with no
    // tunnel nothing happens, and the stored settings and target stay.
    m_forwarder.reset();
}

void SshTunnel::Open(const SshSettings &settings, const QString &targetHost, quint16 targetPort,
                     const HostKeyQuestion &askHostKey)
{
    // An earlier tunnel is closed first, so calling Open again replaces it.
    Close();
    // Held locally until the end: an exception from any step destroys it, and with it the session
    // and sockets made so far, leaving the tunnel closed.
    auto f = std::make_unique<Forwarder>();
    const QString where = settings.host + QLatin1Char(':') + QString::number(settings.port);
    f->session = ssh_new();
    if (!f->session)
        fail(ConnectFailed, "The SSH connection to %s failed: %s", {where, QStringLiteral("out of memory")});
    ssh_session s = f->session;
    const QByteArray host = settings.host.toUtf8();
    const QByteArray user = settings.user.toUtf8();
    const QByteArray knownHosts = QFile::encodeName(settings.knownHostsFile);
    // Copies in the types the library reads through pointers: an int port and a long timeout in
    // seconds.
    int port = settings.port;
    long timeoutSeconds = 10;
    bool processConfig = false; // the user's ~/.ssh/config does not redirect the tunnel
    ssh_options_set(s, SSH_OPTIONS_HOST, host.constData());
    ssh_options_set(s, SSH_OPTIONS_PORT, &port);
    // With no user given the library's default user applies.
    if (!user.isEmpty())
        ssh_options_set(s, SSH_OPTIONS_USER, user.constData());
    ssh_options_set(s, SSH_OPTIONS_TIMEOUT, &timeoutSeconds);
    ssh_options_set(s, SSH_OPTIONS_PROCESS_CONFIG, &processConfig);
    // Only the program's own file decides which host keys are trusted.
    ssh_options_set(s, SSH_OPTIONS_KNOWNHOSTS, knownHosts.constData());
    // The same file is given as the global one, so no system-wide file adds trusted keys.
    ssh_options_set(s, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, knownHosts.constData());

    int rc = SSH_ERROR;
    runBlocking([&] { rc = ssh_connect(s); });
    if (rc != SSH_OK)
        fail(ConnectFailed, "The SSH connection to %s failed: %s", {where, sshError(s)});

    // Read before the check so every message about the key can show it.
    const QString fingerprint = fingerprintOf(s);
    switch (ssh_session_is_known_server(s)) {
    case SSH_KNOWN_HOSTS_OK:
        break;
    // Neither case reaches askHostKey, so a changed key always ends the attempt.
    case SSH_KNOWN_HOSTS_CHANGED:
    case SSH_KNOWN_HOSTS_OTHER:
        fail(
            KeyChanged,
            "The SSH server %s shows a host key (%s) other than the one stored for it in %s. No connection "
            "was "
            "made: someone may be listening in. If the server's key was replaced on purpose, remove its line "
            "from that file.",
            {where, fingerprint, QDir::toNativeSeparators(settings.knownHostsFile)});
    case SSH_KNOWN_HOSTS_NOT_FOUND:
    case SSH_KNOWN_HOSTS_UNKNOWN:
        // Without a callback, or when it answers false, the key is declined.
        if (!askHostKey || !askHostKey(where, fingerprint))
            fail(KeyDeclined, "The host key of the SSH server %s was not accepted; no connection was made.",
                 {where});
        // The folder is created first so the first accepted key can be stored in a file that does
        // not exist yet.
        QDir().mkpath(QFileInfo(settings.knownHostsFile).absolutePath());
        if (ssh_session_update_known_hosts(s) != SSH_OK)
            fail(ConnectFailed, "The SSH connection to %s failed: %s", {where, sshError(s)});
        break;
    case SSH_KNOWN_HOSTS_ERROR:
        fail(ConnectFailed, "The SSH connection to %s failed: %s", {where, sshError(s)});
    }

    if (!settings.keyFile.isEmpty()) {
        ssh_key key = nullptr;
        // An empty secret passes no passphrase at all.
        const QByteArray passphrase = settings.secret.toUtf8();
        if (ssh_pki_import_privkey_file(QFile::encodeName(settings.keyFile).constData(),
                                        passphrase.isEmpty() ? nullptr : passphrase.constData(), nullptr,
                                        nullptr, &key) != SSH_OK)
            fail(KeyFileUnusable, "The SSH key file %s cannot be read, or its passphrase is wrong.",
                 {QDir::toNativeSeparators(settings.keyFile)});
        runBlocking([&] { rc = ssh_userauth_publickey(s, nullptr, key); });
        // The key is freed whatever the login gave; rc carries the result to the check below.
        ssh_key_free(key);
    } else {
        const QByteArray password = settings.secret.toUtf8();
        // The lambdas capture by reference, which holds because runBlocking returns only after the
        // call has ended.
        runBlocking([&] { rc = ssh_userauth_password(s, nullptr, password.constData()); });
    }
    if (rc != SSH_AUTH_SUCCESS)
        fail(LoginRefused, "The SSH server %s refused the login of %s: %s",
             {where, settings.user, sshError(s)});

    // Listening starts only after the login succeeded, so LocalPort has a port only for a tunnel
    // that can forward.
    f->listen(where);
    f->targetHost = targetHost.toUtf8();
    f->targetPort = targetPort;
    Forwarder *forwarder = f.get();
    // The thread holds a plain pointer; the Forwarder outlives it because its destructor joins the
    // thread first.
    f->thread = std::thread([forwarder] { forwarder->run(); });
    m_forwarder = std::move(f);
    // Stored only on success; after a failed Open these keep the values of the tunnel opened
    // before.
    m_settings = settings;
    m_targetHost = targetHost;
    m_targetPort = targetPort;
}
