// The table types offered and the engine clause sent.
#include "access/ServerFixture.h"
#include "schema/TableTypes.h"

#include <gtest/gtest.h>

TEST(TableTypes, TheServersEnginesByTheirCaptionsAndTheClauseItAccepts)
{
    REQUIRE_TEST_SERVER();
    TMySQLServer server;
    configureForTestServer(server);
    server.Open();
    const QStringList types = TableTypes::Available(server);
    // MariaDB 10.x: MyISAM, MEMORY (as HEAP), MRG_MyISAM (as MERGE), InnoDB first, in the menus' order.
    ASSERT_GE(types.size(), 4);
    EXPECT_EQ(types.mid(0, 4), QStringList({"MyISAM", "HEAP", "MERGE", "InnoDB"}));
    EXPECT_FALSE(types.contains("ISAM"));
    EXPECT_EQ(TableTypes::Clause(server, "HEAP"), " ENGINE=MEMORY");
    EXPECT_EQ(TableTypes::Clause(server, "InnoDB"), " ENGINE=InnoDB");
    execOrFail(server, {"CREATE DATABASE IF NOT EXISTS qz_types",
                        "CREATE TABLE qz_types.t (a INT)" + TableTypes::Clause(server, "HEAP")});
    EXPECT_EQ(
        queryValue(server, "SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'qz_types'"),
        "MEMORY");
    execOrFail(server, {"DROP DATABASE qz_types"});
}
