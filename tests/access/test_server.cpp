/*
 * Tests TMySQLServer. Defaults, option flags and version parsing are checked without a server.
 * Behavior that needs the live test server is checked through tests that begin with
 * REQUIRE_TEST_SERVER: connect and disconnect events, login failure and prompts, quoting, listing
 * and dropping databases, selecting databases on shared and further handles, params and escaping.
 * A ForwardingClientApi reports a chosen server version, so the version-dependent paths can run
 * against a modern server. ScriptedPrompts answers login dialogs and collects shown messages.
 */
#include "ForwardingClientApi.h"
#include "ServerFixture.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>
#include <mysql.h>

// A server never connected reports version 3.21.0. That is the same fallback seen after a
// disconnect and for unparsable text: 3*10000 + 21*100 + 0 = 32100.
TEST(TMySQLServer, NewInstanceValues)
{
    TMySQLServer s;
    EXPECT_FALSE(s.Connected());
    EXPECT_EQ(s.Host(), "localhost");
    EXPECT_EQ(s.Port(), 3306);
    EXPECT_EQ(s.IdleTimer(), 30u);
    EXPECT_EQ(s.UserName(), "root");
    EXPECT_TRUE(s.Password().isEmpty());
    EXPECT_FALSE(s.LoginPrompt());
    EXPECT_FALSE(s.Compression());
    // Only coInteractive is on by default, so the client flags are CLIENT_INTERACTIVE alone.
    EXPECT_EQ(s.Options(), TMySQLServerOptions{TMySQLServerOption::coInteractive});
    EXPECT_EQ(s.Options().clientFlags(), (unsigned long)CLIENT_INTERACTIVE);
    EXPECT_EQ(s.Major(), 3);
    EXPECT_EQ(s.Minor(), 21);
    EXPECT_EQ(s.Build(), 0);
    EXPECT_EQ(s.IntVer(), 32100u);
}

TEST(TMySQLServer, ClientFlagsOfEveryOption)
{
    using O = TMySQLServerOption;
    // Each option maps to its own CLIENT_ flag, and a set yields the OR of its members' flags.
    EXPECT_EQ((TMySQLServerOptions{O::coCompress, O::coFoundRows, O::coIgnoreSpace, O::coInteractive,
                                   O::coNoSchema, O::coODBC, O::coSSL})
                  .clientFlags(),
              (unsigned long)(CLIENT_COMPRESS | CLIENT_FOUND_ROWS | CLIENT_IGNORE_SPACE | CLIENT_INTERACTIVE |
                              CLIENT_NO_SCHEMA | CLIENT_ODBC | CLIENT_SSL));
    TMySQLServer s;
    // Compression is added to the options and keeps coInteractive beside it.
    s.SetCompression(true);
    EXPECT_TRUE(s.Options().contains(O::coCompress));
    EXPECT_EQ(s.Options().clientFlags(), (unsigned long)(CLIENT_INTERACTIVE | CLIENT_COMPRESS));
}

// intVer is major*10000 + minor*100 + build. For example, "10.11.19-MariaDB..." gives 10*10000 +
// 11*100 + 19 = 101119. Text after the build digits is dropped ("49a-log" gives 49). Garbage or
// empty text falls back to 3.21.0.
TEST(TMySQLServer, VersionParse)
{
    struct Case
    {
        const char *text;
        quint16 major, minor, build;
        quint32 intVer;
    } cases[] = {
        {"4.0.18-max-nt", 4, 0, 18, 40018},
        {"3.23.49a-log", 3, 23, 49, 32349},
        {"3.20.32", 3, 20, 32, 32032},
        {"10.11.19-MariaDB-0+deb12u1", 10, 11, 19, 101119},
        {"8.0.36-0ubuntu0.22.04.1", 8, 0, 36, 80036},
        {"11.4.2-MariaDB-log", 11, 4, 2, 110402},
        {"garbage", 3, 21, 0, 32100},
        {"", 3, 21, 0, 32100},
    };
    for (const Case &c : cases) {
        const auto v = TMySQLServer::ParseVersion(QString::fromLatin1(c.text));
        EXPECT_EQ(v.major, c.major) << c.text;
        EXPECT_EQ(v.minor, c.minor) << c.text;
        EXPECT_EQ(v.build, c.build) << c.text;
        EXPECT_EQ(v.intVer, c.intVer) << c.text;
    }
}

TEST(TMySQLServer, ConnectsAndDisconnectsInOrder)
{
    REQUIRE_TEST_SERVER();
    TMySQLServer s;
    configureForTestServer(s);
    QStringList events;
    s.BeforeConnect = [&](TMySQLServer &) { events << "BeforeConnect"; };
    // Connected() is already true inside AfterConnect and already false inside AfterDisconnect.
    // The expected list below shows the client callback running between each Before and After
    // event.
    s.AfterConnect = [&](TMySQLServer &x) { events << "AfterConnect:" + QString::number(x.Connected()); };
    s.BeforeDisconnect = [&](TMySQLServer &) { events << "BeforeDisconnect"; };
    s.AfterDisconnect = [&](TMySQLServer &x) {
        events << "AfterDisconnect:" + QString::number(x.Connected());
    };
    int client = 0;
    // The callback writes to events, which is declared after s and so is destroyed before it;
    // unregistering at the end keeps s's destruction from calling the callback afterwards.
    s.RegisterClient(&client, [&](ConnectChange c) {
        events << (c == ConnectChange::Connected ? "client:up" : "client:down");
    });

    s.SetConnected(true);
    ASSERT_TRUE(s.Connected());
    // The library strips MariaDB's "5.5.5-" prefix; the fields follow the live text.
    const auto v = TMySQLServer::ParseVersion(s.ServerVersion());
    EXPECT_GE(s.Major(), 10);
    EXPECT_EQ(s.IntVer(), v.intVer);
    // The numeric version follows the same formula as ParseVersion, applied to the live version
    // text.
    EXPECT_EQ(s.IntVer(), s.Major() * 10000u + s.Minor() * 100u + s.Build());
    EXPECT_FALSE(s.ServerVersion().startsWith("5.5.5-"));
    EXPECT_FALSE(s.Info().isEmpty());
    EXPECT_FALSE(s.ClientVersion().isEmpty());
    EXPECT_EQ(s.Protocol(), "10");

    // The connection speaks utf8mb4 and refuses LOAD DATA LOCAL.
    EXPECT_EQ(queryValue(s, "SELECT @@character_set_client"), "utf8mb4");

    // A disconnect resets the info text and the version, and IntVer falls back to 32100.
    s.SetConnected(false);
    EXPECT_FALSE(s.Connected());
    EXPECT_EQ(s.Info(), "Disconnected.");
    EXPECT_TRUE(s.ServerVersion().isEmpty());
    EXPECT_EQ(s.IntVer(), 32100u);
    EXPECT_EQ(events, (QStringList{"BeforeConnect", "client:up", "AfterConnect:1", "BeforeDisconnect",
                                   "client:down", "AfterDisconnect:0"}));
    s.UnregisterClient(&client);
}

TEST(TMySQLServer, LoadDataLocalIsSwitchedOff)
{
    REQUIRE_TEST_SERVER();
    TMySQLServer s;
    configureForTestServer(s);
    s.Open();
    execOrFail(
        s, {"CREATE DATABASE IF NOT EXISTS qz_infile", "CREATE TABLE IF NOT EXISTS qz_infile.t (a TEXT)"});
    const QByteArray q = "LOAD DATA LOCAL INFILE '/etc/hostname' INTO TABLE qz_infile.t";
    // A nonzero return is the failure; the error stays on the handle for the checks that follow.
    EXPECT_NE(s.Api().realQuery(s.Handle(), q.constData(), q.size()), 0);
    // The refusal of local files itself, not just any failure.
    constexpr unsigned LocalInfileDisabled = 4166; // ER_LOAD_INFILE_CAPABILITY_DISABLED
    EXPECT_EQ(s.Api().errNo(s.Handle()), LocalInfileDisabled) << s.Api().error(s.Handle());
    execOrFail(s, {"DROP DATABASE qz_infile"});
}

TEST(TMySQLServer, WrongPasswordStaysDisconnected)
{
    REQUIRE_TEST_SERVER();
    TMySQLServer s;
    configureForTestServer(s);
    s.SetPassword("certainly-wrong");
    bool after = false;
    s.AfterConnect = [&](TMySQLServer &) { after = true; };
    // The settings that were tried, then the client library's reason.
    const QString message = errorOf([&] { s.Open(); });
    EXPECT_TRUE(message.startsWith("Could not connect using: " + testServer().user + "@" + testServer().host +
                                   "\n1045 - "))
        << message.toStdString();
    EXPECT_TRUE(message.contains("Access denied")) << message.toStdString();
    // The message names the user and host tried, but never the password.
    EXPECT_FALSE(message.contains("certainly-wrong"));
    EXPECT_FALSE(s.Connected());
    // AfterConnect does not run when the connection fails.
    EXPECT_FALSE(after);
}

TEST(TMySQLServer, OldServersThroughTheSeam)
{
    REQUIRE_TEST_SERVER();
    ForwardingClientApi api;
    TMySQLServer s;
    s.SetClientApi(&api);
    configureForTestServer(s);

    // A version below 3.21 is refused after the library connected; the server stays disconnected
    // with the default version.
    api.serverVersion = "3.20.32";
    EXPECT_EQ(errorOf([&] { s.Open(); }),
              "Only compatible with MySQL Server 3.21.xx and higher. Your version: 3.20.32");
    EXPECT_FALSE(s.Connected());
    EXPECT_EQ(s.IntVer(), 32100u);

    api.serverVersion = "4.0.18-max-nt";
    s.Open();
    EXPECT_EQ(s.IntVer(), 40018u);
    EXPECT_EQ(s.Build(), 18);
    s.Close();

    // Error numbers are reported only above 3.21.70.
    api.serverVersion = "3.21.70";
    s.Open();
    const QByteArray bad = "SELEC nonsense";
    // The failing query leaves its error on the handle, where RaiseServerError reads it.
    s.Api().realQuery(s.Handle(), bad.constData(), bad.size());
    // 3.21.70 is IntVer 32170, which is not above the limit, so the number comes out as 0. The
    // same error, raised with 32171 as the last argument, keeps its real number 1064.
    EXPECT_TRUE(errorOf([&] { s.RaiseServerError(s.Handle()); }).startsWith("0 - "));
    s.Api().realQuery(s.Handle(), bad.constData(), bad.size());
    EXPECT_TRUE(errorOf([&] { s.RaiseServerError(s.Handle(), {}, 32171); }).startsWith("1064 - "));

    // Up to 3.23.5 no name is ever quoted.
    s.Close();
    api.serverVersion = "3.23.5";
    s.Open();
    // At 3.23.5 a blank, a reserved word and a leading digit are all left unquoted.
    EXPECT_EQ(s.QuoteIdentifier("with blank"), "with blank");
    EXPECT_EQ(s.QuoteIdentifier("order"), "order");
    EXPECT_EQ(s.QuoteIdentifier("123"), "123");
}

TEST(TMySQLServer, QuoteIdentifier)
{
    REQUIRE_TEST_SERVER();
    TMySQLServer s;
    configureForTestServer(s);
    s.Open();
    // Reserved words match regardless of case, so "SELECT" and "order" are quoted. Only whole
    // names match, so "selected" is not. An inner backtick is doubled, and a non-ASCII letter
    // forces quoting.
    s.SetReservedWords({"select", "Order"});
    const std::pair<const char *, const char *> cases[] = {
        {"plain_Name1", "plain_Name1"},  {"with blank", "`with blank`"}, {"a-b", "`a-b`"},
        {"back`quote", "`back``quote`"}, {"SELECT", "`SELECT`"},         {"order", "`order`"},
        {"selected", "selected"},        {"Müller", "`Müller`"},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(s.QuoteIdentifier(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(TMySQLServer, ListingQueriesAndDatabases)
{
    REQUIRE_TEST_SERVER();
    ScriptedPrompts p;
    TMySQLServer s;
    configureForTestServer(s);
    s.Open();
    // The blank and backtick in the name exercise quoting in Create and Drop. Leftovers of an
    // earlier run are dropped first, and the error for a missing database is ignored.
    const QString db = "qz list`db";
    try {
        s.DropDatabase(db);
    } catch (const EDatabaseError &) {
    }
    s.CreateDatabase(db);
    // Server errors read as "number - text"; 1007 is the database-exists error.
    EXPECT_TRUE(errorOf([&] { s.CreateDatabase(db); }).startsWith("1007 - "));
    execOrFail(s, {"CREATE TABLE `qz list``db`.`select` (`my col` INT, b INT)",
                   "CREATE TABLE `qz list``db`.plain (x INT)"});

    // The stale entry shows that the list is replaced, not appended to.
    QStringList list{"stale"};
    s.GetDatabaseNames(list);
    EXPECT_TRUE(list.contains(db));
    EXPECT_FALSE(list.contains("stale"));
    s.GetTableNames(db, list);
    // The tables come back as plain, select, though select was created first; the fields below
    // keep their column order.
    EXPECT_EQ(list, (QStringList{"plain", "select"}));
    s.GetFieldNames(db, "select", list);
    EXPECT_EQ(list, (QStringList{"my col", "b"}));

    // An empty database name lists the tables of the current database.
    s.SetDatabaseName(db);
    s.GetTableNames(QString(), list);
    EXPECT_EQ(list, (QStringList{"plain", "select"}));

    // With an empty database name, field listing does not fall back to the current database: it
    // clears the list and shows a message instead of throwing.
    s.GetFieldNames(QString(), "select", list);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(p.messages(), QStringList{"No Database.Table selected"});

    s.SetDatabaseName(QString());
    s.DropDatabase(db);
    s.GetDatabaseNames(list);
    EXPECT_FALSE(list.contains(db));
    EXPECT_TRUE(errorOf([&] { s.DropDatabase(db); }).startsWith("1008 - "));
}

TEST(TMySQLServer, SelectDatabase)
{
    REQUIRE_TEST_SERVER();
    ScriptedPrompts p;
    TMySQLServer s;
    configureForTestServer(s);
    // An empty name on a null handle succeeds.
    EXPECT_TRUE(s.SelectDatabase(nullptr, QString()));
    // The shared (null) handle connects first.
    EXPECT_TRUE(s.SelectDatabase(s.Handle(), "mysql"));
    EXPECT_TRUE(s.Connected());
    EXPECT_EQ(queryValue(s, "SELECT DATABASE()"), "mysql");
    EXPECT_TRUE(errorOf([&] { s.SelectDatabase(s.Handle(), "qz_no_such_db"); }).startsWith("1049 - "));

    MYSQL *other = s.NewConnection();
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(s.SelectDatabase(other, "mysql"));
    s.FreeConnection(other);
    // FreeConnection takes the pointer by reference and nulls it.
    EXPECT_EQ(other, nullptr);
    MYSQL *shared = s.Handle();
    s.FreeConnection(shared); // the shared handle is never freed this way
    EXPECT_EQ(shared, s.Handle());
}

// No test server is needed: the declined login stops the work before any network use.
TEST(TMySQLServer, SelectDatabaseWithoutHandleShowsMessage)
{
    ScriptedPrompts p;
    TMySQLServer s;
    // A declined login leaves the shared handle null without an error.
    s.SetLoginPrompt(true);
    p.answerLogin([](LoginRequest &) { return false; });
    EXPECT_FALSE(s.SelectDatabase(s.Handle(), "mysql"));
    EXPECT_EQ(p.messages(), QStringList{"Connection must be live to select database"});
}

TEST(TMySQLServer, SettingHostWhileConnectedDisconnects)
{
    REQUIRE_TEST_SERVER();
    TMySQLServer s;
    configureForTestServer(s);
    s.Open();
    int client = 0;
    QList<ConnectChange> changes;
    s.RegisterClient(&client, [&](ConnectChange c) { changes << c; });
    // Setting the host while connected disconnects. Clients hear only Disconnecting, once.
    s.SetHost(testServer().host);
    EXPECT_FALSE(s.Connected());
    EXPECT_EQ(changes, QList<ConnectChange>{ConnectChange::Disconnecting});
    s.UnregisterClient(&client);
    s.Open();
    // Unlike the host, reserved words can change on a live connection.
    s.SetReservedWords({"x"}); // does not disconnect
    EXPECT_TRUE(s.Connected());
}

TEST(TMySQLServer, ParamsFillEmptySettings)
{
    REQUIRE_TEST_SERVER();
    const TestServerInfo &t = testServer();
    TMySQLServer s;
    s.SetUserName(QString());
    s.SetPassword(QString());
    s.SetHost(QString());
    // Params are "NAME=value" texts, and a name may hold a blank ("USER NAME"). They fill the
    // settings emptied above, and COMPRESSION=1 turns compression on.
    s.SetParams({"USER NAME=" + t.user, "PASSWORD=" + t.password, "HOST=" + t.host,
                 "PORT=" + QString::number(t.port), "COMPRESSION=1"});
    s.Open();
    EXPECT_TRUE(s.Connected());
    EXPECT_EQ(s.UserName(), t.user);
    EXPECT_TRUE(s.Compression());

    TMySQLServer bad;
    configureForTestServer(bad);
    bad.SetParams({"PORT=33x"});
    // Bad port text fails with a conversion error before any connection is tried.
    EXPECT_EQ(errorOf([&] { bad.Open(); }), "'33x' is not a valid integer value");
    EXPECT_FALSE(bad.Connected());
}

TEST(TMySQLServer, LoginPrompt)
{
    REQUIRE_TEST_SERVER();
    const TestServerInfo &t = testServer();
    ScriptedPrompts p;
    TMySQLServer s;
    configureForTestServer(s);
    s.SetPassword(QString());
    s.SetLoginPrompt(true);

    // Declined: no handle, no error.
    p.answerLogin([](LoginRequest &) { return false; });
    s.Open();
    EXPECT_FALSE(s.Connected());

    // Accepted: the dialog's values are used, the port text was decimal.
    p.answerLogin([&](LoginRequest &r) {
        // The request is filled with the current host, port and user.
        EXPECT_EQ(r.host, t.host);
        EXPECT_EQ(r.port, t.port);
        EXPECT_EQ(r.user, t.user);
        r.password = t.password;
        return true;
    });
    s.Open();
    EXPECT_TRUE(s.Connected());
    // The password typed into the dialog is kept as the server's Password.
    EXPECT_EQ(s.Password(), t.password);
    s.Close();

    // OnLogin replaces the dialog and its params copy replaces Params.
    s.SetPassword(QString());
    s.OnLogin = [&](TMySQLServer &, QStringList &params) { params << "PASSWORD=" + t.password; };
    s.Open();
    EXPECT_TRUE(s.Connected());
    EXPECT_TRUE(s.Params().contains("PASSWORD=" + t.password));
}

TEST(TMySQLServer, EscapeStringUsesTheConnection)
{
    REQUIRE_TEST_SERVER();
    TMySQLServer s;
    configureForTestServer(s);
    const std::pair<QString, QString> cases[] = {
        {"plain", "plain"},
        {"O'Brien", "O\\'Brien"},
        {"back\\slash", "back\\\\slash"},
        {QString("nul") + QChar(0) + "x", "nul\\0x"},
        {"line\nbreak", "line\\nbreak"},
        {QString::fromUtf8("Grüße \"x\""), QString::fromUtf8("Grüße \\\"x\\\"")},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(s.EscapeString(in), out) << in.toStdString();
    // EscapeString connected the server, although Open was never called.
    EXPECT_TRUE(s.Connected());
    // Round trip through the server.
    EXPECT_EQ(queryValue(s, "SELECT '" + s.EscapeString("a'b\\c") + "'"), "a'b\\c");
}

TEST(TMySQLServer, DestroyingTellsClients)
{
    bool told = false;
    int client = 0;
    {
        TMySQLServer s;
        // No unregister here: told and client outlive s, so the callback can run while s is
        // destroyed.
        s.RegisterClient(&client,
                         [&](ConnectChange c) { told = told || c == ConnectChange::ServerDestroyed; });
    }
    EXPECT_TRUE(told);
}
