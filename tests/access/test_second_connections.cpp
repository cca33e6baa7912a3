// Every connection opened beside the main one keeps the main connection's
// protection: over a profile with TLS through an SSH tunnel, each reaches the
// same server, encrypted.

#include "CancellingHook.h"
#include "ServerFixture.h"
#include "TlsTunnelServers.h"

#include "access/ConnectionFactory.h"
#include "access/StatementRunner.h"
#include "access/TMySQLRowStream.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

// A suite-wide set of servers, started once, gives every test a TLS server behind an SSH tunnel.
// Each test points main at it, with a known-hosts file in its own temporary home, and opens main.
// If the servers could not start, every test is skipped with the reason.
class SecondConnections : public ::testing::Test
{
protected:
    // Start's result is kept as the reason to skip; an empty text means the servers came up.
    static void SetUpTestSuite()
    {
        s_servers = new extra::TlsTunnelServers;
        s_why = s_servers->Start();
    }
    static void TearDownTestSuite() { delete s_servers; }
    void SetUp() override
    {
        // The skip comes before the servers are used, so a failed start never reaches Configure.
        if (!s_why.isEmpty())
            GTEST_SKIP() << s_why.toStdString();
        ASSERT_TRUE(m_home.isValid());
        // m_home is a per-test member, so each test begins with a known-hosts file of its own.
        s_servers->Configure(main, m_home.path() + "/known_hosts");
        ASSERT_NO_THROW(main.Open());
        ASSERT_TRUE(main.Connected());
    }

    // The server's data directory and the session's cipher, as the server
    // tells them on the handle.
    static const char *whereAndCipher()
    {
        // The query yields one row of two columns: the data directory with its trailing slash cut,
        // and the session's TLS cipher, which is empty on an unencrypted session.
        return "SELECT TRIM(TRAILING '/' FROM @@datadir), VARIABLE_VALUE FROM "
               "information_schema.SESSION_STATUS "
               "WHERE VARIABLE_NAME = 'Ssl_cipher'";
    }
    // Runs the query straight through the client API on the given handle and returns the two
    // values of each row. A failed query returns only the error text, and a missing result returns
    // an empty list, so a caller's size-2 check catches both.
    static QStringList askHandle(ClientApi &api, MYSQL *h)
    {
        QStringList out;
        const QByteArray q = whereAndCipher();
        if (api.realQuery(h, q.constData(), q.size()) != 0) {
            out << QString::fromUtf8(api.error(h));
            return out;
        }
        if (MYSQL_RES *r = api.useResult(h)) {
            while (MYSQL_ROW row = api.fetchRow(r))
                out << QString::fromUtf8(row[0]) << QString::fromUtf8(row[1]);
            api.freeResult(r);
        }
        return out;
    }

    QTemporaryDir m_home;
    TMySQLServer main;
    static inline extra::TlsTunnelServers *s_servers = nullptr;
    static inline QString s_why;
};

} // namespace

TEST_F(SecondConnections, EachKindReachesTheSameServerEncrypted)
{
    // Every other connection must report the same data directory and a non-empty cipher; the
    // cipher text itself is not compared.
    const QStringList expected{s_servers->DataDir(), main.SslCipher()};
    ASSERT_FALSE(main.SslCipher().isEmpty());
    ASSERT_EQ(askHandle(main.Api(), main.Handle()), expected);

    struct Case
    {
        const char *what;
        std::function<QStringList()> ask;
    };
    // The third and fourth cases share this object: the fourth opens a further handle beside the
    // one the third connected, so the cases must run in order.
    TMySQLServer derived; // as the query builder's engine keeps one
    const Case cases[] = {
        {"a handle of its own (record sets, import)",
         [&] {
             MYSQL *h = main.NewConnection();
             const QStringList got = askHandle(main.Api(), h);
             main.FreeConnection(h);
             return got;
         }},
        {"a row stream (export, dump)",
         [&] {
             TMySQLRowStream stream(main);
             stream.Open(QString(), QString::fromLatin1(whereAndCipher()));
             QStringList got;
             while (stream.NextBatch([&](const TMySQLValueView *v) {
                 got << QString::fromUtf8(v[0].toByteArray()) << QString::fromUtf8(v[1].toByteArray());
             })) {
             }
             return got;
         }},
        {"a connection component that takes the main one's settings",
         [&] {
             // The first take changes the settings and reports true; taking them again reports
             // false.
             EXPECT_TRUE(derived.TakeConnectionSettings(main));
             derived.Open();
             return askHandle(derived.Api(), derived.Handle());
         }},
        {"a further handle of that component",
         [&] {
             MYSQL *h = derived.NewConnection();
             const QStringList got = askHandle(derived.Api(), h);
             derived.FreeConnection(h);
             return got;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QStringList got;
        try {
            // An exception counts as a failure, but got stays empty, so the size check below stops
            // the loop.
            got = c.ask();
        } catch (const EDatabaseError &e) {
            ADD_FAILURE() << e.message().toStdString();
        }
        ASSERT_EQ(got.size(), 2) << got.join('\n').toStdString();
        EXPECT_EQ(got[0], expected[0]);
        EXPECT_FALSE(got[1].isEmpty()); // encrypted
    }
    // Taking the same settings again keeps the connection.
    EXPECT_FALSE(derived.TakeConnectionSettings(main));
    EXPECT_TRUE(derived.Connected());
}

// The cancel's KILL QUERY goes over a connection of its own: through the
// tunnel, with TLS (the account takes nothing else), to the same server.
TEST_F(SecondConnections, TheCancelsKillReachesTheServerThroughTheTunnelEncrypted)
{
    TMySQLServer derived;
    derived.TakeConnectionSettings(main);
    for (TMySQLServer *s : {&main, &derived}) {
        SCOPED_TRACE(s == &main ? "the main connection" : "a connection that took its settings");
        CancellingHook hook;
        WaitingHook *previous = installWaitingHook(&hook);
        // derived has never been opened, so this connects it before its handle is taken.
        s->EnsureConnected();
        MYSQL *h = s->Handle();
        QElapsedTimer clock;
        clock.start();
        const QByteArray q = "SELECT SLEEP(20)";
        // Run reports whether the statement was cancelled. A 20 s sleep ending under the 10 s
        // bound below shows that the cancel cut it short.
        const bool cancelled = s->Run(h, [&] {
            if (s->Api().realQuery(h, q.constData(), q.size()) == 0)
                if (MYSQL_RES *r = s->Api().useResult(h)) {
                    while (s->Api().fetchRow(r)) {
                    }
                    s->Api().freeResult(r);
                }
        });
        // The previous hook is put back before the checks, so the local hook is not left installed
        // when it goes out of scope.
        installWaitingHook(previous);
        EXPECT_TRUE(cancelled);
        EXPECT_TRUE(hook.cancelErrors.isEmpty()) << hook.cancelErrors.join('\n').toStdString();
        EXPECT_LT(clock.elapsed(), 10000);
    }
}
