// The builder's engine against the real server: its own connection takes
// the main connection's settings, lists tables and columns ("*" first),
// swallows listing errors, runs the composed statement, and refuses to save
// its result.
#include "mainwindow/MainWindowFixture.h"

#include "access/TMySQLDataset.h"
#include "access/TlsTunnelServers.h"
#include "data/querybuilder/TOQBEngineMYSQL.h"

namespace {

class QueryEngineTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        Connect();
    }
};

TEST_F(QueryEngineTest, OwnConnectionReachesTheMainServerAndListsItsTables)
{
    TMySQLServer &mainServer = main->MainServer();
    ASSERT_NE(mainServer.Port(), 3306) << "the test server must not be on the default port";
    TOQBEngineMYSQL engine;
    engine.TakeSettings(mainServer, kDbA);
    EXPECT_TRUE(engine.SelectDatabase());
    EXPECT_EQ(engine.Server().Port(), mainServer.Port());
    EXPECT_EQ(engine.Server().Options(), mainServer.Options());
    EXPECT_NE(engine.Server().Handle(), mainServer.Handle());
    // A second connection of its own, on the server of the main one.
    const unsigned long id = engine.Server().Api().threadId(engine.Server().Handle());
    EXPECT_EQ(
        queryValue(other, "SELECT DB FROM information_schema.PROCESSLIST WHERE ID = " + QString::number(id)),
        kDbA);

    QStringList tables;
    engine.GenerateTables(tables);
    tables.sort();
    EXPECT_EQ(tables, (QStringList{"my table", "t1", "t2"}));

    struct Case
    {
        QString table;
        QStringList before, after;
    } cases[] = {
        {"t1", {}, {"*", "id", "name", "grp", "note"}},
        {"my table", {"old"}, {"*", "order", "v"}},
        {"no_such_table", {"kept"}, {"kept"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        QStringList list = c.before;
        engine.GenerateFieldList(c.table, list);
        EXPECT_EQ(list, c.after);
    }
    engine.SetDatabaseName("qzmw_no_such_db");
    engine.GenerateTables(tables);
    EXPECT_EQ(tables.size(), 3);                  // unchanged
    EXPECT_TRUE(shell.prompts.asked().isEmpty()); // errors are swallowed without a message
}

TEST_F(QueryEngineTest, RunsTheStatementOnItsOwnConnection)
{
    execOrFail(other, {"INSERT INTO " + kDbA + ".t2 VALUES (3), (1)"});
    TOQBEngineMYSQL engine;
    engine.TakeSettings(main->MainServer(), kDbA);
    engine.SelectDatabase();
    engine.SetQuerySQL("SELECT x FROM t2 ORDER BY x");
    engine.OpenResultQuery();
    TMySQLDataset &q = engine.ResultQuery();
    EXPECT_EQ(q.Handle() == main->MainServer().Handle(), false);
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName("x")->AsString(), "1");
    engine.ClearQuerySQL();
    EXPECT_TRUE(q.SQL().isEmpty());
    engine.CloseResultQuery();
    EXPECT_FALSE(q.Active());
}

TEST_F(QueryEngineTest, AFailedConnectReachesTheCaller)
{
    TOQBEngineMYSQL engine;
    engine.TakeSettings(main->MainServer(), kDbA);
    engine.SetPassword("certainly wrong");
    engine.SetUserName("qzmw_nobody");
    EXPECT_THROW(engine.SelectDatabase(), EDatabaseError);
}

// Over a profile with TLS through an SSH tunnel the engine's own connection
// goes the main one's way: through the tunnel (the host is named as the SSH
// server sees it), encrypted, to the same server.
TEST(QueryEngineProtection, TheOwnConnectionTakesTheTunnelAndTlsOfTheMainOne)
{
    extra::TlsTunnelServers servers;
    if (const QString why = servers.Start(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    QTemporaryDir home;
    TMySQLServer mainServer;
    servers.Configure(mainServer, home.path() + "/known_hosts");
    mainServer.Open();
    ASSERT_TRUE(mainServer.Connected());

    TOQBEngineMYSQL engine;
    engine.TakeSettings(mainServer, QString());
    ASSERT_NO_THROW(engine.SelectDatabase());
    TMySQLServer &own = engine.Server();
    EXPECT_NE(own.Handle(), mainServer.Handle());
    EXPECT_FALSE(own.SslCipher().isEmpty());
    EXPECT_EQ(queryValue(own, "SELECT TRIM(TRAILING '/' FROM @@datadir)"), servers.DataDir());
    EXPECT_EQ(queryValue(own, "SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS "
                              "WHERE VARIABLE_NAME = 'Ssl_cipher'"),
              own.SslCipher());
}

} // namespace
