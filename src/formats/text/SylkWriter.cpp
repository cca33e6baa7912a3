/*
 * Writes a SYLK file: the ID record, then one C record per cell with its row Y and column X, both
 * counted from 1, and a final E record. begin writes the title row as text cells in row 1 when
 * asked. writeRow advances m_y, the sheet row, and m_row, the result row used in messages, and
 * gathers the row's records in m_line for a single append. record starts a C record and returns
 * m_line, so the caller appends the value part to it.
 */
#include "formats/FileSink.h"
#include "formats/text/TextValues.h"
#include "formats/text/TextWriterList.h"

#include <optional>

namespace formats::text {

namespace {

// SYLK: one C record per non-NULL cell, in Windows-1252 whatever the
// setting (readers take SYLK as ANSI text). Numbers a double holds are
// number cells, other values texts in quotes with ";" doubled. A record cannot
// hold a line break: such a value stops the export with its row and column.
class SylkWriter : public TableWriter
{
public:
    void begin(const QString &path, const std::vector<Column> &columns, const Settings &settings) override
    {
        m_columns = columns;
        m_format.emplace(DisplayFormat::Plain(settings));
        m_encoder.emplace(QStringLiteral("Windows-1252"));
        m_sink.open(path);
        m_sink.append(QByteArrayView("ID;PQUARZEL;N;E\r\n"));
        if (settings.titleRow) {
            // The title row takes Y1, so the first data row is Y2.
            ++m_y;
            for (size_t i = 0; i < columns.size(); ++i) {
                m_line.clear();
                text(i, columns[i].name.toUtf8(), 0);
                m_sink.append(m_line);
            }
        }
    }

    void writeRow(Row row) override
    {
        ++m_y;
        ++m_row;
        m_line.clear();
        for (size_t i = 0; i < m_columns.size(); ++i) {
            const Cell &c = row[i];
            if (c.null)
                continue;
            const ValueKind kind = m_columns[i].kind;
            // A number is written as the server's digits after K, for example C;Y2;X3;K12.5. A
            // value that a double cannot hold becomes a quoted text instead.
            if (IsNumeric(kind) && FitsDouble(c.bytes))
                record(i) += "K" + QByteArray(c.bytes.data(), c.bytes.size()) + "\r\n";
            else if (kind == ValueKind::Boolean)
                record(i) += DisplayFormat::IsTrue(c) ? "K1\r\n" : "K0\r\n";
            else
                text(i, m_format->text(m_columns[i], c), m_row);
        }
        m_sink.append(m_line);
    }

    void finish() override
    {
        m_sink.append(QByteArrayView("E\r\n"));
        m_sink.close();
    }

private:
    QByteArray &record(size_t column)
    {
        // X is column + 1, because SYLK columns start at 1.
        m_line += "C;Y" + QByteArray::number(m_y) + ";X" + QByteArray::number(qulonglong(column + 1)) + ';';
        return m_line;
    }

    void text(size_t column, const QByteArray &utf8, qint64 row)
    {
        // Values containing CR, LF or ESC are refused before any part of the record is added.
        if (utf8.contains('\n') || utf8.contains('\r') || utf8.contains('\x1b'))
            CannotHold(row, m_columns[column].name, QStringLiteral("SYLK"));
        record(column) += "K\"";
        // An encoder failure, such as a character outside Windows-1252, is reported as this
        // format's CannotHold with the same row and column.
        try {
            // Each ; is doubled before encoding, so the text a;b is written as K"a;;b".
            m_encoder->append(m_line, QByteArray(utf8).replace(";", ";;"), row, m_columns[column].name);
        } catch (const FormatError &) {
            CannotHold(row, m_columns[column].name, QStringLiteral("SYLK"));
        }
        m_line += "\"\r\n";
    }

    std::vector<Column> m_columns;
    std::optional<DisplayFormat> m_format;
    std::optional<Encoder> m_encoder;
    qint64 m_y = 0;
    qint64 m_row = 0;
    QByteArray m_line;
    FileSink m_sink;
};

} // namespace

void AddSylkWriter(std::vector<WriterInfo> &writers)
{
    writers.push_back({QStringLiteral("sylk"), QStringLiteral("SYLK"), QStringLiteral("slk"), {}, [] {
                           return std::make_unique<SylkWriter>();
                       }});
}

} // namespace formats::text
