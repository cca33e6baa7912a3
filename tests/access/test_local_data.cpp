// LOAD DATA LOCAL on a handle that allows it: the server gets the bytes the
// program gave, whatever file its statement names, and an error when none
// were given; a handle that does not allow it refuses. No local file is
// ever read for the server.
#include "ServerFixture.h"

#include <gtest/gtest.h>

namespace {

unsigned run(ClientApi &api, MYSQL *h, const QByteArray &sql)
{
    if (api.realQuery(h, sql.constData(), (unsigned long)sql.size()) != 0)
        return api.errNo(h);
    if (MYSQL_RES *r = api.useResult(h)) {
        while (api.fetchRow(r)) {
        }
        api.freeResult(r);
    }
    return 0;
}

} // namespace

TEST(LocalData, TheServerGetsTheGivenBytesAndNeverAFile)
{
    REQUIRE_TEST_SERVER();
    TMySQLServer s;
    configureForTestServer(s);
    s.Open();
    ClientApi &api = s.Api();
    execOrFail(s, {"DROP DATABASE IF EXISTS quarzel_local", "CREATE DATABASE quarzel_local",
                   "CREATE TABLE quarzel_local.t (v TEXT)"});
    ClientApi::LocalData source;
    bool allowed = false;
    MYSQL *h = s.NewConnection([&](MYSQL *m) { allowed = api.allowLocalData(m, &source); });
    ASSERT_TRUE(allowed);
    const QByteArray load = "LOAD DATA LOCAL INFILE '/etc/passwd' INTO TABLE quarzel_local.t";

    EXPECT_NE(run(api, h, load), 0u); // nothing given: refused
    EXPECT_EQ(queryValue(s, "SELECT COUNT(*) FROM quarzel_local.t"), "0");

    const QByteArray given = "given by us\n";
    source = {given.constData(), size_t(given.size()), 0};
    EXPECT_EQ(run(api, h, load), 0u) << api.error(h);
    EXPECT_EQ(queryValue(s, "SELECT GROUP_CONCAT(v) FROM quarzel_local.t"), "given by us");
    s.FreeConnection(h);

    MYSQL *plain = s.NewConnection();
    EXPECT_NE(run(api, plain, load), 0u);
    EXPECT_EQ(queryValue(s, "SELECT COUNT(*) FROM quarzel_local.t"), "1");
    s.FreeConnection(plain);
    execOrFail(s, {"DROP DATABASE quarzel_local"});
}
