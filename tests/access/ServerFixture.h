#pragma once

#include "access/TMySQLServer.h"
#include "support/TestServer.h"

#include "dataset/DatabaseError.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

// Points a connection component at the test server (not connected yet).
inline void configureForTestServer(TMySQLServer &s)
{
    const TestServerInfo &t = testServer();
    s.SetHost(t.host);
    s.SetPort(t.port);
    s.SetUserName(t.user);
    s.SetPassword(t.password);
}

// Runs a query on the server's own handle, bypassing the code under test,
// and hands each row (with the column count and the value lengths) to take; fails the test when the
// query fails (and returns false).
inline bool
forEachRow(TMySQLServer &s, const QString &sql,
           const std::function<void(MYSQL_ROW, unsigned columns, const unsigned long *lengths)> &take)
{
    s.EnsureConnected();
    const QByteArray q = sql.toUtf8();
    s.DiscardUnfinished(s.Handle());
    if (s.Api().realQuery(s.Handle(), q.constData(), q.size()) != 0) {
        ADD_FAILURE() << sql.toStdString() << ": " << s.Api().error(s.Handle());
        return false;
    }
    if (MYSQL_RES *r = s.Api().useResult(s.Handle())) {
        const unsigned n = s.Api().numFields(r);
        while (MYSQL_ROW row = s.Api().fetchRow(r))
            take(row, n, s.Api().fetchLengths(r));
        s.Api().freeResult(r);
        s.Api().discardMoreResults(s.Handle());
    }
    return true;
}

// Runs statements on the shared handle of a connected component, failing the
// test on a server error. For fixtures only.
inline void execOrFail(TMySQLServer &s, const QStringList &statements)
{
    for (const QString &sql : statements)
        if (!forEachRow(s, sql, [](MYSQL_ROW, unsigned, const unsigned long *) {}))
            return;
}

// First column of the first row of a query, or a null string.
inline QString queryValue(TMySQLServer &s, const QString &sql)
{
    QString value;
    bool first = true;
    forEachRow(s, sql, [&](MYSQL_ROW row, unsigned, const unsigned long *) {
        if (first && row[0])
            value = QString::fromUtf8(row[0]);
        first = false;
    });
    return value;
}

// Every row of a query, each as its column values joined by "|" (NULL for
// null), in the order the query gives.
inline QStringList allRows(TMySQLServer &s, const QString &sql)
{
    QStringList rows;
    forEachRow(s, sql, [&](MYSQL_ROW row, unsigned n, const unsigned long *) {
        QStringList values;
        for (unsigned i = 0; i < n; ++i)
            values << (row[i] ? QString::fromUtf8(row[i]) : QStringLiteral("NULL"));
        rows << values.join('|');
    });
    return rows;
}

// The message of the database error f raises, or "<no error>".
inline QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EDatabaseError &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}
