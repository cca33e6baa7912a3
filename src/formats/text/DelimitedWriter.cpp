/*
 * Writes rows as delimited or fixed-width text to a FileSink. begin() settles the delimiter, quote
 * and record end, from the settings or from the fixed CSV dialect. It then works out the fixed
 * widths, opens the sink and writes the title row. Each writeRow formats its cells through
 * DisplayFormat and hands them to writeLine, which quotes or pads and encodes every field into one
 * line before appending it. The title row counts as row 0 and data rows from 1, the numbers the
 * error texts show; finish() closes the sink.
 */
#include "core/LayerTexts.h"
#include "formats/FileSink.h"
#include "formats/text/TextValues.h"
#include "formats/text/TextWriterList.h"

#include <algorithm>
#include <optional>

namespace formats::text {

namespace {

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx); "é1" is three bytes and two
// characters. Fixed widths are measured in these characters, not bytes.
qsizetype characters(QByteArrayView utf8)
{
    qsizetype n = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

// Delimited text: a field holding the delimiter, the quote or a line break
// is quoted with inner quotes doubled (RFC 4180); NULL is an empty field and
// an empty text a quoted empty field, so the two stay apart. "csv" is the
// RFC's own dialect (comma, double quote, CR LF, numbers and dates as the
// server writes them); "text" takes the settings, or writes columns of
// fixed width.
class DelimitedWriter : public TableWriter
{
public:
    // rfc selects the fixed CSV dialect; otherwise the settings decide.
    explicit DelimitedWriter(bool rfc) : m_rfc(rfc) {}

    void begin(const QString &path, const std::vector<Column> &columns, const Settings &settings) override
    {
        m_encoder.emplace(settings.encoding);
        // The CSV dialect uses the plain format, the text writer the display format of the
        // settings.
        m_format.emplace(m_rfc ? DisplayFormat::Plain(settings) : DisplayFormat(settings));
        m_columns = columns;
        m_delimiter = m_rfc ? QByteArray(",") : QString(settings.delimiter).toUtf8();
        m_quote = m_rfc ? QByteArray("\"")
                        : (settings.quote.isNull() ? QByteArray() : QString(settings.quote).toUtf8());
        m_end = m_rfc ? QByteArray("\r\n") : RecordSeparator(settings);
        m_fixed = !m_rfc && settings.fixedWidth;
        if (m_fixed) {
            for (const Column &c : columns) {
                // The width starts as the column length held to 1..255, so length 0 gives 1 and
                // length 1000 gives 255.
                qsizetype w = std::clamp<qsizetype>(c.length, 1, MaxFixedWidth);
                if (c.kind == ValueKind::Binary)
                    w = std::min<qsizetype>(2 + 2 * qsizetype(c.length), MaxFixedWidth);
                if (IsNumeric(c.kind))
                    w += w / 3; // room for thousands separators
                if (c.kind == ValueKind::Boolean)
                    w = std::max(characters(settings.trueText.toUtf8()),
                                 characters(settings.falseText.toUtf8()));
                if (settings.titleRow)
                    w = std::max(w, characters(c.name.toUtf8()));
                m_widths.push_back(w);
            }
        }
        m_sink.open(path);
        if (settings.titleRow) {
            std::vector<QByteArray> names;
            for (const Column &c : columns)
                names.push_back(c.name.toUtf8());
            // Column names go through the same quoting, padding and encoding as values, as row 0.
            writeLine(0, [&](size_t i, QByteArray &field, bool &null) {
                field = names[i];
                null = false;
            });
        }
    }

    void writeRow(Row row) override
    {
        ++m_row;
        writeLine(m_row, [&](size_t i, QByteArray &field, bool &null) {
            field.clear();
            m_format->append(field, m_columns[i], row[i]);
            // The null flag comes from the cell, not from the formatted text, which may be empty
            // either way.
            null = row[i].null;
        });
    }

    void finish() override { m_sink.close(); }

private:
    // The cap on a column's fixed width before the numeric widening.
    static constexpr qsizetype MaxFixedWidth = 255;

    template <class Fill> void writeLine(qint64 row, Fill fill)
    {
        m_line.clear();
        for (size_t i = 0; i < m_columns.size(); ++i) {
            bool null = false;
            fill(i, m_field, null);
            // The fixed layout uses neither delimiter nor quote.
            if (m_fixed) {
                appendFixed(row, i);
                continue;
            }
            if (i > 0)
                m_line += m_delimiter;
            const bool special = needsQuotes(m_field);
            if (special && m_quote.isEmpty())
                throw FormatError(LayerTexts::TextOr(
                    9203,
                    "Row %s, column %s holds the delimiter or a line break, which a file without a quote "
                    "character cannot hold. Choose a quote character.",
                    {QString::number(row), m_columns[i].name}));
            // An empty text is quoted to stay apart from NULL; a zero left
            // blank is no text and stays bare.
            const bool emptyText = !null && m_field.isEmpty() && (row == 0 || !IsNumeric(m_columns[i].kind));
            if (special || (emptyText && !m_quote.isEmpty())) {
                m_line += m_quote;
                m_quoted.clear();
                // Inner quotes are doubled only when present, so a"b becomes "a""b"; otherwise
                // m_quoted stays empty and the field is written as it is.
                if (m_field.contains(m_quote))
                    m_quoted = QByteArray(m_field).replace(m_quote, m_quote + m_quote);
                m_encoder->append(m_line, m_quoted.isEmpty() ? m_field : m_quoted, row, m_columns[i].name);
                m_line += m_quote;
            } else {
                m_encoder->append(m_line, m_field, row, m_columns[i].name);
            }
        }
        // The record end follows the last field of each line, including the title.
        m_line += m_end;
        m_sink.append(m_line);
    }

    bool needsQuotes(const QByteArray &field) const
    {
        // CR or LF always needs quotes, whatever m_end is.
        if (field.contains('\n') || field.contains('\r'))
            return true;
        if (field.contains(m_delimiter))
            return true;
        // Without a quote character, only the delimiter and line breaks count.
        return !m_quote.isEmpty() && field.contains(m_quote);
    }

    void appendFixed(qint64 row, size_t i)
    {
        const qsizetype width = m_widths[i];
        const qsizetype n = characters(m_field);
        // Line breaks are refused like over-long values, because the line would no longer keep its
        // columns.
        if (n > width || m_field.contains('\n') || m_field.contains('\r'))
            throw FormatError(
                LayerTexts::TextOr(9204,
                                   "Row %s, column %s: the value does not fit into the column's "
                                   "fixed width of %s characters.",
                                   {QString::number(row), m_columns[i].name, QString::number(width)}));
        const QByteArray pad(width - n, ' ');
        // Numeric data is right-aligned and everything else left-aligned, including the title row;
        // at width 5, "42" gives "   42".
        const bool right = row > 0 && IsNumeric(m_columns[i].kind);
        // One space separates the columns.
        if (i > 0)
            m_line += ' ';
        if (right)
            m_line += pad;
        m_encoder->append(m_line, m_field, row, m_columns[i].name);
        if (!right)
            m_line += pad;
    }

    bool m_rfc;
    std::optional<Encoder> m_encoder;
    std::optional<DisplayFormat> m_format;
    std::vector<Column> m_columns;
    std::vector<qsizetype> m_widths;
    QByteArray m_delimiter;
    QByteArray m_quote;
    QByteArray m_end;
    bool m_fixed = false;
    // Counts data rows for the error texts; the title row is 0.
    qint64 m_row = 0;
    QByteArray m_line;
    QByteArray m_field;
    QByteArray m_quoted;
    FileSink m_sink;
};

} // namespace

// Registers the settings-driven text writer and the CSV writer, which differ only in the rfc flag.
void AddDelimitedWriters(std::vector<WriterInfo> &writers)
{
    writers.push_back({QStringLiteral("text"),
                       QStringLiteral("Text (delimited or fixed width)"),
                       QStringLiteral("txt"),
                       {},
                       [] { return std::make_unique<DelimitedWriter>(false); }});
    writers.push_back(
        {QStringLiteral("csv"), QStringLiteral("CSV (RFC 4180)"), QStringLiteral("csv"), {}, [] {
             return std::make_unique<DelimitedWriter>(true);
         }});
}

} // namespace formats::text
