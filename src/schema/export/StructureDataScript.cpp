// The structure script with the tables' rows: a backup that the server's
// command-line client restores.
#include "schema/export/StructureScript.h"

#include "access/TMySQLRowStream.h"
#include "access/TMySQLServer.h"
#include "data/export/ExportRun.h"
#include "formats/FileSink.h"
#include "formats/SqlInserts.h"
#include "schema/export/StructureWriter.h"
#include "schema/operations/TableSql.h"
#include "shell/CommandContext.h"

#include <QScopeGuard>

namespace StructureScript {

namespace {

// Below every server's default max_allowed_packet (1 MB up to 5.7, more
// later): a restore never needs the server's limit raised.
constexpr qsizetype MaxInsertBytes = 1 << 20;

const char *const Prologue =
    "/*!40101 SET NAMES utf8 */;\r\n"
    "/*!50503 SET NAMES utf8mb4 */;\r\n"
    "/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */;\r\n"
    "/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;\r\n"
    "/*!40103 SET @OLD_TIME_ZONE=@@TIME_ZONE, TIME_ZONE='+00:00' */;\r\n";

// Restores the three saved values in reverse order; the character set stays as the prologue set
// it.
const char *const Epilogue = "/*!40103 SET TIME_ZONE=@OLD_TIME_ZONE */;\r\n"
                             "/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;\r\n"
                             "/*!40014 SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS */;\r\n";

// One session on a connection of its own: every statement of the backup
// runs on it, so all rows come from the one snapshot it starts.
class SnapshotSession
{
public:
    explicit SnapshotSession(TMySQLServer &server) : m_server(server), m_handle(server.NewConnection()) {}
    // The ROLLBACK is wrapped because a destructor must not throw; the connection is freed whether
    // or not it succeeded.
    ~SnapshotSession()
    {
        try {
            run(QStringLiteral("ROLLBACK")); // nothing was changed: ends the snapshot
        } catch (...) {
        }
        m_server.FreeConnection(m_handle);
    }
    SnapshotSession(const SnapshotSession &) = delete;
    SnapshotSession &operator=(const SnapshotSession &) = delete;

    MYSQL *Handle() const { return m_handle; }

    // Reads every batch and drops the rows, so no result is pending when the next statement is
    // sent on the connection.
    void run(const QString &sql)
    {
        TMySQLRowStream stream(m_server, m_handle);
        stream.Open(QString(), sql);
        while (stream.NextBatch([](const TMySQLValueView *) {})) {
        }
    }

    // Only the first column of each row is kept, decoded as UTF-8.
    QStringList firstColumn(const QString &sql)
    {
        QStringList values;
        TMySQLRowStream stream(m_server, m_handle);
        stream.Open(QString(), sql);
        while (stream.NextBatch([&values](const TMySQLValueView *v) {
            values << QString::fromUtf8(v[0].data, qsizetype(v[0].size));
        })) {
        }
        return values;
    }

private:
    TMySQLServer &m_server;
    MYSQL *m_handle;
};

} // namespace

Summary WriteWithData(CommandContext &main, const Entries &entries, const QString &path,
                      const std::function<void(qint64)> &progress, bool databaseName)
{
    TMySQLServer &server = main.MainServer();
    Summary summary = Count(entries);

    // A second connection made as the server's other connections are (its
    // settings, TLS and tunnel included).
    SnapshotSession session(server);
    // The isolation level is set before the transaction starts, since the START statement takes
    // the snapshot; older servers read without one.
    if (server.IntVer() >= 40108) {
        session.run(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
        session.run(QStringLiteral("START TRANSACTION WITH CONSISTENT SNAPSHOT"));
    }
    // Timestamps are read in UTC, as the script writes them back.
    session.run(QStringLiteral("SET time_zone = '+00:00'"));
    // The database name is escaped into a string literal; only tables that are also in entries are
    // reported.
    if (server.IntVer() >= 50000) {
        // Tables whose engine has no transactions are read as they are when
        // their turn comes, not as the snapshot saw them.
        const QStringList plain = session.firstColumn(
            QStringLiteral(
                "SELECT t.TABLE_NAME FROM information_schema.TABLES t JOIN information_schema.ENGINES e "
                "ON e.ENGINE = t.ENGINE WHERE t.TABLE_SCHEMA = '") +
            server.EscapeString(entries.database) +
            QStringLiteral(
                "' AND t.TABLE_TYPE = 'BASE TABLE' AND e.TRANSACTIONS <> 'YES' ORDER BY t.TABLE_NAME"));
        for (const QString &table : plain)
            if (entries.tables.contains(table))
                summary.withoutTransactions << table;
    }

    // Everything is written to target.path(); commit() runs only after the epilogue is written and
    // the sink closed, so an exception on the way skips it.
    formats::TemporaryTarget target(path);
    formats::FileSink sink;
    sink.open(target.path());
    sink.append(QByteArrayView(Prologue));
    qint64 rows = 0;
    // Passed to WriteStatements as the row writer; rows keeps counting across every table it is
    // called for.
    const auto writeRows = [&](const QString &table) {
        QString columns = TableSql::CopyColumns(server, entries.database, table);
        // Without a column list every column is selected.
        if (columns.isEmpty())
            columns = QStringLiteral("*");
        // Read on the session's handle, so the rows come from its snapshot; the query names the
        // database, while the INSERT head names only the table and so fills whichever database is
        // current when the script runs.
        TMySQLRowStream stream(server, session.Handle());
        stream.Open(QString(), QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") +
                                   server.QuoteIdentifier(entries.database) + QLatin1Char('.') +
                                   server.QuoteIdentifier(table));
        const std::vector<formats::Column> described = FormatColumns(stream.Columns());
        // For table t with columns a and b the head is INSERT INTO, quoted t, " (", quoted a, ",",
        // quoted b, ") VALUES "; each column's kind is kept in the same order for the batcher.
        QString head = QStringLiteral("INSERT INTO ") + server.QuoteIdentifier(table) + QStringLiteral(" (");
        std::vector<formats::ValueKind> kinds;
        for (size_t c = 0; c < described.size(); ++c) {
            if (c > 0)
                head += QLatin1Char(',');
            head += server.QuoteIdentifier(described[c].name);
            kinds.push_back(described[c].kind);
        }
        head += QStringLiteral(") VALUES ");
        // Each statement the batcher emits, held to MaxInsertBytes, goes to the file followed by
        // CRLF.
        formats::InsertBatcher batcher(head.toUtf8(), std::move(kinds), MaxInsertBytes,
                                       [&](const QByteArray &statement) {
                                           sink.append(statement);
                                           sink.append(QByteArrayView("\r\n"));
                                       });
        // One cell vector sized to the result's columns is reused for every row.
        std::vector<formats::Cell> cells(described.size());
        const auto take = [&](const TMySQLValueView *values) {
            for (size_t c = 0; c < cells.size(); ++c)
                cells[c] = {QByteArrayView(values[c].data, qsizetype(values[c].size)), values[c].isNull()};
            batcher.add(formats::Row(cells));
            ++rows;
        };
        bool more = true;
        while (more) {
            more = stream.NextBatch(take);
            // Progress gets the running total after each batch, counted over all tables so far,
            // not per table.
            if (progress)
                progress(rows);
        }
        // Writes the rows still held, so a table's last partial statement reaches the file.
        batcher.finish();
    };
    WriteStatements(
        entries, server.QuoteIdentifier(entries.database), databaseName,
        [&sink](const QByteArray &part) { sink.append(part); }, writeRows);
    sink.append(QByteArrayView(Epilogue));
    sink.close();
    target.commit();
    summary.rows = rows;
    return summary;
}

} // namespace StructureScript
