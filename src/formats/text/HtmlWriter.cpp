/*
 * Writes a result as one HTML page holding a table. begin emits the page head, the optional header
 * row and the opening tbody; writeRow adds one tr per row; finish closes the elements and the
 * sink. AppendHtml is the one escaping path for the title, the headers and the cell text: it turns
 * markup characters into entities and line ends into <br>, and writes non-ASCII either as bytes of
 * the chosen encoding or as numeric character references. The encoder and the display format are
 * built in begin from the settings, so begin must run before any row.
 */
#include "formats/FileSink.h"
#include "formats/text/TextValues.h"
#include "formats/text/TextWriterList.h"

#include <optional>

namespace formats::text {

// Appends the UTF-8 text with &, <, > and the double quote as entities and each line end as <br>.
// In a CR LF pair the CR is skipped, so the pair gives one <br>, while a lone CR gives its own
// <br>.
void AppendHtml(QByteArray &out, QByteArrayView utf8, const Encoder &encoder)
{
    const auto plain = [&](char c) {
        switch (c) {
        case '&':
            out += "&amp;";
            return true;
        case '<':
            out += "&lt;";
            return true;
        case '>':
            out += "&gt;";
            return true;
        case '"':
            out += "&quot;";
            return true;
        case '\n':
            out += "<br>";
            return true;
        case '\r':
            return true; // CR LF and LF both end a line
        default:
            return false;
        }
    };
    // Pure ASCII text, or a UTF-8 target, can be copied byte for byte. Every byte of a multi-byte
    // UTF-8 sequence is at least 0x80, so none of them matches one of the escaped characters.
    bool ascii = true;
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80)
            ascii = false;
    if (ascii || encoder.isUtf8()) {
        for (qsizetype i = 0; i < utf8.size(); ++i) {
            const char c = utf8[i];
            if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n')
                continue;
            if (c == '\r') {
                out += "<br>";
                continue;
            }
            if (!plain(c))
                out += c;
        }
        return;
    }
    // Otherwise the text is split into code points. Each code point the encoder holds becomes its
    // byte, and any other becomes a decimal reference: U+20AC, if the target encoding lacks it,
    // gives &#8364;.
    const QString text = QString::fromUtf8(utf8);
    const QList<uint> codes = text.toUcs4();
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const char32_t c = codes[i];
        if (c == '\r' && i + 1 < codes.size() && codes[i + 1] == '\n')
            continue;
        if (c == '\r') {
            out += "<br>";
            continue;
        }
        // Only code points below 0x80 reach plain, so the char cast cannot make a higher code
        // point look like one of its characters.
        if (c < 0x80 && plain(char(c)))
            continue;
        if (encoder.holds(c))
            out += encoder.byteOf(c);
        else
            out += "&#" + QByteArray::number(uint(c)) + ';';
    }
}

namespace {

// A page with one table; NULL cells carry the class "null" so that they
// stay apart from empty texts. Numbers are right-aligned.
class HtmlWriter : public TableWriter
{
public:
    void begin(const QString &path, const std::vector<Column> &columns, const Settings &settings) override
    {
        // emplace rebuilds the encoder and the format on each begin, from this export's settings.
        m_encoder.emplace(settings.encoding);
        m_format.emplace(settings);
        m_columns = columns;
        m_end = RecordSeparator(settings);
        m_sink.open(path);
        // The meta charset carries the encoder's declared name, so a browser decodes the bytes
        // that AppendHtml wrote in that encoding.
        QByteArray head = "<!DOCTYPE html>" + m_end + "<html><head><meta charset=\"" +
                          m_encoder->declaredName().toLatin1() + "\"><title>";
        AppendHtml(head, settings.tableName.toUtf8(), *m_encoder);
        head += "</title><style>td.n{text-align:right}</style></head>" + m_end + "<body>" + m_end +
                "<table border=\"1\">" + m_end;
        if (settings.titleRow) {
            head += "<thead><tr>";
            for (const Column &c : columns) {
                head += "<th>";
                AppendHtml(head, c.name.toUtf8(), *m_encoder);
                head += "</th>";
            }
            head += "</tr></thead>" + m_end;
        }
        head += "<tbody>" + m_end;
        m_sink.append(head);
    }

    void writeRow(Row row) override
    {
        m_line = "<tr>";
        for (size_t i = 0; i < m_columns.size(); ++i) {
            // A NULL cell gets an empty td with class null, which keeps it apart from an empty
            // text, whose td has no class.
            if (row[i].null) {
                m_line += "<td class=\"null\"></td>";
                continue;
            }
            m_line += IsNumeric(m_columns[i].kind) ? "<td class=\"n\">" : "<td>";
            // m_value is reused for every cell, so it is cleared first to keep the previous cell's
            // text out.
            m_value.clear();
            m_format->append(m_value, m_columns[i], row[i]);
            AppendHtml(m_line, m_value, *m_encoder);
            m_line += "</td>";
        }
        m_line += "</tr>" + m_end;
        m_sink.append(m_line);
    }

    void finish() override
    {
        m_sink.append("</tbody></table>" + m_end + "</body></html>" + m_end);
        m_sink.close();
    }

private:
    std::optional<Encoder> m_encoder;
    std::optional<DisplayFormat> m_format;
    std::vector<Column> m_columns;
    QByteArray m_end;
    QByteArray m_line;
    QByteArray m_value;
    FileSink m_sink;
};

} // namespace

// Registers the HTML writer. Each call of the factory lambda makes a new HtmlWriter, so no state
// carries from one export to the next.
void AddHtmlWriter(std::vector<WriterInfo> &writers)
{
    writers.push_back({QStringLiteral("html"), QStringLiteral("HTML"), QStringLiteral("html"), {}, [] {
                           return std::make_unique<HtmlWriter>();
                       }});
}

} // namespace formats::text
