/*
 * Wraps the real client library behind ClientApi and passes each call through unchanged, except
 * two. serverInfo returns serverVersion when it is set. realQuery also counts the statement and
 * keeps a copy of it. Tests set serverVersion before connecting and read queries and lastQuery
 * afterwards. The connection state lives in the real library, reached through real() on each call.
 */
#pragma once

#include "access/ClientApi.h"

#include <QByteArray>
#include <optional>

// The client seam for old-server behaviour: forwards every call to the real
// library (talking to the real test server) but reports the server version
// and error numbers that an old server would.
class ForwardingClientApi : public ClientApi
{
public:
    // When set, serverInfo returns a pointer into this array, so reassigning it invalidates any
    // string a caller still holds.
    std::optional<QByteArray> serverVersion; // reported instead of the real one
    unsigned int queries = 0;                // statements sent through realQuery
    QByteArray lastQuery;

    MYSQL *init() override { return real().init(); }
    void prepare(MYSQL *h) override { real().prepare(h); }
    MYSQL *realConnect(MYSQL *h, const char *host, const char *user, const char *pw, const char *db,
                       unsigned int port, const char *socket, unsigned long flags) override
    {
        return real().realConnect(h, host, user, pw, db, port, socket, flags);
    }
    void setReconnect(MYSQL *h) override { real().setReconnect(h); }
    const char *hostInfo(MYSQL *h) override { return real().hostInfo(h); }
    const char *serverInfo(MYSQL *h) override
    {
        return serverVersion ? serverVersion->constData() : real().serverInfo(h);
    }
    unsigned int protoInfo(MYSQL *h) override { return real().protoInfo(h); }
    const char *clientInfo() override { return real().clientInfo(); }
    int selectDb(MYSQL *h, const char *db) override { return real().selectDb(h, db); }
    int refresh(MYSQL *h, unsigned int o) override { return real().refresh(h, o); }
    int realQuery(MYSQL *h, const char *q, unsigned long n) override
    {
        // Counted before forwarding, so statements the server rejects are counted too.
        ++queries;
        // Copies exactly n bytes rather than stopping at a NUL, so a statement with embedded NUL
        // bytes is kept whole.
        lastQuery = QByteArray(q, qsizetype(n));
        return real().realQuery(h, q, n);
    }
    MYSQL_RES *useResult(MYSQL *h) override { return real().useResult(h); }
    MYSQL_FIELD *fetchField(MYSQL_RES *r) override { return real().fetchField(r); }
    MYSQL_ROW fetchRow(MYSQL_RES *r) override { return real().fetchRow(r); }
    unsigned long *fetchLengths(MYSQL_RES *r) override { return real().fetchLengths(r); }
    unsigned int numFields(MYSQL_RES *r) override { return real().numFields(r); }
    void freeResult(MYSQL_RES *r) override { real().freeResult(r); }
    my_ulonglong affectedRows(MYSQL *h) override { return real().affectedRows(h); }
    my_ulonglong insertId(MYSQL *h) override { return real().insertId(h); }
    const char *info(MYSQL *h) override { return real().info(h); }
    unsigned int errNo(MYSQL *h) override { return real().errNo(h); }
    const char *error(MYSQL *h) override { return real().error(h); }
    unsigned long realEscapeString(MYSQL *h, char *to, const char *from, unsigned long n) override
    {
        return real().realEscapeString(h, to, from, n);
    }
    void close(MYSQL *h) override { real().close(h); }

private:
    static ClientApi &real() { return realClientApi(); }
};
