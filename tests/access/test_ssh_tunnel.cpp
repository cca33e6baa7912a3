/*
 * Tests the SSH tunnel that the component can connect through, against one OpenSSH server started
 * for the whole suite, with the tunnels leading to the shared test server. Each test gets its own
 * temporary home, so its known_hosts file starts empty. configure installs a host-key callback
 * that counts the questions and answers with a fixed choice. The tests check that an accepted key
 * is stored and asked about only once, that refused tunnels connect nothing and give their reason,
 * and, through a raw socket, that a connection the server ends reaches the client as whole packets
 * followed by the end.
 */
#include "ExtraServers.h"
#include "ServerFixture.h"

#include "access/SshTunnel.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// One OpenSSH server for the suite; the tunnels lead to the shared test server.
class SshTunnelTest : public ::testing::Test
{
protected:
    // If Missing gives a reason, nothing is started and every test skips. Otherwise s_ready
    // records whether sshd came up, which SetUp asserts.
    static void SetUpTestSuite()
    {
        s_missing = extra::SshServer::Missing();
        if (!s_missing.isEmpty())
            return;
        s_dir = new QTemporaryDir;
        s_sshd = new extra::SshServer;
        s_ready = s_sshd->Start(s_dir->path());
    }
    // Both pointers stay null when the suite skipped, and deleting null does nothing.
    static void TearDownTestSuite()
    {
        delete s_sshd;
        delete s_dir;
    }
    void SetUp() override
    {
        // Skipping comes before the checks, so a machine without sshd skips rather than fails.
        if (!s_missing.isEmpty())
            GTEST_SKIP() << s_missing.toStdString();
        ASSERT_TRUE(s_ready) << "sshd could not be started";
        REQUIRE_TEST_SERVER();
        ASSERT_TRUE(m_home.isValid());
    }

    // known_hosts lies in this test's temporary home, so no host key stored by another test or by
    // the user is seen.
    SshSettings ssh(const QString &keyFile) const
    {
        SshSettings s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = s_sshd->Port();
        s.user = extra::SshServer::UserName();
        s.keyFile = keyFile;
        s.knownHostsFile = m_home.path() + "/known_hosts";
        return s;
    }
    QString knownHosts() const
    {
        // A missing file fails to open, and readAll then gives an empty text, which the tests read
        // as "nothing stored".
        QFile f(m_home.path() + "/known_hosts");
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

    // The component set up for the test server as seen from the SSH server.
    void configure(TMySQLServer &s, const SshSettings &settings, int &questions, bool accept)
    {
        configureForTestServer(s);
        s.SetSsh(settings);
        // The callback holds questions by reference, so the caller's counter must outlive s. Each
        // call checks that the question names the SSH server's port and gives a SHA256
        // fingerprint.
        s.OnUnknownHostKey = [&questions, accept](const QString &where, const QString &fingerprint) {
            ++questions;
            EXPECT_TRUE(where.endsWith(QString::number(s_sshd->Port()))) << where.toStdString();
            EXPECT_TRUE(fingerprint.startsWith("SHA256:")) << fingerprint.toStdString();
            return accept;
        };
    }

    QTemporaryDir m_home;
    static inline QString s_missing;
    static inline QTemporaryDir *s_dir = nullptr;
    static inline extra::SshServer *s_sshd = nullptr;
    static inline bool s_ready = false;
};

} // namespace

// Both rounds use the same home. The first round asks and stores the key; the second finds it in
// known_hosts and does not ask, so the count stays at 1.
TEST_F(SshTunnelTest, AnAcceptedHostKeyIsStoredAndAskedAboutOnlyOnce)
{
    int questions = 0;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        TMySQLServer s;
        configure(s, ssh(s_sshd->UserKey()), questions, true);
        s.Open();
        ASSERT_TRUE(s.Connected());
        EXPECT_EQ(queryValue(s, "SELECT 40 + 2"), "42");
        // A second handle (as the cancel and the record sets open) takes the tunnel too.
        MYSQL *second = s.NewConnection();
        EXPECT_NE(second, nullptr);
        s.FreeConnection(second);
        s.Close();
    }
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(knownHosts().contains("ssh-ed25519")) << knownHosts().toStdString();
}

TEST_F(SshTunnelTest, RefusedTunnelsNameTheirReasonAndConnectNothing)
{
    struct Case
    {
        const char *what;
        QString keyFile;
        bool acceptKey;
        QString knownHostsBefore;
        int questions;
        const char *reasonContains;
    };
    QFile stranger(s_sshd->StrangerKey() + ".pub");
    ASSERT_TRUE(stranger.open(QIODevice::ReadOnly));
    // A known_hosts line for this server's address and port that carries the stranger key's type
    // and key text, taken from the first two fields of its .pub file, so the stored key differs
    // from the server's key.
    const QString otherHostKey = QStringLiteral("[127.0.0.1]:%1 ").arg(s_sshd->Port()) +
                                 QString::fromUtf8(stranger.readAll()).section(' ', 0, 1) + "\n";
    // The last field is a piece of the expected error text. A mismatched stored key is refused
    // without asking, so its count is 0.
    const Case cases[] = {
        {"a host key the user declines", s_sshd->UserKey(), false, {}, 1, "not accepted"},
        {"a host key other than the stored one", s_sshd->UserKey(), true, otherHostKey, 0, "other than"},
        {"a key the server does not know", s_sshd->StrangerKey(), true, {}, 1, "refused the login"},
        {"a key file that is not there", m_home.path() + "/nothing", true, {}, 1, "cannot be read"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no stored key unless it writes one.
        QFile::remove(m_home.path() + "/known_hosts");
        if (!c.knownHostsBefore.isEmpty()) {
            QFile f(m_home.path() + "/known_hosts");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.knownHostsBefore.toUtf8());
        }
        int questions = 0;
        TMySQLServer s;
        configure(s, ssh(c.keyFile), questions, c.acceptKey);
        const QString error = errorOf([&] { s.Open(); });
        EXPECT_FALSE(s.Connected());
        EXPECT_EQ(questions, c.questions);
        EXPECT_TRUE(error.contains(c.reasonContains)) << error.toStdString();
        // The component must keep the same error text that Open reported.
        EXPECT_EQ(s.LastConnectError(), error);
        if (!c.acceptKey) {
            EXPECT_TRUE(knownHosts().isEmpty());
        }
        if (!c.knownHostsBefore.isEmpty()) {
            EXPECT_EQ(knownHosts(), c.knownHostsBefore); // never replaced
        }
    }
}

// The server ends the connection (a handshake it cannot read): the client
// gets the server's packets and then the end, nothing else. The far end's
// end of data once came back from the library as a negative count and was
// sent on as a length, pouring the forwarder's memory into the client.
TEST_F(SshTunnelTest, TheServerEndingAConnectionEndsItForTheClientWithNothingMore)
{
    // The tunnel is opened on its own, without the component, so the test sees exactly the bytes
    // it forwards.
    SshTunnel tunnel;
    const TestServerInfo &server = testServer();
    tunnel.Open(ssh(s_sshd->UserKey()), server.host, quint16(server.port),
                [](const QString &, const QString &) { return true; });
    ASSERT_TRUE(tunnel.IsOpen());

    // A plain socket to the tunnel's local port on loopback, so no client library reads or
    // reshapes the packets.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(tunnel.LocalPort());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to), 0);

    // Everything until the end or 10 s.
    const auto readToEnd = [fd](QByteArray &into, bool untilEnd) {
        QElapsedTimer clock;
        clock.start();
        char chunk[4096];
        while (clock.elapsed() < 10000) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, untilEnd ? 200 : 2000) <= 0) {
                if (untilEnd)
                    continue;
                return;
            }
            const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
            if (got <= 0)
                return;
            into.append(chunk, got);
            if (!untilEnd)
                return;
        }
    };
    QByteArray received;
    readToEnd(received, false); // the server's greeting
    ASSERT_GT(received.size(), 4);
    const QByteArray junk("\x01\x00\x00\x01\x00", 5); // a handshake answer of one byte
    // MSG_NOSIGNAL makes a connection that is already closed give an error instead of raising
    // SIGPIPE.
    ASSERT_EQ(::send(fd, junk.constData(), size_t(junk.size()), MSG_NOSIGNAL), junk.size());
    readToEnd(received, true);
    ::close(fd);

    // Whole packets of the server (3-byte length, sequence number) and no more.
    qsizetype at = 0;
    int packets = 0;
    // Walking stops when fewer than 4 bytes remain. The check below then requires that the walk
    // landed exactly on the end, with no partial or extra bytes.
    while (at + 4 <= received.size()) {
        // The length is little-endian in three bytes. A header 4A 00 00 00 gives 74, so the next
        // packet starts 78 bytes further on.
        const qsizetype length =
            quint8(received[at]) | quint8(received[at + 1]) << 8 | quint8(received[at + 2]) << 16;
        at += 4 + length;
        ++packets;
    }
    EXPECT_EQ(at, received.size()) << "bytes after the server's packets: " << received.size();
    EXPECT_EQ(packets, 2); // the greeting and the error
    // A reply this small also rules out the flood of forwarded memory that a negative count would
    // have caused.
    EXPECT_EQ(received.size() < 4096, true) << received.size();
    tunnel.Close();
}
