/*
 * Streams the rows of one statement from the server in bounded batches. Open takes a connection
 * (the borrowed one or a new one), selects the database, runs the setup statements, sends the
 * query with an unbuffered result and turns the column descriptions into TFieldInfo. NextBatch
 * fills a MySQLRowStore up to a byte budget and hands each row out as value views. Close stops an
 * unfinished query, drains and frees the result, and then either leaves a borrowed connection open
 * or frees its own. Calls go Open, then NextBatch until it returns false; a second Close does
 * nothing.
 */
#include "access/TMySQLRowStream.h"

#include "access/ClientApi.h"
#include "access/ClientText.h"
#include "access/FieldLength.h"
#include "access/TMySQLServer.h"
#include "dataset/DatabaseError.h"

#include <mysql.h>

TMySQLRowStream::TMySQLRowStream(TMySQLServer &server) : m_server(server) {}

TMySQLRowStream::TMySQLRowStream(TMySQLServer &server, MYSQL *handle) : m_server(server), m_borrowed(handle)
{}

TMySQLRowStream::~TMySQLRowStream()
{
    try {
        Close();
    } catch (...) {
        // Nothing to tell from a destructor; the connection is gone either way.
    }
}

void TMySQLRowStream::Open(const QString &database, const QString &sql, const QStringList &setup)
{
    // An open stream first ends its previous statement, so one object can run several queries in
    // turn.
    Close();
    m_handle = m_borrowed ? m_borrowed : m_server.NewConnection();
    ClientApi &api = m_server.Api();
    if (!database.isEmpty())
        m_server.EnsureDatabase(m_handle, database);
    for (const QString &s : setup) {
        const QByteArray statement = s.toUtf8();
        int rc = 0;
        const bool cancelled = m_server.Run(m_handle, [&] {
            rc = api.realQuery(m_handle, statement.constData(), static_cast<unsigned long>(statement.size()));
        });
        // A failing setup statement raises before the query is sent.
        if (rc != 0)
            m_server.RaiseStatementError(m_handle, cancelled);
    }
    const QByteArray statement = LosslessBytes(sql);
    m_server.CheckStatementSize(statement.size());
    int rc = 0;
    const bool cancelled = m_server.Run(m_handle, [&] {
        rc = api.realQuery(m_handle, statement.constData(), static_cast<unsigned long>(statement.size()));
        // The result is unbuffered: rows stay with the server until fetched, which is why Close
        // must stop and drain an unfinished one.
        if (rc == 0)
            m_result = api.useResult(m_handle);
    });
    if (rc != 0)
        m_server.RaiseStatementError(m_handle, cancelled);
    // A null result with error number 0 is a statement that returns no rows; m_result stays null,
    // so NextBatch returns false at once.
    if (!m_result) {
        if (api.errNo(m_handle) != 0)
            m_server.RaiseServerError(m_handle);
        m_ended = true; // a statement without rows
        return;
    }
    m_ended = false;
    m_columns.clear();
    while (MYSQL_FIELD *f = api.fetchField(m_result)) {
        TFieldInfo info;
        info.name = clientText(f->name);
        info.key = info.name;
        info.tableName = clientText(f->table);
        info.fieldType = int(f->type);
        info.charsetNr = f->charsetnr;
        info.length = LengthInCharacters(*f);
        info.flags = f->flags;
        info.decimals = f->decimals;
        // The flags override the reported type; SET is checked last, so a column with both flags
        // becomes SetType.
        if (info.hasFlag(TFieldInfo::EnumFlag))
            info.fieldType = TFieldInfo::EnumType;
        if (info.hasFlag(TFieldInfo::SetFlag))
            info.fieldType = TFieldInfo::SetType;
        m_columns.push_back(std::move(info));
    }
    m_batch.reset(int(m_columns.size()));
}

bool TMySQLRowStream::NextBatch(const RowTaker &take, qsizetype batchBytes)
{
    if (!m_result)
        return false;
    ClientApi &api = m_server.Api();
    m_batch.clear();
    m_batch.reset(int(m_columns.size()));
    const int columns = int(m_columns.size());
    bool failed = false;
    const bool cancelled = m_server.Run(m_handle, [&] {
        qsizetype bytes = 0;
        // Each value counts its length plus one. With 3 columns of 10 bytes a row counts 33, so
        // the default budget of 1048576 stops after 31776 rows: the batch can pass the budget by
        // one row.
        while (bytes < batchBytes) {
            MYSQL_ROW row = api.fetchRow(m_result);
            // A null row ends the result; the error number tells a normal end from a lost
            // connection.
            if (!row) {
                m_ended = true;
                failed = api.errNo(m_handle) != 0;
                return;
            }
            const unsigned long *lengths = api.fetchLengths(m_result);
            m_batch.appendLibraryRow(row, lengths);
            for (int c = 0; c < columns; ++c)
                bytes += qsizetype(lengths[c]) + 1;
        }
    });
    if (failed || (cancelled && m_ended && api.errNo(m_handle) != 0)) {
        // The message and code are read before Close, which can free the connection; the error is
        // then raised without a handle.
        const QString message = clientText(api.error(m_handle));
        const unsigned code = api.errNo(m_handle);
        Close();
        m_server.RaiseServerError(nullptr, QStringLiteral("%1 - %2").arg(code).arg(message),
                                  m_server.IntVer());
    }
    // Rows already fetched in this batch are dropped, not handed out.
    if (cancelled && !m_ended) {
        Close();
        throw EStatementCancelled();
    }
    // One array of views is reused for every row, so take must not keep the pointer.
    std::vector<TMySQLValueView> values(static_cast<size_t>(columns));
    for (qint64 r = 0; r < m_batch.count(); ++r) {
        for (int c = 0; c < columns; ++c)
            values[size_t(c)] = m_batch.value(r, c);
        take(values.data());
    }
    // The last rows are handed out first; then the stream closes itself and returns false.
    if (m_ended) {
        Close();
        return false;
    }
    return true;
}

void TMySQLRowStream::Close()
{
    if (!m_handle)
        return;
    ClientApi &api = m_server.Api();
    if (m_result) {
        // Freeing an unfinished result reads the rest of it; the server is
        // told to stop first so a large table does not arrive for nothing.
        if (!m_ended) {
            try {
                m_server.KillQuery(api.threadId(m_handle));
            } catch (const EDatabaseError &) {
                // Then the rest is read and thrown away.
            }
        }
        MYSQL_RES *r = m_result;
        // Cleared before draining, so a repeated Close does not free the same result twice.
        m_result = nullptr;
        m_server.Run(
            m_handle,
            [&] {
                while (api.fetchRow(r)) {
                }
                api.freeResult(r);
            },
            TMySQLServer::Cancel::No);
    }
    if (m_borrowed) {
        // The connection goes on: whatever the statement still has to say
        // (a CALL's further results) is read first.
        m_server.Run(
            m_handle, [&] { api.discardMoreResults(m_handle); }, TMySQLServer::Cancel::No);
        // Only the reference is dropped; the caller still owns the connection.
        m_handle = nullptr;
        m_batch.clear();
        return;
    }
    m_server.FreeConnection(m_handle);
    m_handle = nullptr;
    m_batch.clear();
}
