/*
 * Writes a table as a UTF-8 SQL script of multi-row INSERT statements. begin opens the sink,
 * writes the character-set lines, and builds the statement head and the column kinds for an
 * InsertBatcher. The batcher's output appends each statement and the line end to the sink.
 * writeRow passes rows to it, and finish emits the last statement before closing the file. begin
 * must run first, since writeRow and finish use the batcher it creates.
 */
#include "formats/FileSink.h"
#include "formats/SqlInserts.h"
#include "formats/TableFormat.h"

#include <optional>

namespace formats {

namespace {

// INSERT statements a server loads back with the command-line client:
// UTF-8, names backquoted, values as AppendSqlLiteral writes them, rows
// grouped into statements of at most 1 MB (below every server's default
// max_allowed_packet).
class SqlScriptWriter : public TableWriter
{
public:
    void begin(const QString &path, const std::vector<Column> &columns, const Settings &settings) override
    {
        m_sink.open(path);
        // The line end follows the record separator setting, and is a line break when none is set.
        m_lineEnd = settings.recordSeparator.isEmpty() ? QByteArray("\n") : settings.recordSeparator;
        m_sink.append(QByteArray("/*!40101 SET NAMES utf8 */;" + m_lineEnd +
                                 "/*!50503 SET NAMES utf8mb4 */;" + m_lineEnd));
        QByteArray head = "INSERT INTO ";
        // Without a table name the statements insert into `export`.
        head += BackquotedName(settings.tableName.isEmpty() ? QStringLiteral("export") : settings.tableName);
        head += " (";
        std::vector<ValueKind> kinds;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i > 0)
                head += ',';
            head += BackquotedName(columns[i].name);
            kinds.push_back(columns[i].kind);
        }
        head += ") VALUES ";
        m_batcher.emplace(std::move(head), std::move(kinds), MaxStatementBytes,
                          [this](const QByteArray &statement) {
                              m_sink.append(statement);
                              m_sink.append(m_lineEnd);
                          });
    }
    void writeRow(Row row) override { m_batcher->add(row); }
    void finish() override
    {
        m_batcher->finish();
        m_sink.close();
    }

private:
    // The statement limit is 1 MiB, passed to the batcher as its maxBytes.
    static constexpr qsizetype MaxStatementBytes = 1 << 20;
    FileSink m_sink;
    QByteArray m_lineEnd;
    std::optional<InsertBatcher> m_batcher;
};

} // namespace

void AddSqlScriptWriter(std::vector<WriterInfo> &writers)
{
    writers.push_back({QStringLiteral("sql"), QStringLiteral("SQL script"), QStringLiteral("sql"), {}, [] {
                           return std::make_unique<SqlScriptWriter>();
                       }});
}

} // namespace formats
