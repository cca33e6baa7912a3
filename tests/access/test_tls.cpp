/*
 * Integration tests of the client's TLS modes against a MariaDB server started with its own
 * certificates. The Tls fixture makes the certificates and one server once for the whole suite,
 * and each test first asserts that this worked. pointAtTlsServer then sets host, port and login,
 * and each case sets its TLS settings before Open. The tests check which modes connect or refuse
 * and whether the reported cipher matches the server's session status. They also check that extra
 * handles from NewConnection are encrypted, and, through a proxy that removes the TLS capability
 * from the server greeting, that refusing modes send nothing of the login.
 */
#include "ExtraServers.h"
#include "ServerFixture.h"
#include "StrippingProxy.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One MariaDB server with TLS for the whole suite (made and started once:
// certificates and a data directory take a few seconds).
class Tls : public ::testing::Test
{
protected:
    // Creates directory, certificates and server once. The && starts the server only if the
    // certificates were made, and the outcome is kept in s_ready for each test to check.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_certs = new extra::Certificates;
        s_server = new extra::MariaDbServer;
        s_ready =
            s_certs->Make(s_dir->path()) &&
            s_server->Start(s_dir->path(), {"--ssl-ca=" + s_certs->ca, "--ssl-cert=" + s_certs->serverCert,
                                            "--ssl-key=" + s_certs->serverKey});
    }
    // Deletes in reverse order of creation, so the server is gone before the temporary directory
    // holding its data is removed.
    static void TearDownTestSuite()
    {
        delete s_server;
        delete s_certs;
        delete s_dir;
    }
    // If suite setup failed, every test fails at once with this message instead of with connection
    // errors.
    void SetUp() override { ASSERT_TRUE(s_ready) << "the TLS server could not be started"; }

    static void pointAtTlsServer(TMySQLServer &s, const char *host)
    {
        s.SetHost(QString::fromLatin1(host));
        s.SetPort(s_server->Port());
        s.SetUserName(QString::fromLatin1(extra::MariaDbServer::User));
        s.SetPassword(QString::fromLatin1(extra::MariaDbServer::Password));
    }

    // Created in SetUpTestSuite, so they live across all tests of the suite.
    static inline QTemporaryDir *s_dir = nullptr;
    static inline extra::Certificates *s_certs = nullptr;
    static inline extra::MariaDbServer *s_server = nullptr;
    static inline bool s_ready = false;
};

// Which CA file a case gives the client: none, the one that signed the server certificate, or the
// unrelated otherCa.
enum class Ca { None, Right, Other };

struct Case
{
    const char *what;
    TlsMode mode;
    Ca ca;
    const char *host;
    bool connects;
};

} // namespace

TEST_F(Tls, EachModeConnectsOrRefusesAndTheConnectionSaysWhetherItIsEncrypted)
{
    const Case cases[] = {
        {"off: plain", TlsMode::Off, Ca::None, "127.0.0.1", true},
        {"preferred: encrypted", TlsMode::Preferred, Ca::None, "127.0.0.1", true},
        {"required: encrypted, any certificate", TlsMode::Required, Ca::Other, "127.0.0.1", true},
        {"verify the CA: the right CA", TlsMode::VerifyCa, Ca::Right, "127.0.0.2", true},
        {"verify the CA: another CA", TlsMode::VerifyCa, Ca::Other, "127.0.0.1", false},
        {"verify the host: the name in the certificate", TlsMode::VerifyIdentity, Ca::Right, "127.0.0.1",
         true},
        {"verify the host: a wrong host name", TlsMode::VerifyIdentity, Ca::Right, "127.0.0.2", false},
        {"verify the host: another CA", TlsMode::VerifyIdentity, Ca::Other, "127.0.0.1", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TMySQLServer s;
        pointAtTlsServer(s, c.host);
        TlsSettings tls;
        tls.mode = c.mode;
        // With Ca::None, caFile stays at its default, so Off and Preferred run without a CA file.
        if (c.ca != Ca::None)
            tls.caFile = (c.ca == Ca::Right ? s_certs->ca : s_certs->otherCa).toLocal8Bit();
        s.SetTls(tls);
        const QString error = errorOf([&] { s.Open(); });
        EXPECT_EQ(s.Connected(), c.connects) << error.toStdString();
        if (!s.Connected()) {
            // A refusal must leave a reason in LastConnectError.
            EXPECT_FALSE(s.LastConnectError().isEmpty());
            continue;
        }
        // What the server says about the session is what the connection reports.
        const QString cipher = queryValue(s, "SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS "
                                             "WHERE VARIABLE_NAME = 'Ssl_cipher'");
        // The reported cipher must equal the session's Ssl_cipher status, which is empty only in
        // Off mode, so every other connecting mode here is encrypted.
        EXPECT_EQ(s.SslCipher(), cipher);
        EXPECT_EQ(cipher.isEmpty(), c.mode == TlsMode::Off);
    }
}

TEST_F(Tls, FurtherHandlesOfTheConnectionAreEncryptedToo)
{
    TMySQLServer s;
    pointAtTlsServer(s, "127.0.0.1");
    // VerifyIdentity with the right CA, the strictest mode. The fields after the CA are left
    // empty.
    s.SetTls({TlsMode::VerifyIdentity, s_certs->ca.toLocal8Bit(), {}, {}});
    s.Open();
    // A second handle from NewConnection must carry a cipher too. FreeConnection hands it back.
    MYSQL *second = s.NewConnection();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(s.Api().sslCipher(second), nullptr);
    s.FreeConnection(second);
}

TEST(TlsWithoutTls, RequiredRefusesAServerWithoutTlsAndPreferredConnectsInTheClear)
{
    REQUIRE_TEST_SERVER();
    struct
    {
        TlsMode mode;
        bool connects;
    } cases[] = {{TlsMode::Required, false}, {TlsMode::VerifyCa, false}, {TlsMode::Preferred, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.mode));
        TMySQLServer s;
        configureForTestServer(s);
        s.SetTls({c.mode, {}, {}, {}});
        errorOf([&] { s.Open(); });
        EXPECT_EQ(s.Connected(), c.connects);
        if (s.Connected())
            EXPECT_TRUE(s.SslCipher().isEmpty());
        else
            EXPECT_FALSE(s.LastConnectError().isEmpty());
    }
}

// An attacker between client and server who clears the TLS capability of the
// server's greeting must see no login: a mode that requires TLS refuses before
// anything of the login goes out, also when only the connection after the
// certificate probe is stripped.
TEST_F(Tls, AGreetingStrippedOfTlsIsRefusedBeforeTheLoginGoesOut)
{
    struct Case
    {
        const char *what;
        TlsMode mode;
        int firstStripped; // which connection through the proxy is stripped first
        bool connects;
    } const cases[] = {
        {"required, every greeting stripped", TlsMode::Required, 1, false},
        {"required, only the greeting after the probe stripped", TlsMode::Required, 2, false},
        {"verify the CA, every greeting stripped", TlsMode::VerifyCa, 1, false},
        {"verify the CA, only the greeting after the probe stripped", TlsMode::VerifyCa, 2, false},
        {"verify the host, every greeting stripped", TlsMode::VerifyIdentity, 1, false},
        {"required, nothing stripped", TlsMode::Required, 0, true},
        {"preferred: encryption only where offered, by definition", TlsMode::Preferred, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The proxy forwards to the TLS server and strips the greeting starting with connection
        // number firstStripped, where 1 is the first connection and 0 strips none.
        extra::StrippingProxy proxy(s_server->Port(), c.firstStripped);
        ASSERT_NE(proxy.Port(), 0);
        TMySQLServer s;
        pointAtTlsServer(s, "127.0.0.1");
        s.SetPort(proxy.Port());
        // Modes ordered at or above VerifyCa get the right CA, so a refusal can only come from the
        // stripped greeting, not from the certificate.
        s.SetTls({c.mode, c.mode >= TlsMode::VerifyCa ? s_certs->ca.toLocal8Bit() : QByteArray(), {}, {}});
        const QString error = errorOf([&] { s.Open(); });
        EXPECT_EQ(s.Connected(), c.connects) << error.toStdString();
        if (!c.connects) {
            // The refusal must name TLS as its reason.
            EXPECT_TRUE(s.LastConnectError().contains("TLS")) << s.LastConnectError().toStdString();
            EXPECT_FALSE(error.isEmpty());
        }
        s.Close();
        // Only stripped connections matter. A refusing mode must have sent no byte on them, while
        // Preferred sends its login, with the user name, in the clear.
        for (const extra::StrippingProxy::Seen &seen : proxy.Connections()) {
            if (!seen.stripped)
                continue;
            const bool sawLogin = seen.fromClient.contains(extra::MariaDbServer::User);
            EXPECT_EQ(sawLogin, c.connects) << seen.fromClient.size() << " bytes from the client";
            if (!c.connects) {
                EXPECT_TRUE(seen.fromClient.isEmpty()) << seen.fromClient.toHex().toStdString();
            }
        }
    }
}
