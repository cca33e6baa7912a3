#include "data/import/ImportRun.h"

#include "access/ClientApi.h"
#include "access/StatementRunner.h"
#include "access/TMySQLServer.h"
#include "data/import/ValueFormats.h"

namespace {

constexpr qsizetype MostStatementBytes = 4 << 20;

// Client-side failures (2000-2999): the connection is gone.
bool isClientError(unsigned number)
{
    return number >= 2000 && number < 3000;
}

} // namespace

ImportRun::ImportRun(TMySQLServer &server, ImportPlan plan) : m_server(server), m_plan(std::move(plan)) {}

ImportRun::~ImportRun()
{
    m_server.FreeConnection(m_handle);
}

ImportRun::Sent ImportRun::send(const QByteArray &sql)
{
    ClientApi &api = m_server.Api();
    Sent s;
    bool failed = false;
    const bool cancel =
        m_server.Run(m_handle, [&] { failed = api.realQuery(m_handle, sql.constData(), sql.size()) != 0; });
    if (failed) {
        const unsigned number = api.errNo(m_handle);
        s.message = QStringLiteral("%1 - %2").arg(number).arg(QString::fromUtf8(api.error(m_handle)));
        s.cancelled = cancel && StatementRunner::IsInterruption(number);
        s.fatal = isClientError(number);
        return s;
    }
    s.ok = true;
    s.cancelled = cancel;
    s.affected = quint64(api.affectedRows(m_handle));
    // Nothing comes back from an INSERT; a result would block the handle.
    if (MYSQL_RES *r = api.useResult(m_handle)) {
        while (api.fetchRow(r)) {
        }
        api.freeResult(r);
    }
    return s;
}

// Whether a failed statement leaves the table as it was: only then may the
// rows of a failed batch be sent again.
bool ImportRun::transactional()
{
    if (m_server.IntVer() < 50000)
        return false;
    ClientApi &api = m_server.Api();
    const QByteArray sql =
        "SELECT e.TRANSACTIONS FROM information_schema.TABLES t JOIN information_schema.ENGINES e "
        "ON e.ENGINE = t.ENGINE WHERE t.TABLE_SCHEMA = '" +
        m_server.EscapeString(m_handle, m_plan.database).toUtf8() + "' AND t.TABLE_NAME = '" +
        m_server.EscapeString(m_handle, m_plan.table).toUtf8() + "'";
    QByteArray answer;
    bool failed = false;
    m_server.Run(
        m_handle,
        [&] {
            if (api.realQuery(m_handle, sql.constData(), sql.size()) != 0) {
                failed = true;
                return;
            }
            if (MYSQL_RES *r = api.useResult(m_handle)) {
                if (MYSQL_ROW row = api.fetchRow(r); row && row[0])
                    answer = row[0];
                while (api.fetchRow(r)) {
                }
                api.freeResult(r);
            }
        },
        TMySQLServer::Cancel::No);
    return !failed && answer == "YES";
}

void ImportRun::appendValue(QByteArray &out, int column, const formats::Cell &cell)
{
    if (cell.null) {
        out += "NULL";
        return;
    }
    QByteArray converted;
    QByteArrayView value = cell.bytes;
    if (m_plan.convertFormats) {
        converted = ServerValue(m_plan.kinds[size_t(column)], value, m_plan.formats);
        value = converted;
    }
    // A flag's own 0 or 1 goes as a number: a BIT column reads a quoted
    // "1" as the byte 0x31.
    if (m_plan.kinds[size_t(column)] == formats::ValueKind::Boolean &&
        (value == QByteArrayView("0") || value == QByteArrayView("1"))) {
        out.append(value.data(), value.size());
        return;
    }
    // Every value is a quoted literal escaped on the connection it is sent
    // on: whatever the file holds, it stays a value.
    m_escaped.resize(value.size() * 2 + 1);
    const unsigned long n = m_server.Api().realEscapeString(m_handle, m_escaped.data(), value.data(),
                                                            (unsigned long)value.size());
    out += '\'';
    out.append(m_escaped.constData(), qsizetype(n));
    out += '\'';
}

ImportResult ImportRun::Run(formats::TableReader &reader)
{
    ImportResult result;
    m_handle = m_server.NewConnection();
    if (!m_server.SelectDatabase(m_handle, m_plan.database))
        m_server.RaiseServerError(m_handle);
    const bool batches = m_mode == Mode::Batched && transactional();
    if (m_server.IntVer() >= 40100) {
        // Strict for every engine: a value the column cannot hold is the
        // row's error, never a warning with a changed value.
        const Sent s = send("SET SESSION sql_mode = CONCAT_WS(',', @@SESSION.sql_mode, 'STRICT_ALL_TABLES')");
        if (!s.ok)
            m_server.RaiseServerError(m_handle);
    }
    m_maxBytes =
        m_maxBytes > 0
            ? m_maxBytes
            : qsizetype(qMin<quint64>(m_server.MaxAllowedPacket() ? m_server.MaxAllowedPacket() - 1024
                                                                  : MostStatementBytes,
                                      MostStatementBytes));
    if (!batches)
        m_maxBytes = 0; // one row per statement

    m_head = "INSERT INTO " + m_server.QuoteIdentifier(m_plan.table).toUtf8() + " (";
    for (qsizetype i = 0; i < m_plan.targetColumns.size(); ++i)
        m_head += (i ? "," : "") + m_server.QuoteIdentifier(m_plan.targetColumns[i]).toUtf8();
    m_head += ") VALUES ";

    formats::Row row;
    QByteArray tuple;
    for (;;) {
        bool more = false;
        try {
            more = reader.next(row);
        } catch (const formats::FormatError &e) {
            // The rows before the bad one are good: they go in, then stop.
            if (flush(result))
                result.stopReason = e.message();
            return result;
        }
        if (!more)
            break;
        tuple = "(";
        for (size_t c = 0; c < m_plan.sourceColumns.size(); ++c) {
            if (c)
                tuple += ',';
            const int source = m_plan.sourceColumns[c];
            const formats::Cell cell =
                source >= 0 && size_t(source) < row.size() ? row[size_t(source)] : formats::Cell{{}, true};
            appendValue(tuple, int(c), cell);
        }
        tuple += ')';
        if (!m_tuples.empty() && m_head.size() + m_pendingBytes + tuple.size() + 1 > m_maxBytes) {
            if (!flush(result))
                return result;
        }
        m_pendingBytes += tuple.size() + 1;
        m_tuples.push_back(tuple);
        m_positions << reader.position();
    }
    flush(result);
    return result;
}

bool ImportRun::flush(ImportResult &result)
{
    if (m_tuples.empty())
        return true;
    const auto done = [&](bool goOn) {
        m_tuples.clear();
        m_positions.clear();
        m_pendingBytes = 0;
        if (OnProgress)
            OnProgress(result.imported);
        return goOn;
    };
    const auto stop = [&](const Sent &s) {
        if (s.cancelled)
            result.cancelled = true;
        else
            result.stopReason = s.message;
        return done(false);
    };
    if (CancelRequested && CancelRequested()) {
        result.cancelled = true;
        return done(false);
    }
    if (m_tuples.size() > 1) {
        QByteArray sql = m_head;
        sql.reserve(m_head.size() + m_pendingBytes);
        for (size_t i = 0; i < m_tuples.size(); ++i) {
            if (i)
                sql += ',';
            sql += m_tuples[i];
        }
        const Sent s = send(sql);
        if (Log)
            Log(QString::fromUtf8(m_head) + QStringLiteral("... (%1)").arg(m_tuples.size()),
                QString::number(s.affected));
        if (s.ok) {
            result.imported += qint64(s.affected);
            if (s.cancelled)
                result.cancelled = true;
            return done(!s.cancelled);
        }
        if (s.cancelled || s.fatal)
            return stop(s);
        // The statement was undone as a whole: each row once more, alone.
    }
    for (size_t i = 0; i < m_tuples.size(); ++i) {
        if (i > 0 && CancelRequested && CancelRequested()) {
            result.cancelled = true;
            return done(false);
        }
        const QByteArray sql = m_head + m_tuples[i];
        const Sent s = send(sql);
        if (Log)
            Log(QString::fromUtf8(sql), QString::number(s.affected));
        if (s.ok) {
            result.imported += qint64(s.affected);
            if (s.cancelled) {
                result.cancelled = true;
                return done(false);
            }
            continue;
        }
        if (s.cancelled || s.fatal)
            return stop(s);
        ++result.failed;
        if (OnRowError)
            OnRowError(m_positions[qsizetype(i)] + QStringLiteral(": ") + s.message);
    }
    return done(true);
}
