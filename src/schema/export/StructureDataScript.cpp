// The structure script with the tables' rows: a backup that the server's
// command-line client restores.
#include "schema/export/StructureScript.h"

#include "access/TMySQLRowStream.h"
#include "access/TMySQLServer.h"
#include "data/export/ExportRun.h"
#include "formats/FileSink.h"
#include "formats/SqlInserts.h"
#include "schema/operations/TableSql.h"
#include "shell/CommandContext.h"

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

const char *const Epilogue = "/*!40103 SET TIME_ZONE=@OLD_TIME_ZONE */;\r\n"
                             "/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;\r\n"
                             "/*!40014 SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS */;\r\n";

} // namespace

void WriteWithData(CommandContext &main, const Entries &entries, const QString &path,
                   const std::function<void(qint64)> &progress)
{
    TMySQLServer &server = main.MainServer();
    formats::TemporaryTarget target(path);
    formats::FileSink sink;
    sink.open(target.path());
    sink.append(QByteArrayView(Prologue));
    qint64 rows = 0;
    for (qsizetype i = 0; i < entries.texts.size(); ++i) {
        sink.append(entries.texts[i].toUtf8());
        sink.append(QByteArrayView(";\r\n"));
        if (i == 0 && entries.wholeDatabase)
            sink.append(
                (QStringLiteral("USE ") + server.QuoteIdentifier(entries.database) + ";\r\n").toUtf8());
        const QString table = i < entries.tables.size() ? entries.tables[i] : QString();
        if (table.isEmpty())
            continue;
        QString columns = TableSql::CopyColumns(server, entries.database, table);
        if (columns.isEmpty())
            columns = QStringLiteral("*");
        TMySQLRowStream stream(server);
        // Timestamps are read in UTC, as the script writes them back.
        stream.Open(entries.database,
                    QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") +
                        server.QuoteIdentifier(entries.database) + QLatin1Char('.') +
                        server.QuoteIdentifier(table),
                    {QStringLiteral("SET time_zone = '+00:00'")});
        const std::vector<formats::Column> described = FormatColumns(stream.Columns());
        QString head = QStringLiteral("INSERT INTO ") + server.QuoteIdentifier(table) + QStringLiteral(" (");
        std::vector<formats::ValueKind> kinds;
        for (size_t c = 0; c < described.size(); ++c) {
            if (c > 0)
                head += QLatin1Char(',');
            head += server.QuoteIdentifier(described[c].name);
            kinds.push_back(described[c].kind);
        }
        head += QStringLiteral(") VALUES ");
        formats::InsertBatcher batcher(head.toUtf8(), std::move(kinds), MaxInsertBytes,
                                       [&](const QByteArray &statement) {
                                           sink.append(statement);
                                           sink.append(QByteArrayView("\r\n"));
                                       });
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
            if (progress)
                progress(rows);
        }
        batcher.finish();
    }
    sink.append(QByteArrayView(Epilogue));
    sink.close();
    target.commit();
}

} // namespace StructureScript
