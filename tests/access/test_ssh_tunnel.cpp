#include "ExtraServers.h"
#include "ServerFixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One OpenSSH server for the suite; the tunnels lead to the shared test server.
class SshTunnelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_missing = extra::SshServer::Missing();
        if (!s_missing.isEmpty())
            return;
        s_dir = new QTemporaryDir;
        s_sshd = new extra::SshServer;
        s_ready = s_sshd->Start(s_dir->path());
    }
    static void TearDownTestSuite()
    {
        delete s_sshd;
        delete s_dir;
    }
    void SetUp() override
    {
        if (!s_missing.isEmpty())
            GTEST_SKIP() << s_missing.toStdString();
        ASSERT_TRUE(s_ready) << "sshd could not be started";
        REQUIRE_TEST_SERVER();
        ASSERT_TRUE(m_home.isValid());
    }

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
        QFile f(m_home.path() + "/known_hosts");
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

    // The component set up for the test server as seen from the SSH server.
    void configure(TMySQLServer &s, const SshSettings &settings, int &questions, bool accept)
    {
        configureForTestServer(s);
        s.SetSsh(settings);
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
    const QString otherHostKey = QStringLiteral("[127.0.0.1]:%1 ").arg(s_sshd->Port()) +
                                 QString::fromUtf8(stranger.readAll()).section(' ', 0, 1) + "\n";
    const Case cases[] = {
        {"a host key the user declines", s_sshd->UserKey(), false, {}, 1, "not accepted"},
        {"a host key other than the stored one", s_sshd->UserKey(), true, otherHostKey, 0, "other than"},
        {"a key the server does not know", s_sshd->StrangerKey(), true, {}, 1, "refused the login"},
        {"a key file that is not there", m_home.path() + "/nothing", true, {}, 1, "cannot be read"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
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
        EXPECT_EQ(s.LastConnectError(), error);
        if (!c.acceptKey) {
            EXPECT_TRUE(knownHosts().isEmpty());
        }
        if (!c.knownHostsBefore.isEmpty()) {
            EXPECT_EQ(knownHosts(), c.knownHostsBefore); // never replaced
        }
    }
}
