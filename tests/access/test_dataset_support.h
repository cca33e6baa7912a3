#pragma once

// Fixture of the record-set tests: a connection to the test server and a
// scratch database, emptied before each test.

#include "ServerFixture.h"
#include "access/TMySQLDataset.h"
#include "access/TMySQLServer.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

class DatasetTest : public ::testing::Test
{
protected:
    static QString dbName() { return QStringLiteral("mysqlds_t"); }

    void SetUp() override
    {
        REQUIRE_TEST_SERVER();
        configureForTestServer(server);
        server.Open();
        execOrFail(server, {"DROP DATABASE IF EXISTS " + dbName(), "CREATE DATABASE " + dbName()});
        server.SetDatabaseName(dbName());
    }

    void TearDown() override
    {
        if (server.Connected())
            execOrFail(server, {"DROP DATABASE IF EXISTS " + dbName()});
    }

    void exec(const QStringList &statements) { execOrFail(server, statements); }
    QString value(const QString &sql) { return queryValue(server, sql); }

    // A record set on the fixture's server whose statements are recorded in sent.
    std::unique_ptr<TMySQLDataset> makeDataset(const QString &sql = {})
    {
        auto ds = std::make_unique<TMySQLDataset>();
        ds->SetServer(&server);
        if (!sql.isEmpty())
            ds->SetSQL(sql);
        ds->OnExecSQL = [this](TMySQLDatasetBase *, QString &text, bool &) { sent << text; };
        return ds;
    }
    // The default template on one table.
    std::unique_ptr<TMySQLDataset> openTable(const QString &table)
    {
        auto ds = makeDataset();
        ds->SetTableName(table);
        ds->Open();
        return ds;
    }

    TMySQLServer server;
    QStringList sent;
};
