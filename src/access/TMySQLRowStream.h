#pragma once

#include "access/MySQLRowStore.h"
#include "access/TFieldInfo.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include <mysql.h>

class TMySQLServer;

// The rows of one SELECT read once, front to back, on a connection of its
// own and never held beyond one batch: for exports and dumps of tables of
// any size. The connection takes the server's settings (port, TLS, login);
// the statement runs through the server's runner, so the GUI keeps painting
// and the working window's Cancel stops it (EStatementCancelled).
class TMySQLRowStream
{
public:
    explicit TMySQLRowStream(TMySQLServer &server);
    // On a connection the caller holds (one session for several streams,
    // such as a snapshot): Close ends the statement and leaves the
    // connection open. handle must outlive the stream.
    TMySQLRowStream(TMySQLServer &server, MYSQL *handle);
    ~TMySQLRowStream();
    TMySQLRowStream(const TMySQLRowStream &) = delete;
    TMySQLRowStream &operator=(const TMySQLRowStream &) = delete;

    // Sends the setup statements (session settings such as the time zone),
    // then sql, in database (none when empty). Raises the server's error.
    void Open(const QString &database, const QString &sql, const QStringList &setup = {});
    const std::vector<TFieldInfo> &Columns() const { return m_columns; }

    // Reads the next rows (up to about batchBytes of values) and hands each
    // to take; the values are valid during the call. Returns false once the
    // result has ended (take may have been called before). A connection
    // lost midway raises the server's error: the rows handed out so far are
    // not the whole result.
    using RowTaker = std::function<void(const TMySQLValueView *values)>;
    bool NextBatch(const RowTaker &take, qsizetype batchBytes = 1 << 20);

    // Ends the statement early (the server stops sending) and frees the
    // connection; called by the destructor.
    void Close();

private:
    TMySQLServer &m_server;
    MYSQL *m_handle = nullptr;
    MYSQL *m_borrowed = nullptr; // the caller's connection, or null: one of our own
    MYSQL_RES *m_result = nullptr;
    bool m_ended = false;
    std::vector<TFieldInfo> m_columns;
    MySQLRowStore m_batch;
};
