/*
 * Writes the result as a Markdown pipe table. begin always writes the header row and the rule row,
 * where ---: right-aligns numeric columns. writeRow formats each cell through the display format,
 * and appendEscaped escapes pipes and backslashes, turns line breaks into <br> and passes the text
 * to the encoder. The encoder gets the row and column for its messages, with header names passed
 * as row 0.
 */
#include "core/LayerTexts.h"
#include "formats/FileSink.h"
#include "formats/text/TextValues.h"
#include "formats/text/TextWriterList.h"

#include <optional>

namespace formats::text {

namespace {

// A pipe table: the header row is part of the syntax, so it is always
// written. "|" and "\" are escaped, line breaks become <br>, and a NULL
// cell stays empty.
class MarkdownWriter : public TableWriter
{
public:
    void begin(const QString &path, const std::vector<Column> &columns, const Settings &settings) override
    {
        m_encoder.emplace(settings.encoding);
        m_format.emplace(settings);
        m_columns = columns;
        m_end = RecordSeparator(settings);
        m_sink.open(path);
        QByteArray head = "|";
        QByteArray rule = "|";
        for (const Column &c : columns) {
            head += ' ';
            // Header names go through the same escaping as cell values, so a | in a column name
            // cannot split the header cell.
            appendEscaped(head, c.name.toUtf8(), 0, c.name);
            head += " |";
            rule += IsNumeric(c.kind) ? " ---: |" : " --- |";
        }
        m_sink.append(head + m_end + rule + m_end);
    }

    void writeRow(Row row) override
    {
        ++m_row;
        m_line = "|";
        for (size_t i = 0; i < m_columns.size(); ++i) {
            m_value.clear();
            // A NULL cell is formatted here like any other cell, and it comes out empty.
            m_format->append(m_value, m_columns[i], row[i]);
            m_line += ' ';
            appendEscaped(m_line, m_value, m_row, m_columns[i].name);
            m_line += " |";
        }
        m_line += m_end;
        m_sink.append(m_line);
    }

    void finish() override { m_sink.close(); }

private:
    void appendEscaped(QByteArray &out, QByteArrayView utf8, qint64 row, const QString &column)
    {
        m_escaped.clear();
        for (qsizetype i = 0; i < utf8.size(); ++i) {
            const char c = utf8[i];
            if (c == '|' || c == '\\')
                m_escaped += '\\';
            // A CR LF pair gives one <br>, and a lone CR or LF gives one each.
            if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n')
                continue;
            if (c == '\n' || c == '\r') {
                m_escaped += "<br>";
                continue;
            }
            m_escaped += c;
        }
        // Encoding runs after escaping, so the inserted backslashes and <br> pass through the
        // encoder too.
        m_encoder->append(out, m_escaped, row, column);
    }

    std::optional<Encoder> m_encoder;
    std::optional<DisplayFormat> m_format;
    std::vector<Column> m_columns;
    QByteArray m_end;
    QByteArray m_line;
    QByteArray m_value;
    QByteArray m_escaped;
    qint64 m_row = 0;
    FileSink m_sink;
};

} // namespace

void AddMarkdownWriter(std::vector<WriterInfo> &writers)
{
    writers.push_back(
        {QStringLiteral("markdown"), QStringLiteral("Markdown table"), QStringLiteral("md"), {}, [] {
             return std::make_unique<MarkdownWriter>();
         }});
}

} // namespace formats::text
