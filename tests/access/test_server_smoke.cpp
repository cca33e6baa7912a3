/*
 * Connects the component to the shared test server with its host, port, user and password, and
 * checks that it reports being connected.
 */
#include "access/TMySQLServer.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

TEST(ServerSmoke, Connects)
{
    REQUIRE_TEST_SERVER();
    TMySQLServer s;
    s.SetHost(testServer().host);
    s.SetPort(testServer().port);
    s.SetUserName(testServer().user);
    s.SetPassword(testServer().password);
    s.SetConnected(true);
    EXPECT_TRUE(s.Connected());
}
