#include "formats/FileSink.h"
#include "formats/text/TextValues.h"
#include "formats/text/TextWriterList.h"

#include <optional>

namespace formats::text {

namespace {

// DIF: the header names the vector (column) and tuple (row) counts; the row
// count is written as ten digits and filled in when the rows have ended.
// Numbers a double holds are numeric values, NULL an empty text, other
// values texts in quotes (a reader takes all up to the line's last quote, so
// inner quotes stay single), in Windows-1252 whatever the setting, as
// readers take DIF; a line break cannot be held and stops the export with
// its row and column.
class DifWriter : public TableWriter
{
public:
    void begin(const QString &path, const std::vector<Column> &columns, const Settings &settings) override
    {
        m_path = path;
        m_columns = columns;
        m_format.emplace(DisplayFormat::Plain(settings));
        m_encoder.emplace(QStringLiteral("Windows-1252"));
        m_sink.open(path);
        QByteArray head = "TABLE\r\n0,1\r\n\"\"\r\nVECTORS\r\n0," +
                          QByteArray::number(qulonglong(columns.size())) + "\r\n\"\"\r\nTUPLES\r\n0,";
        m_countOffset = head.size();
        head += "0000000000\r\n\"\"\r\nDATA\r\n0,0\r\n\"\"\r\n";
        m_sink.append(head);
        if (settings.titleRow) {
            ++m_tuples;
            m_line = "-1,0\r\nBOT\r\n";
            for (const Column &c : columns)
                text(c.name.toUtf8(), 0, c.name);
            m_sink.append(m_line);
        }
    }

    void writeRow(Row row) override
    {
        ++m_row;
        ++m_tuples;
        m_line = "-1,0\r\nBOT\r\n";
        for (size_t i = 0; i < m_columns.size(); ++i) {
            const Cell &c = row[i];
            const ValueKind kind = m_columns[i].kind;
            if (c.null)
                m_line += "1,0\r\n\"\"\r\n";
            else if (IsNumeric(kind) && FitsDouble(c.bytes))
                m_line += "0," + QByteArray(c.bytes.data(), c.bytes.size()) + "\r\nV\r\n";
            else if (kind == ValueKind::Boolean)
                m_line += DisplayFormat::IsTrue(c) ? "0,1\r\nV\r\n" : "0,0\r\nV\r\n";
            else
                text(m_format->text(m_columns[i], c), m_row, m_columns[i].name);
        }
        m_sink.append(m_line);
    }

    void finish() override
    {
        m_sink.append(QByteArrayView("-1,0\r\nEOD\r\n"));
        m_sink.close();
        PatchFile(m_path, m_countOffset, QByteArray::number(m_tuples).rightJustified(10, '0'));
    }

private:
    void text(const QByteArray &utf8, qint64 row, const QString &column)
    {
        if (utf8.contains('\n') || utf8.contains('\r'))
            CannotHold(row, column, QStringLiteral("DIF"));
        m_line += "1,0\r\n\"";
        try {
            m_encoder->append(m_line, utf8, row, column);
        } catch (const FormatError &) {
            CannotHold(row, column, QStringLiteral("DIF"));
        }
        m_line += "\"\r\n";
    }

    QString m_path;
    std::vector<Column> m_columns;
    std::optional<DisplayFormat> m_format;
    std::optional<Encoder> m_encoder;
    qint64 m_countOffset = 0;
    qint64 m_tuples = 0;
    qint64 m_row = 0;
    QByteArray m_line;
    FileSink m_sink;
};

} // namespace

void AddDifWriter(std::vector<WriterInfo> &writers)
{
    writers.push_back({QStringLiteral("dif"), QStringLiteral("DIF"), QStringLiteral("dif"), {}, [] {
                           return std::make_unique<DifWriter>();
                       }});
}

} // namespace formats::text
